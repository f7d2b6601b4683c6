/*
 * Gathers the candidates' results from the bank and puts them out as a terminal table, CSV or a
 * workbook. CollectResults deciphers each row of 考生信息 into a CandidateResult and works out the
 * total afresh beside the stored one. CollectDetail continues from the deciphered section texts
 * kept there, so it must run on those results, and pairs every graded line with its key from 试题.
 * PrintResults and WriteResultsXlsx only lay the records out. Damaged values mostly become a note
 * in the candidate's own record, so that one bad row does not stop the list.
 */
#include "admin/Results.h"

#include "admin/Csv.h"
#include "admin/Xlsx.h"
#include "common/FieldCipher.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "platform/text/Utf.h"
#include "session/Sections.h"
#include "session/WorkSeal.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace quarnel::admin {

namespace {

// Columns a text takes on a terminal: two for an East Asian wide or full-width character.
std::size_t DisplayWidth(const std::string& s) {
    std::size_t width = 0;
    // The loop runs over UTF-16 units, so a character beyond the basic plane comes as two: the
    // first half counts 2 and the second is skipped. "A甲" gives 3.
    for (char32_t c : text::Utf8ToUtf16(s)) {
        const bool wide =
            (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
            (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
            (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD800 && c <= 0xDBFF) ||  // a pair: CJK beyond
            (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
            (c >= 0xFFE0 && c <= 0xFFE6);
        if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair
        width += wide ? 2 : 1;
    }
    return width;
}

}  // namespace

// Rows of cells printed in columns two blanks apart; the last column is not padded.
void PrintTable(const std::vector<std::vector<std::string>>& rows, std::ostream& out) {
    // The first pass finds the widest cell of each column, the second prints. Rows may differ in
    // length; i rises by one, so a single push_back is enough to make widths[i] exist.
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (widths.size() <= i) widths.push_back(0);
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        }
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            out << row[i];
            // With a column 8 wide, a cell of width 4 is followed by 8 - 4 + 2 = 6 blanks. Padding
            // with setw would count bytes and put Chinese text out of line.
            if (i + 1 < row.size()) out << std::string(widths[i] - DisplayWidth(row[i]) + 2, ' ');
        }
        out << "\n";
    }
}

