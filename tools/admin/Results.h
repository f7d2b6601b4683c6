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
    std::optional<std::int32_t> Total;   // what the final grading computes; empty when it could not
    std::string TotalNote;               // why there is no Total although every section is graded
    std::string StoredTotal;             // zf, decoded, or kUndecipherable
    bool HandedIn = false;               // a session was started and every section has been graded
    std::string Error;                   // the first fault found in this record
    std::array<std::string, 7> Decoded;  // each section's stored lines, deciphered (empty when not)
    std::string Sealed;                  // when and by what the work was last sealed, or "-"

    bool Ok() const { return Error.empty(); }
};

// The section names of the review's headers, in kind order.
const std::array<const char*, 7>& SectionHeads();

// What a right score line of the section is worth, in marks: 1 or 2 for a choice, the points of a typing
// line, a tenth of the points of an operation's grade point.
double LineWorth(int kind, const TScoreInfo& line);

// One grade point of one candidate, with the key's value beside the candidate's.
struct PointDetail {
    std::string zkh, xm;
    int Kind = 0;
    std::string Question;  // EQID
    int Index = 0;         // the point's place among the question's lines, from 1
    std::int32_t CheckId = 0;
    std::string Object, Text, Key, Value;
    double Worth = 0;
    bool Right = false;
};

// Every stored score line of every result, its key taken from the bank's question (the answer of a
// choice, the grade line of an operation at the same place). A section that cannot be read is left out.
std::vector<PointDetail> CollectDetail(db::Connection& bank, const std::vector<CandidateResult>& results);

// The review as a workbook: the totals, the sections and, with detail, one row per grade point.
void WriteResultsXlsx(const std::vector<CandidateResult>& results, const std::vector<PointDetail>* detail,
                      const std::string& path);

// A section's marks and the total, counted as the final grading counts them.
using quarnel::ComputeTotal;
using quarnel::SectionTenths;

// Every candidate, in admission number order. A record that cannot be read carries its Error.
std::vector<CandidateResult> CollectResults(const Settings& s, db::Connection& bank);

// A table for the terminal, its columns aligned by display width (a Chinese character takes two), or
// CSV in UTF-8 with a byte-order mark and a header line, as a spreadsheet on a Chinese desktop reads it.
void PrintResults(const std::vector<CandidateResult>& results, std::ostream& out, bool csv);
// Rows of cells, the first the header, printed the same way.
void PrintCells(const std::vector<std::vector<std::string>>& rows, std::ostream& out, bool csv);

// Rows of cells printed in columns two blanks apart, aligned by display width.
void PrintTable(const std::vector<std::vector<std::string>>& rows, std::ostream& out);

// Marks in tenths as text: 15 gives "1.5", 20 gives "2".
std::string FormatTenths(std::int64_t tenths);

}  // namespace quarnel::admin
