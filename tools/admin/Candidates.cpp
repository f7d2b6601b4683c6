/*
 * Turns a roster file or a single administrator's request into checked changes of 考生信息. Roster
 * bytes are decoded to UTF-8, split into labelled lines, checked as a whole against themselves and
 * the bank, and only then written in one transaction. The checks hand back fault text, with empty
 * meaning valid, so a caller can gather several faults before throwing. Changes to one candidate
 * first look up the registered spelling of the number, then open a transaction, pass the started
 * check and write. The exam time is kept in two places, the zsj column and the registered time,
 * and both are written together.
 */
#include "admin/Candidates.h"

#include "admin/AdminOps.h"
#include "admin/Csv.h"
#include "admin/ToolScopes.h"
#include "common/FieldCipher.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "platform/text/Codepage.h"
#include "platform/text/Utf.h"

#include "session/RegisteredTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

namespace quarnel::admin {

namespace {

// Local time to the second, in a fixed-width form that sorts as text in time order.
std::string Now() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The registered number in its stored spelling, or empty.
std::string StoredNumber(db::Connection& bank, const std::string& zkh) {
    // Both sides are lowered, so a number typed in another case still finds its row. Callers go on
    // with the spelling returned here because their updates and deletes compare zkh exactly.
    const auto rows = bank.Select("select zkh from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                  {{"v_zkh", db::Value(zkh)}}, nullptr);
    return rows.empty() ? std::string() : rows[0].Values[0].AsText();
}

// Writes through the caller's connection, so an entry made inside an open transaction is committed
// together with the change it records.
void Log(db::Connection& bank, const std::string& zkh, const std::string& text) {
    bank.Execute("insert into 考试日志 (zkh, sj, nr) values (:v_zkh, :v_sj, :v_nr)",
                 {{"v_zkh", db::Value(zkh)}, {"v_sj", db::Value(Now())}, {"v_nr", db::Value(text)}});
}

// A change to a started candidate needs --force, and is written to the candidate's log.
void RequireNotStarted(const Settings& s, db::Connection& bank, const std::string& zkh, bool force,
                       const std::string& change) {
    // An unregistered number counts as not started and would pass here, so callers establish first
    // that the candidate exists.
    if (!CandidateStarted(s, bank, zkh)) return;
    if (!force)
        throw AdminError("candidate " + zkh + " has started the exam; " + change +
                         " would change a sitting under way (--force does it all the same, and logs it)");
    Log(bank, zkh, "quarnel-admin: " + change + " with --force after the candidate had started");
}

// Counts from 1. An offset on a newline belongs to the line that newline ends: in "a\nb", offset 1
// gives 1 and offset 2 gives 2.
std::size_t LineOf(const std::string& text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// The offset of the first byte that does not start or continue a UTF-8 sequence, or npos.
std::size_t FirstBadUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length: 0xE5 >> 4 is 14, so three bytes. A
        // continuation byte such as 0x80 fits no case and gives 0, which makes it a fault when it
        // stands where a character should start.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test comes before substr, which would silently shorten a sequence cut off by
        // the end of the text. Such a sequence is reported at its lead byte.
        if (n == 0 || i + n > s.size() || !text::IsValidUtf8(std::string_view(s).substr(i, n))) return i;
        i += n;
    }
    return std::string::npos;
}

std::string DecodeUtf16(const std::string& bytes, bool little, const std::string& sourceName) {
    // Besides naming the damage, this keeps bytes[i + 1] in the loop below within the string.
    if (bytes.size() % 2)
        throw AdminError(sourceName + ": the UTF-16 text ends in the middle of a character");
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        // The bytes 2D 4E give 0x4E2D when little-endian; big-endian text holds the same unit as
        // 4E 2D.
        units.push_back(static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b));
    }
    std::size_t line = 1;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == u'\n') ++line;
        const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
        // A low half seen here has no partner, since a valid pair's second unit is skipped at the
        // end of the loop body. A high half needs a low one directly after it, and the end of the
        // text counts as a missing partner.
        if (low || (high && (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)))
            throw AdminError(sourceName + ", line " + std::to_string(line) +
                             ": the UTF-16 text holds half a character pair; save the roster again");
        if (high) ++i;
    }
    return text::Utf16ToUtf8(units);
}

