// A section's marks and the exam's total, counted from the stored score lines as the final grading
// counts them; the administrator's review of results uses the same code.
#pragma once

#include "common/GradeLines.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

// The score lines of a section's decoded text, read with the section's separator. A line that does not
// parse raises ParseError.
std::vector<TScoreInfo> ParseSectionLines(int kind, const std::string& decoded);

// The lines whose IsRight is -1, doubled for the multiple-choice section.
std::int32_t CountRightLines(const std::vector<TScoreInfo>& lines, bool multipleChoice);
// The sum of Points over the right lines.
std::int64_t SumRightPoints(const std::vector<TScoreInfo>& lines);
// The same sum in single precision, divided by 10 (operation Points are tenths).
float SumRightTenths(const std::vector<TScoreInfo>& lines);
// What a section adds to the total, by its marks rule.
float SectionContribution(int kind, const std::vector<TScoreInfo>& lines);

// A section's marks in tenths (1.5 marks is 15) from its decoded text. "NULL" and the empty text give no
// value. A line that does not parse raises ParseError.
std::optional<std::int64_t> SectionTenths(int kind, const std::string& decoded);

// The total of the seven decoded section texts: a single-precision sum, rounded after every addition,
// truncated towards zero. A sum beyond the 32-bit range raises std::range_error.
std::int32_t ComputeTotal(const std::array<std::string, 7>& decoded);

}  // namespace quarnel