// Builds one record per row, ordered by zkh. A missing column throws for the whole call, while a
// value that cannot be deciphered or read is noted in its record and the loop goes on.
std::vector<CandidateResult> CollectResults(const Settings& s, db::Connection& bank) {
    const text::Codepage cp(s.Codepage);
    std::vector<std::string> cols;
    const auto rows = bank.Select("select * from 考生信息 order by zkh", {}, &cols);
    // The query selects every column, so positions come from the table and are looked up by name
    // once, before the rows are read.
    auto col = [&](const std::string& name) -> std::size_t {
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i] == name) return i;
        throw db::DbError("table 考生信息 has no column " + name);
    };
    const std::size_t iZkh = col("zkh"), iXm = col("xm"), iZsj = col("zsj"), iStatus = col("status"),
                      iZf = col("zf");
    std::array<std::size_t, 7> iSection{};
    for (int k = 0; k < 7; ++k) iSection[static_cast<std::size_t>(k)] = col(SectionColumn(k));
    std::map<std::string, TSealStamp> sealed;
    std::string noSeals;
    // Seal stamps are an extra: if they cannot be read, every candidate shows the same note in
    // their place and the results are still collected.
    try {
        for (auto& [zkh, stamp] : ReadSealStamps(bank)) sealed[zkh] = std::move(stamp);
    } catch (const db::DbError&) {
        noSeals = "无封存表";  // a bank before the seal: `upgrade` adds its table
    }

    std::vector<CandidateResult> out;
    for (const db::Row& row : rows) {
        CandidateResult r;
        r.zkh = row.Values[iZkh].AsText();
        r.xm = row.Values[iXm].AsText();
        // Keeps the first fault of the row only; later ones do not overwrite it.
        auto fault = [&](const std::string& what) {
            if (r.Error.empty()) r.Error = what;
        };
        try {
            r.zsj = row.Values[iZsj].AsInteger();
        } catch (const std::exception& e) {
            fault(std::string("zsj: ") + e.what());
        }
        // Gives nullopt when deciphering fails, which the caller can tell apart from a field that
        // deciphers to empty text.
        auto decode = [&](std::size_t i, const std::string& name) -> std::optional<std::string> {
            try {
                return DecodeField(row.Values[i].AsText(), s.FieldKey, cp);
            } catch (const std::exception& e) {
                fault(name + " cannot be deciphered: " + e.what());
                return std::nullopt;
            }
        };
        r.Status = decode(iStatus, "status").value_or(kUndecipherable);
        r.StoredTotal = decode(iZf, "zf").value_or(kUndecipherable);
        std::array<std::string, 7> decoded;
        // Cleared by a section that cannot be deciphered, one that cannot be read and one that is
        // still "NULL". A total over the remaining sections would look complete, so a single such
        // section prevents it.
        bool allGraded = true;
        for (int k = 0; k < 7; ++k) {
            const auto ks = static_cast<std::size_t>(k);
            const auto text = decode(iSection[ks], SectionColumn(k));
            SectionResult& sec = r.Sections[ks];
            if (!text) {
                sec.Error = kUndecipherable;
                allGraded = false;
                continue;
            }
            // decoded feeds ComputeTotal below, and r.Decoded keeps the same text for
            // CollectDetail. An undecipherable section stays empty in both.
            decoded[ks] = *text;
            r.Decoded[ks] = *text;
            try {
                sec.Tenths = SectionTenths(k, *text);
                if (*text == "NULL") allGraded = false;
            } catch (const std::exception& e) {
                sec.Error = kUnreadable;
                fault(SectionColumn(k) + ": " + e.what());
                allGraded = false;
            }
        }
        // Stays 0 when the status is not a number, so such a candidate gets no total and does not
        // count as handed in. An undecipherable status is not reported again here, since decode
        // has done so.
        std::int32_t status = 0;
        try {
            status = StrToIntStrict(r.Status);
        } catch (const std::exception&) {
            if (r.Status != kUndecipherable) fault("status \"" + r.Status + "\" is not a whole number");
        }
        // A section still "NULL" means the exam was not graded to the end; the final grading gives no
        // total then either. A candidate who never started has no total: "-", never 0.
        if (allGraded && status >= 1) {
            try {
                r.Total = ComputeTotal(decoded);
            } catch (const std::range_error& e) {
                r.TotalNote = kOutOfRange;
                fault(e.what());
            }
        }
        // Does not depend on the total: a paper whose total is out of range still counts as handed
        // in.
        r.HandedIn = status >= 1 && allGraded;
        const auto stamp = sealed.find(r.zkh);
        r.Sealed = !noSeals.empty()        ? noSeals
                   : stamp == sealed.end() ? "-"
                                           : stamp->second.Time + " " + stamp->second.Event;
        out.push_back(std::move(r));
    }
    return out;
}

// Writes tenths as a decimal without a trailing zero: 125 gives "12.5", 130 gives "13" and -5
// gives "-0.5".
std::string FormatTenths(std::int64_t tenths) {
    const bool negative = tenths < 0;
    // Negating the lowest int64 value would overflow. Adding 1 first, negating, and adding the 1
    // back as unsigned avoids that: -5 becomes 4, then 5.
    const std::uint64_t a =
        negative ? static_cast<std::uint64_t>(-(tenths + 1)) + 1 : static_cast<std::uint64_t>(tenths);
    std::string out = (negative ? "-" : "") + std::to_string(a / 10);
    if (a % 10) out += "." + std::to_string(a % 10);
    return out;
}

// The order is that of the section index 0 to 6, by which CandidateResult::Sections and
// PointDetail::Kind are also read; moving a head would label another section's marks.
const std::array<const char*, 7>& SectionHeads() {
    static const std::array<const char*, 7> heads = {"单选", "多选",  "打字",      "Windows",
                                                     "Word", "Excel", "PowerPoint"};
    return heads;
}