// The roster's text in UTF-8, its encoding decided once for the whole file.
std::string DecodeRosterText(const std::string& bytes, const std::string& codepage,
                             const std::string& sourceName) {
    // UTF-16 is recognised only by its byte order mark, which is cut off so that it does not
    // become part of the first cell.
    if (bytes.rfind("\xFF\xFE", 0) == 0) return DecodeUtf16(bytes.substr(2), true, sourceName);
    if (bytes.rfind("\xFE\xFF", 0) == 0) return DecodeUtf16(bytes.substr(2), false, sourceName);
    const bool bom = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
    const std::string body = bom ? bytes.substr(3) : bytes;
    const std::size_t bad = FirstBadUtf8(body);
    // Valid UTF-8, plain ASCII included, is taken as it is; the code page matters only once a byte
    // fails.
    if (bad == std::string::npos) return body;
    const std::string at = sourceName + ", line " + std::to_string(LineOf(body, bad));
    if (bom) throw AdminError(at + ": the file says it is UTF-8 but this line is not; save the roster again");
    // Text before the first bad byte that is UTF-8 beyond ASCII means two encodings in one file.
    for (std::size_t i = 0; i < bad; ++i)
        if (static_cast<unsigned char>(body[i]) >= 0x80)
            throw AdminError(at + ": the file mixes encodings (line " + std::to_string(LineOf(body, i)) +
                             " is UTF-8, this one is not); save the " + "whole roster in one encoding");
    const text::Codepage cp(codepage);
    const std::string utf8 = cp.ToUtf8(body);
    // Bytes the code page does not define come back as "?": find the first line that lost any.
    const TStrings in = SplitLines(body);
    // Each line is converted there and back and compared with its own bytes. A lost byte returns
    // as "?" (0x3F) and so differs, while a "?" that was really in the roster survives the
    // comparison.
    for (std::size_t i = 0; i < in.size(); ++i)
        if (cp.FromUtf8(cp.ToUtf8(in[i])) != in[i])
            throw AdminError(sourceName + ", line " + std::to_string(i + 1) +
                             ": the text is neither UTF-8 nor code page " + codepage +
                             "; save the roster as UTF-8 (or as the spreadsheet's Unicode text)");
    return utf8;
}

}  // namespace

