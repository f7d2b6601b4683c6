// Review of results: every candidate's status, section points and total, decoded, counted the way the
// final grading counts them.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"
#include "session/Totals.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::admin {

// One section's stored lines, counted. Empty Tenths: nothing graded yet ("NULL" or empty column).
struct SectionResult {
    std::optional<std::int64_t> Tenths;  // tenths of a mark, so 1.5 marks is 15
    std::string Error;                   // a line or value that cannot be read
};

// What the review shows for a value that cannot be read or counted.
inline constexpr const char* kUndecipherable = "无法解密";
inline constexpr const char* kUnreadable = "无法读取";
inline constexpr const char* kOutOfRange = "超出范围";

struct CandidateResult {
    std::string zkh, xm;
    std::int64_t zsj = 0;
    std::string Status;  // decoded, or kUndecipherable
    std::array<SectionResult, 7> Sections;
    std::optional<std::int32_t> Total;  // what the final grading computes; empty when it could not
    std::string TotalNote;              // why there is no Total although every section is graded
    std::string StoredTotal;            // zf, decoded, or kUndecipherable
    bool HandedIn = false;              // a session was started and every section has been graded
    std::string Error;                  // the first fault found in this record
    std::string Sealed;                 // when and by what the work was last sealed, or "-"

    bool Ok() const { return Error.empty(); }
};

// A section's marks and the total, counted as the final grading counts them.
using quarnel::ComputeTotal;
using quarnel::SectionTenths;

// Every candidate, in admission number order. A record that cannot be read carries its Error.
std::vector<CandidateResult> CollectResults(const Settings& s, db::Connection& bank);

// A table for the terminal, its columns aligned by display width (a Chinese character takes two), or
// CSV in UTF-8 with a byte-order mark and a header line, as a spreadsheet on a Chinese desktop reads it.
void PrintResults(const std::vector<CandidateResult>& results, std::ostream& out, bool csv);

// Marks in tenths as text: 15 gives "1.5", 20 gives "2".
std::string FormatTenths(std::int64_t tenths);

}  // namespace quarnel::admin