// What the line gives when right, by the section's marks rule. For SumTenths the points are tenths
// of a mark, so 25 is worth 2.5.
double LineWorth(int kind, const TScoreInfo& line) {
    switch (SectionOf(kind).Marks) {
        case MarksRule::CountRight:
            return 1;
        case MarksRule::CountRightTwice:
            return 2;
        case MarksRule::SumPoints:
            return line.Points;
        case MarksRule::SumTenths:
            return line.Points / 10.0;
    }
    return 0;
}

// Gives one record per graded line, by candidate and then by section. The keys are loaded once for
// the whole bank, so the candidates' lines need no further queries.
std::vector<PointDetail> CollectDetail(db::Connection& bank, const std::vector<CandidateResult>& results) {
    // The keys of the bank's questions: a choice's answer, an operation's grade lines.
    struct Key {
        std::string Answer;
        TStrings Lines;
    };
    std::map<std::string, Key> keys;
    for (const auto& row : bank.Select("select st_no, st_da, st_da1 from 试题", {}, nullptr))
        keys[row.Values[0].AsText()] = {row.Values[1].AsText(), SplitLines(row.Values[2].AsText())};
    std::vector<PointDetail> out;
    for (const CandidateResult& r : results)
        for (int k = 0; k < 7; ++k) {
            const std::string& text = r.Decoded[static_cast<std::size_t>(k)];
            // Empty also covers a section that could not be deciphered, since CollectResults
            // leaves its text unset.
            if (text.empty() || text == "NULL") continue;
            std::vector<TScoreInfo> lines;
            try {
                lines = ParseSectionLines(k, text);
            } catch (const std::exception&) {
                continue;  // shown as 无法读取 in the totals
            }
            // Counts the lines of each question within this section. The count, from 1, becomes
            // Index and is the only link to the key: the third line of a question is matched with
            // Lines[2], so grade lines must keep their order in the bank after grading.
            std::map<std::string, int> seen;
            for (const TScoreInfo& l : lines) {
                PointDetail d;
                d.zkh = r.zkh;
                d.xm = r.xm;
                d.Kind = k;
                d.Question = l.EQID;
                d.Index = ++seen[l.EQID];
                d.CheckId = l.GIID;
                d.Text = l.EQText;
                d.Value = l.ExamineValue;
                d.Worth = LineWorth(k, l);
                d.Right = l.IsRight == kRight;
                if (const auto key = keys.find(l.EQID); key != keys.end()) {
                    // Choice questions have their answer in st_da. Typing is kept out because its
                    // st_da holds the remaining time and not an answer.
                    if (!SectionOf(k).IsOperation() && k != section::Typing) {
                        d.Key = key->second.Answer;
                    } else if (static_cast<std::size_t>(d.Index) <= key->second.Lines.size()) {
                        try {
                            const TGradeInfo g =
                                ParseGradeInfo(key->second.Lines[static_cast<std::size_t>(d.Index - 1)],
                                               SectionSeparator(k));
                            d.Object = g.ObjStr;
                            // A key line that does not parse leaves Object and Key blank; the
                            // candidate's line is still listed.
                            d.Key = g.StandardValue;
                        } catch (const std::exception&) {
                        }
                    }
                }
                out.push_back(std::move(d));
            }
        }
    return out;
}

