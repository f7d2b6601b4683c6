// Registered candidates: one validation for every command that writes one, rosters read from the files an
// exam office keeps (CSV in any of the encodings its spreadsheet saves, the office's own workbooks), and
// changes to a candidate who has not started.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::admin {

inline constexpr std::int32_t kDefaultExamSeconds = 5400;
// A sitting longer than a day is a slip of the keyboard, never a real exam time.
inline constexpr std::int32_t kMaxExamSeconds = 86400;

// What is wrong with a name or an exam time, in the tool's words; empty when it can be stored.
std::string NameFault(const std::string& xm);
std::string TimeFault(std::int64_t seconds);
// A time as typed: a whole number of seconds within range. Empty text is the default.
std::optional<std::int32_t> ParseExamTime(const std::string& text, std::string& fault);

// Every fault of a candidate, admission number first; empty when it can be registered.
std::vector<std::string> CandidateFaults(const std::string& zkh, const std::string& xm, std::int64_t seconds);

// One line of a roster, where it stands in its file ("line 3", "row 3").
struct RosterLine {
    std::string Where;
    std::vector<std::string> Cells;  // a number cell of a workbook as a whole number, without decimals
};

// The lines of a roster file, its kind told by its name: .xlsx, .xls, .ods through the office of the
// settings (an office of the command's own), anything else as CSV. A CSV's encoding is decided for the
// whole file: a byte-order mark (UTF-8, UTF-16), else UTF-8 when all of it is, else the code page; a file
// that mixes them or holds bytes its encoding does not define is refused, naming the first such line.
// A roster cell without its leading and trailing blanks and tabs; ASCII letters in lower case.
std::string TrimCell(const std::string& v);
std::string LowerAscii(std::string v);

std::vector<RosterLine> ReadRoster(const Settings& s, const std::string& path);
std::vector<RosterLine> RosterFromCsvBytes(const std::string& bytes, const std::string& codepage,
                                           const std::string& sourceName);

struct RosterImport {
    std::size_t Added = 0;
    std::size_t Updated = 0;
};

// Checks every line and reports every faulty one in a single AdminError (a duplicate with both of its
// lines); stores nothing then. update: a registered number has its name and time changed, unless that
// candidate has started. An empty roster is refused.
RosterImport ImportRoster(const Settings& s, db::Connection& bank, const std::vector<RosterLine>& lines,
                          const std::string& sourceName, bool update);

// Whether a registered candidate has started a session (status other than 0, or unreadable).
bool CandidateStarted(const Settings& s, db::Connection& bank, const std::string& zkh);

// Name and time of a registered candidate; refused once the candidate has started unless force, which
// is written to the candidate's log. Gives the admission number as stored.
std::string UpdateCandidate(const Settings& s, db::Connection& bank, const std::string& zkh,
                            const std::optional<std::string>& xm, const std::optional<std::int32_t>& seconds,
                            bool force);
// Removes a registered candidate, under the same rule.
std::string RemoveCandidate(const Settings& s, db::Connection& bank, const std::string& zkh, bool force);

}  // namespace quarnel::admin
