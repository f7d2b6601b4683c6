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

struct CandidateResult {
    std::string zkh, xm;
    std::int32_t zsj = 0;
    std::string Status;  // decoded
    std::array<SectionResult, 7> Sections;
    std::optional<std::int32_t> Total;  // what the final grading computes; empty when it could not
    std::string StoredTotal;            // zf, decoded
    std::string Error;                  // the first fault found in this record

    bool Ok() const { return Error.empty(); }
};

// A section's marks and the total, counted as the final grading counts them.
using quarnel::ComputeTotal;
using quarnel::SectionTenths;

// Every candidate, in admission number order. A record that cannot be read carries its Error.
std::vector<CandidateResult> CollectResults(const Settings& s, db::Connection& bank);

// A table for the terminal, or CSV with a header line.
void PrintResults(const std::vector<CandidateResult>& results, std::ostream& out, bool csv);

// Marks in tenths as text: 15 gives "1.5", 20 gives "2".
std::string FormatTenths(std::int64_t tenths);

}  // namespace quarnel::admin