// Writes the sheets 总分 and 各部分, and 评分点 only when detail is given. The cells of each row must
// follow the order of the header above them, as nothing checks that they match.
void WriteResultsXlsx(const std::vector<CandidateResult>& results, const std::vector<PointDetail>* detail,
                      const std::string& path) {
    auto marks = [](const SectionResult& sec) -> SheetCell {
        if (!sec.Error.empty()) return sec.Error;
        if (sec.Tenths) return static_cast<double>(*sec.Tenths) / 10.0;
        return std::string("-");
    };
    Sheet totals{"总分", {"准考证号", "姓名", "剩余秒数", "状态", "交卷", "总分", "存储的总分"}, {}};
    Sheet sections{"各部分", {"准考证号", "姓名"}, {}};
    for (const char* h : SectionHeads()) sections.Header.push_back(h);
    for (const CandidateResult& r : results) {
        SheetCell total = r.Total ? SheetCell(static_cast<double>(*r.Total))
                                  : SheetCell(r.TotalNote.empty() ? std::string("-") : r.TotalNote);
        // Starts as text and becomes a number only if it reads as one, so a spreadsheet can
        // calculate with it while a note such as the undecipherable mark stays visible. The status
        // below is treated the same way.
        SheetCell stored = r.StoredTotal;
        try {
            stored = static_cast<double>(StrToIntStrict(r.StoredTotal));
        } catch (const std::exception&) {
        }
        SheetCell status = r.Status;
        try {
            status = static_cast<double>(StrToIntStrict(r.Status));
        } catch (const std::exception&) {
        }
        totals.Rows.push_back({r.zkh, r.xm, static_cast<double>(r.zsj), status,
                               std::string(r.HandedIn ? "是" : "否"), total, stored});
        std::vector<SheetCell> row = {r.zkh, r.xm};
        for (const SectionResult& sec : r.Sections) row.push_back(marks(sec));
        sections.Rows.push_back(std::move(row));
    }
    std::vector<Sheet> sheets = {std::move(totals), std::move(sections)};
    if (detail) {
        Sheet d{"评分点",
                {"准考证号", "姓名", "部分", "试题", "序号", "检查号", "对象", "说明", "标准答案", "考生答案",
                 "分值", "得分", "正确"},
                {}};
        for (const PointDetail& p : *detail)
            d.Rows.push_back({p.zkh, p.xm, std::string(SectionHeads()[static_cast<std::size_t>(p.Kind)]),
                              p.Question, static_cast<double>(p.Index), static_cast<double>(p.CheckId),
                              p.Object, p.Text, p.Key, p.Value, p.Worth, p.Right ? p.Worth : 0.0,
                              std::string(p.Right ? "是" : "否")});
        sheets.push_back(std::move(d));
    }
    WriteXlsx(path, sheets);
}

// Builds the head row and then one row per candidate in the same column order, all as text, and
// leaves the choice between table and CSV to PrintCells.
void PrintResults(const std::vector<CandidateResult>& results, std::ostream& out, bool csv) {
    const auto& kHeads = SectionHeads();
    auto section = [](const SectionResult& sec) -> std::string {
        if (!sec.Error.empty()) return sec.Error;
        return sec.Tenths ? FormatTenths(*sec.Tenths) : "-";
    };
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"准考证号", "姓名", "剩余秒数", "状态", "交卷"});
    for (const char* h : kHeads) rows.back().push_back(h);
    rows.back().push_back("总分");
    rows.back().push_back("存储的总分");
    rows.back().push_back("最近封存");
    for (const auto& r : results) {
        std::vector<std::string> row = {r.zkh, r.xm, std::to_string(r.zsj), r.Status,
                                        r.HandedIn ? "是" : "否"};
        for (const auto& sec : r.Sections) row.push_back(section(sec));
        // Shows the total if there is one, else the note on why it failed, else "-", so a missing
        // total is never taken for 0.
        row.push_back(r.Total ? std::to_string(*r.Total) : r.TotalNote.empty() ? "-" : r.TotalNote);
        row.push_back(r.StoredTotal);
        row.push_back(r.Sealed);
        rows.push_back(std::move(row));
    }
    PrintCells(rows, out, csv);
}

void PrintCells(const std::vector<std::vector<std::string>>& rows, std::ostream& out, bool csv) {
    if (!csv) {
        PrintTable(rows, out);
        return;
    }
    // The UTF-8 byte order mark lets a spreadsheet program recognise the encoding; without it the
    // Chinese heads may come out garbled. It goes into the CSV only, not into the terminal table.
    out << "\xEF\xBB\xBF";
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) out << (i ? "," : "") << SheetCsvField(row[i]);
        out << "\r\n";
    }
}

}  // namespace quarnel::admin
