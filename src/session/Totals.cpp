/*
 * Turns decoded score lines into marks, and seven sections into one total. Each line is parsed
 * into a TScoreInfo, then the right lines are counted or their Points summed, as the section's
 * MarksRule says. The rule is applied at two scales: SectionContribution gives single-precision
 * marks for ComputeTotal, SectionTenths whole tenths. Nothing is kept between calls.
 */
#include "session/Totals.h"

#include "common/Lines.h"
#include "session/Sections.h"

#include <stdexcept>

namespace quarnel {

std::vector<TScoreInfo> ParseSectionLines(int kind, const std::string& decoded) {
    const char separator = SectionSeparator(kind);
    std::vector<TScoreInfo> out;
    for (const std::string& line : SplitLines(decoded)) out.push_back(ParseScoreInfo(line, separator));
    return out;
}

std::int32_t CountRightLines(const std::vector<TScoreInfo>& lines, bool multipleChoice) {
    std::int32_t right = 0;
    for (const TScoreInfo& l : lines)
        if (l.IsRight == kRight) ++right;
    return multipleChoice ? right * 2 : right;
}

std::int64_t SumRightPoints(const std::vector<TScoreInfo>& lines) {
    std::int64_t points = 0;
    for (const TScoreInfo& l : lines)
        if (l.IsRight == kRight) points += l.Points;
    return points;
}

float SumRightTenths(const std::vector<TScoreInfo>& lines) {
    // The sum stays integral up to this one division: right lines of 15 and 10 points give 25,
    // then 2.5.
    return static_cast<float>(SumRightPoints(lines)) / 10.0f;
}

float SectionContribution(int kind, const std::vector<TScoreInfo>& lines) {
    switch (SectionOf(kind).Marks) {
        case MarksRule::CountRight:
            return static_cast<float>(CountRightLines(lines, false));
        case MarksRule::CountRightTwice:
            return static_cast<float>(CountRightLines(lines, true));
        case MarksRule::SumPoints:
            return static_cast<float>(SumRightPoints(lines));
        case MarksRule::SumTenths:
            return SumRightTenths(lines);
    }
    return 0.0f;
}

// Stays in integers, so nothing is rounded: three right lines give 30 under CountRight and 60
// under CountRightTwice, while Points under SumTenths already are tenths and pass unscaled.
std::optional<std::int64_t> SectionTenths(int kind, const std::string& decoded) {
    if (decoded.empty() || decoded == "NULL") return std::nullopt;
    const std::vector<TScoreInfo> lines = ParseSectionLines(kind, decoded);
    switch (SectionOf(kind).Marks) {
        case MarksRule::CountRight:
            return std::int64_t{CountRightLines(lines, false)} * 10;
        case MarksRule::CountRightTwice:
            return std::int64_t{CountRightLines(lines, true)} * 10;
        case MarksRule::SumPoints:
            return SumRightPoints(lines) * 10;
        case MarksRule::SumTenths:
            return SumRightPoints(lines);
    }
    return std::nullopt;
}

std::int32_t ComputeTotal(const std::array<std::string, 7>& decoded) {
    float total = 0.0f;
    for (int kind = 0; kind < section::kCount; ++kind) {
        // Rounded to single precision after every addition, as the client's total is.
        total = total +
                SectionContribution(kind, ParseSectionLines(kind, decoded[static_cast<std::size_t>(kind)]));
    }
    // Truncated into 32 bits only where it fits; beyond, the conversion has no meaning.
    if (!(total > -2147483904.0f && total < 2147483648.0f))
        throw std::range_error("the total " + std::to_string(total) + " is beyond the 32-bit range");
    // The negated test also catches a NaN, for which both comparisons are false. Its lower bound
    // is the next float below -2^31, so -2^31 itself still passes. The fraction is dropped here:
    // 87.5 gives 87.
    return static_cast<std::int32_t>(total);
}

}  // namespace quarnel