// Strips spaces and tabs only; other white space stays in the cell.
std::string TrimCell(const std::string& v) {
    const auto b = v.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return v.substr(b, v.find_last_not_of(" \t") - b + 1);
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes of UTF-8 text can be where char is signed.
std::string LowerAscii(std::string v) {
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v;
}

// The limit counts characters, not bytes: eight Chinese characters of three bytes each are 24
// bytes and pass. Validity is checked before the length is taken. The byte test for control
// characters cannot hit part of a longer character, as those bytes are all 0x80 or above.
// Surrounding spaces count towards the eight unless the caller has trimmed them.
std::string NameFault(const std::string& xm) {
    if (TrimCell(xm).empty()) return "the name is empty";
    if (!text::IsValidUtf8(xm)) return "the name is not readable text";
    for (char c : xm)
        if (static_cast<unsigned char>(c) < 0x20) return "the name holds a control character";
    if (const std::size_t n = text::Utf8Length(xm); n > 8)
        return "the name \"" + xm + "\" has " + std::to_string(n) + " characters; a name has 8 at most";
    return {};
}

// Takes 64 bits so that a parsed value is judged before it is narrowed; kMaxExamSeconds itself is
// allowed.
std::string TimeFault(std::int64_t seconds) {
    if (seconds <= 0 || seconds > kMaxExamSeconds)
        return "the exam time " + std::to_string(seconds) + " is not between 1 and " +
               std::to_string(kMaxExamSeconds) + " seconds (5400 is 90 minutes)";
    return {};
}

// A blank text means the default time and leaves fault untouched. Otherwise fault is set to the
// reason when nothing is returned, and emptied on success.
std::optional<std::int32_t> ParseExamTime(const std::string& text, std::string& fault) {
    const std::string t = TrimCell(text);
    if (t.empty()) return kDefaultExamSeconds;
    std::int64_t v = 0;
    try {
        v = StrToIntStrict(t);
    } catch (const std::exception&) {
        fault = "the exam time \"" + t + "\" is not a whole number of seconds";
        return std::nullopt;
    }
    fault = TimeFault(v);
    if (!fault.empty()) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Runs all three checks without stopping at the first fault. The bank is not consulted, so an
// empty result does not mean the number is still free.
std::vector<std::string> CandidateFaults(const std::string& zkh, const std::string& xm,
                                         std::int64_t seconds) {
    std::vector<std::string> out;
    if (const std::string f = AdmissionNumberFault(zkh); !f.empty())
        out.push_back("admission number \"" + zkh + "\" cannot name a working folder: " + f);
    if (const std::string f = NameFault(xm); !f.empty()) out.push_back(f);
    if (const std::string f = TimeFault(seconds); !f.empty()) out.push_back(f);
    return out;
}

std::vector<RosterLine> RosterFromCsvBytes(const std::string& bytes, const std::string& codepage,
                                           const std::string& sourceName) {
    std::vector<RosterLine> out;
    // The record's own line number becomes the label that later fault messages start with.
    for (CsvRecord& r : ParseCsv(DecodeRosterText(bytes, codepage, sourceName), sourceName))
        out.push_back({"line " + std::to_string(r.Line), std::move(r.Fields)});
    return out;
}

// Works in two passes: the first only reads, collecting entries and faults, and the second writes.
// Because any fault throws between them, the administrator sees the whole list at once and the
// bank is unchanged.
RosterImport ImportRoster(const Settings& s, db::Connection& bank, const std::vector<RosterLine>& lines,
                          const std::string& sourceName, bool update) {
    struct Entry {
        std::string zkh, xm;
        std::int32_t seconds;
        std::string stored;  // the registered spelling, when registered
    };
    std::vector<Entry> entries;
    std::vector<std::string> faults;
    std::map<std::string, std::string> firstLine;  // lower-case number -> where it first stood
    std::size_t from = 0;
    // A header line names its columns instead of holding an admission number.
    if (!lines.empty() && !lines[0].Cells.empty()) {
        // Only the first line can be a header, and only its first cell decides; without a match it
        // is read as a candidate.
        const std::string first = LowerAscii(TrimCell(lines[0].Cells[0]));
        if (first == "zkh" || first == "准考证号" || first == "admission number") from = 1;
    }
    for (std::size_t i = from; i < lines.size(); ++i) {
        const RosterLine& r = lines[i];
        const std::string where = r.Where + ": ";
        if (r.Cells.size() < 2 || r.Cells.size() > 3) {
            faults.push_back(where +
                             "expected admission number, name and optionally the time in seconds; "
                             "the line has " +
                             std::to_string(r.Cells.size()) + (r.Cells.size() == 1 ? " field" : " fields"));
            continue;
        }
        Entry e{TrimCell(r.Cells[0]), TrimCell(r.Cells[1]), kDefaultExamSeconds, {}};
        std::vector<std::string> own;
        if (std::string f = AdmissionNumberFault(e.zkh); !f.empty()) {
            f = "admission number \"" + e.zkh + "\" cannot name a working folder: " + f;
            const bool digits = !e.zkh.empty() && e.zkh.find_first_not_of("0123456789") == std::string::npos;
            // For example, 1234567 has 7 digits, so four zeros are put in front and the hint shows
            // 00001234567. The size test also keeps 11 - size from wrapping round.
            if (digits && e.zkh.size() < 11)
                f += " (a spreadsheet that took it for a number drops its leading zeros: format the column "
                     "as text and write " +
                     std::string(11 - e.zkh.size(), '0') + e.zkh + ")";
            own.push_back(f);
        }
        if (std::string f = NameFault(e.xm); !f.empty()) own.push_back(f);
        std::string timeFault;
        // A missing third cell is read as blank, so a two-field line carries the default time, and
        // with update that default is written to the registered candidate too.
        if (const auto t = ParseExamTime(r.Cells.size() == 3 ? r.Cells[2] : "", timeFault))
            e.seconds = *t;
        else
            own.push_back(timeFault);
        // A number is counted where it first stood even when that line has other faults: both lines are
        // named.
        if (AdmissionNumberFault(e.zkh).empty()) {
            // emplace leaves an existing entry alone, so at->second still names the first line.
            // The lower-case key matches the way the bank lookup compares numbers.
            const auto [at, fresh] = firstLine.emplace(LowerAscii(e.zkh), r.Where);
            if (!fresh) own.push_back("admission number " + e.zkh + " stands in " + at->second + " too");
        }
        // The bank is asked only about lines that are sound in themselves. A started candidate is
        // refused even with update, and there is no force for a roster.
        if (own.empty()) {
            e.stored = StoredNumber(bank, e.zkh);
            if (!e.stored.empty() && !update)
                own.push_back("admission number " + e.zkh +
                              " is registered already (--update changes the name and time of registered "
                              "candidates)");
            else if (!e.stored.empty() && CandidateStarted(s, bank, e.stored))
                own.push_back("candidate " + e.zkh + " has started the exam; the roster cannot change them");
        }
        for (const std::string& f : own) faults.push_back(where + f);
        if (own.empty()) entries.push_back(std::move(e));
    }
    if (!faults.empty()) {
        std::string msg = sourceName + ": " + std::to_string(faults.size()) +
                          (faults.size() == 1 ? " fault" : " faults") + ", nothing stored:";
        for (const std::string& f : faults) msg += "\n    " + f;
        throw AdminError(msg);
    }
    // Reached with an empty roster or one that holds just a header.
    if (entries.empty()) throw AdminError(sourceName + ": the roster holds no candidate");
    RosterImport result;
    db::Transaction tx(bank);
    for (const Entry& e : entries) {
        if (e.stored.empty()) {
            AddCandidate(s, bank, e.zkh, e.xm, e.seconds);
            ++result.Added;
        } else {
            // The comparison is exact, hence e.stored and not the roster's spelling, which may
            // differ in case.
            bank.Execute("update 考生信息 set xm = :v_xm, zsj = :v_zsj where zkh = :v_zkh",
                         {{"v_xm", db::Value(e.xm)},
                          {"v_zsj", db::Value(std::int64_t{e.seconds})},
                          {"v_zkh", db::Value(e.stored)}});
            StoreRegisteredTime(bank, e.stored, e.seconds);
            ++result.Updated;
        }
    }
    tx.Commit();
    return result;
}

// The status is stored enciphered, so it is decoded here and not compared in the query. Anything
// but "0", the value given at registration, counts as started.
bool CandidateStarted(const Settings& s, db::Connection& bank, const std::string& zkh) {
    const auto rows = bank.Select("select status from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                  {{"v_zkh", db::Value(zkh)}}, nullptr);
    if (rows.empty()) return false;
    try {
        return DecodeField(rows[0].Values[0].AsText(), s.FieldKey, text::Codepage(s.Codepage)) != "0";
    } catch (const std::exception&) {
        return true;  // unreadable: treated as the riskier case
    }
}

std::string UpdateCandidate(const Settings& s, db::Connection& bank, const std::string& zkh,
                            const std::optional<std::string>& xm, const std::optional<std::int32_t>& seconds,
                            bool force) {
    if (!xm && !seconds) throw AdminError("nothing to change: give --name or --time");
    std::vector<std::string> faults;
    if (xm)
        if (const std::string f = NameFault(*xm); !f.empty()) faults.push_back(f);
    if (seconds)
        if (const std::string f = TimeFault(*seconds); !f.empty()) faults.push_back(f);
    // Name and time are both checked before the bank is read, so one message can carry both
    // faults.
    if (!faults.empty()) throw AdminError(JoinLines(faults));
    const std::string stored = StoredNumber(bank, zkh);
    if (stored.empty()) throw AdminError("no candidate with admission number " + zkh);
    db::Transaction tx(bank);
    std::string what = "the change of";
    if (xm) what += " the name to " + *xm;
    // With both values given, the text reads "the change of the name to X and the time to 5400 s";
    // it serves the refusal and the log entry alike.
    if (seconds) what += std::string(xm ? " and" : "") + " the time to " + std::to_string(*seconds) + " s";
    // Stands inside the transaction and before the updates, so a refusal leaves nothing written
    // and a forced change commits along with its log entry.
    RequireNotStarted(s, bank, stored, force, what);
    if (xm)
        bank.Execute("update 考生信息 set xm = :v_xm where zkh = :v_zkh",
                     {{"v_xm", db::Value(*xm)}, {"v_zkh", db::Value(stored)}});
    if (seconds)
        bank.Execute("update 考生信息 set zsj = :v_zsj where zkh = :v_zkh",
                     {{"v_zsj", db::Value(std::int64_t{*seconds})}, {"v_zkh", db::Value(stored)}});
    // Keeps the registered time in step with zsj; changing one without the other would leave two
    // different times for the candidate.
    if (seconds) StoreRegisteredTime(bank, stored, *seconds);
    tx.Commit();
    return stored;
}

std::string RemoveCandidate(const Settings& s, db::Connection& bank, const std::string& zkh, bool force) {
    const std::string stored = StoredNumber(bank, zkh);
    if (stored.empty()) throw AdminError("no candidate with admission number " + zkh);
    db::Transaction tx(bank);
    RequireNotStarted(s, bank, stored, force, "the removal of the candidate");
    bank.Execute("delete from 考生信息 where zkh = :v_zkh", {{"v_zkh", db::Value(stored)}});
    // Removed along with the row, so that no registered time stays behind for a number that is no
    // longer registered.
    ForgetRegisteredTime(bank, stored);
    tx.Commit();
    return stored;
}

}  // namespace quarnel::admin
