/*
 * Makes and checks keys by letting the section's grader rewrite grade lines and reading the values
 * back out of them. Before a run a marker is put into the field the grader should fill, so that an
 * untouched field can be told from a value. MakeKey runs the grader once in key mode and puts the
 * values found into the original lines; CheckKey runs it in examine mode on the model and on the
 * task and compares the verdicts. FillKeysFromModels applies MakeKey to a whole question pack and
 * changes the questions only when none has a fault. Results are matched to lines by index
 * throughout, so the order of the lines must not change.
 */
#include "admin/KeyCommands.h"

#include "admin/AdminOps.h"
#include "admin/Csv.h"
#include "admin/DocumentKind.h"
#include "platform/text/Utf.h"
#include "session/Sections.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <span>

namespace quarnel::admin {

namespace {

namespace fs = std::filesystem;

// What a line carries where no check has written: no grader reads this from a folder or document.
constexpr std::string_view kNotRead = "\x1F(not read)\x1F";

DocumentKind KindOfSection(GradeKind kind) {
    switch (kind) {
        case GradeKind::Word:
            return DocumentKind::Text;
        case GradeKind::Excel:
            return DocumentKind::Spreadsheet;
        case GradeKind::PowerPoint:
            return DocumentKind::Presentation;
        case GradeKind::Windows:
            break;
    }
    return DocumentKind::Unknown;
}

// A document graded from a copy in a folder of its own, removed afterwards: the office may write into
// what it opens (lock files, a save on close) and must never touch a model or a task. A folder is graded
// where it is: the file-system grader only reads.
class TGradingCopy {
  public:
    TGradingCopy(GradeKind kind, const std::string& path) {
        if (kind == GradeKind::Windows) {
            // FDir stays empty here, which keeps Remove from deleting anything: the target is the
            // user's own folder.
            FTarget = path;
            return;
        }
        FDir =
            fs::temp_directory_path() / ("quarnel-key-" + std::to_string(::getpid()) + "-" + RandomSecret(8));
        fs::create_directories(FDir);
        // The copy keeps its file name with the extension; the random folder name is what keeps
        // runs apart.
        const fs::path copy = FDir / fs::path(path).filename();
        std::error_code ec;
        fs::copy_file(path, copy, ec);
        if (ec) {
            // A constructor that throws gets no destructor call, so the folder has to be removed
            // here.
            Remove();
            throw AdminError("document " + path + " cannot be copied for grading: " + ec.message());
        }
        FTarget = copy.string();
    }
    ~TGradingCopy() { Remove(); }
    TGradingCopy(const TGradingCopy&) = delete;
    TGradingCopy& operator=(const TGradingCopy&) = delete;
    const std::string& Target() const { return FTarget; }

  private:
    void Remove() {
        // The error code form does not throw on a file system error, which matters because the
        // destructor calls this.
        std::error_code ec;
        if (!FDir.empty()) fs::remove_all(FDir, ec);
    }
    fs::path FDir;
    std::string FTarget;
};

// Where the n-th separator of a line stands (n from 1), or npos.
std::size_t NthSeparator(const std::string& line, char sep, int n) {
    // npos doubles as "not started yet", so the first search begins at 0 and later ones just
    // behind the last hit. In a|b|c the second separator is at 3 and the third gives npos.
    std::size_t p = std::string::npos;
    for (int i = 0; i < n; ++i) {
        p = line.find(sep, p == std::string::npos ? 0 : p + 1);
        if (p == std::string::npos) break;
    }
    return p;
}

// A grader formats the record back with the value inside it. The fields around the value are known, so
// the value is what stands between them, also when it holds the separator.
std::optional<std::string> Between(const std::string& graded, const std::string& prefix,
                                   const std::string& suffix) {
    // The length is tested first because prefix and suffix could overlap. With prefix "a|b|" and
    // suffix "|c", the text "a|b|c" starts and ends correctly but has 5 characters, not 6, and the
    // subtraction below would wrap around.
    if (graded.size() < prefix.size() + suffix.size() || !graded.starts_with(prefix) ||
        !graded.ends_with(suffix))
        return std::nullopt;
    return graded.substr(prefix.size(), graded.size() - prefix.size() - suffix.size());
}

// StandardValue after a key-mode run of the line sent (whose StandardValue was kNotRead).
std::optional<std::string> KeyValueOf(const std::string& graded, const TGradeInfo& sent, char sep) {
    // Formatting the sent record again gives the exact text around the marker. If that is a|b|M|c,
    // the prefix is "a|b|" and the suffix "|c", so a graded a|b|x|y|c yields "x|y".
    const std::string line = FormatGradeInfo(sent, sep);
    const std::size_t second = NthSeparator(line, sep, 2), third = NthSeparator(line, sep, 3);
    return Between(graded, line.substr(0, second + 1), line.substr(third));
}

// ExamineValue and verdict after an examine-mode run of the line sent.
struct Examined {
    std::optional<std::string> Value;  // empty: nothing read
    bool Right = false;
};
// The value is enclosed from both ends: five known fields before it, the verdict and a closing
// separator behind it. A line that does not fit this shape gives no value and counts as not right.
Examined ExaminedOf(const std::string& graded, const TGradeInfo& sent, char sep) {
    const std::string line = FormatGradeInfo(sent, sep);
    const std::string prefix = line.substr(0, NthSeparator(line, sep, 5) + 1);
    Examined e;
    if (!graded.starts_with(prefix) || graded.size() < prefix.size() + 2 || graded.back() != sep) return e;
    // The search starts before the closing separator and so finds the one in front of the verdict.
    // After the prefix a|b|c|d|e| the rest x|y|1| splits into the value "x|y" and the verdict 1.
    const std::size_t last = graded.rfind(sep, graded.size() - 2);
    // A hit inside the prefix means that a field is missing, as in a|b|c|d|e|1|, where the
    // separator found is the prefix's own last one.
    if (last == std::string::npos || last < prefix.size()) return e;
    try {
        e.Right = StrToIntStrict(graded.substr(last + 1, graded.size() - last - 2)) == kRight;
    } catch (const std::exception&) {
        return e;
    }
    std::string value = graded.substr(prefix.size(), last - prefix.size());
    // The marker still being there means that no value was written. An empty string is different:
    // it counts as a value read.
    if (value != kNotRead) e.Value = std::move(value);
    return e;
}

// The values by which a grader says that the object of a point is not there (no such slide or shape,
// no text frame, a fill or picture of another kind): the key of a model that lacks it.
std::span<const std::string_view> NothingThere(GradeKind kind) {
    // Static arrays, because the returned span only points at them. MissOf compares whole values,
    // so a longer text that merely contains one of these still counts as a value.
    static constexpr std::string_view word[] = {"无该索引的形状!", "NULL", "Null", "null"};
    static constexpr std::string_view ppt[] = {"无该索引幻灯片", "无该索引形状!", "无该索引形状",
                                               "无该索引的形状!", "该形状无文本框!"};
    if (kind == GradeKind::Word) return word;
    if (kind == GradeKind::PowerPoint) return ppt;
    // Excel and windows have no such list; MissOf tests the windows cases by ID.
    return {};
}

// Why a key-mode value cannot stand in the key, or nothing when it can.
std::optional<std::string> MissOf(GradeKind kind, const TGradeInfo& point,
                                  const std::optional<std::string>& value, char sep) {
    // The order matters: the value may be used only after this test, and the marker is sorted out
    // before the tests that look at real content.
    if (!value) return "the grader gave the line back with other fields changed";
    if (*value == kNotRead)
        return "nothing read from the model: its object or text is not there, or the grader has no check of "
               "ID " +
               std::to_string(point.ID);
    // A separator inside StandardValue would shift every later field when the line is parsed
    // again, and a line break would split it into two grade lines.
    if (value->find(sep) != std::string::npos || value->find_first_of("\r\n") != std::string::npos)
        return std::string("the model's value holds the separator \"") + sep +
               "\" or a line break, which a grade line cannot carry: " + *value;
    for (std::string_view said : NothingThere(kind))
        if (*value == said) return "the model gives \"" + *value + "\": its object is not there";
    if (kind == GradeKind::Windows) {
        // The file-system grader writes a value for everything; these say that nothing was there.
        if (point.ID == 3 && *value == "NULL") return "the model folder has no readable file " + point.ObjStr;
        if (point.ID == 4 && value->empty()) return "the model folder has no file " + point.ObjStr;
        // Reached for any value, even a plausible one: outside IDs 1 to 4 what stands in the line
        // is not taken as a key.
        if (point.ID < 1 || point.ID > 4)
            return "the file-system grader has no check of ID " + std::to_string(point.ID);
    }
    return std::nullopt;
}

// The line with its third field, StandardValue, replaced and every other character kept.
std::string WithStandardValue(const std::string& line, char sep, const std::string& value) {
    // Works on the text instead of formatting a parsed record, so spelling and spacing of the
    // other fields survive: a|b|old|c with "new" becomes a|b|new|c. The line needs three
    // separators, as substr throws for npos, and MissOf must have passed the value.
    const std::size_t second = NthSeparator(line, sep, 2), third = NthSeparator(line, sep, 3);
    return line.substr(0, second + 1) + value + line.substr(third);
}

// The result has one record per line in the same order, which lets callers use one index for both.
// The first bad line ends it, named by its number counted from 1.
std::vector<TGradeInfo> ParseAll(GradeKind kind, const TStrings& lines, const std::string& sourceName) {
    const char sep = GradeSeparator(kind);
    std::vector<TGradeInfo> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            out.push_back(ParseGradeInfo(lines[i], sep));
        } catch (const std::exception& e) {
            throw AdminError(sourceName + ", line " + std::to_string(i + 1) + " (" + lines[i] +
                             "): not a grade line with the separator \"" + sep + "\": " + e.what());
        }
    }
    return out;
}

// Columns a text takes on a terminal: two for an East Asian wide or full-width character.
std::size_t Columns(const std::string& s) {
    std::size_t width = 0;
    for (char16_t c : text::Utf8ToUtf16(s)) {
        // A surrogate pair is counted once, as two columns, through its first half below. The text
        // "a中" takes 3 columns.
        if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD800 && c <= 0xDBFF) ||
                          (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                          (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// A value on one terminal line, cut at about width columns.
std::string Cell(const std::optional<std::string>& value, std::size_t width = 30) {
    if (!value) return "(nothing read)";
    std::string v;
    for (char c : *value) v.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
    // Shown as two quotes, so that an empty value differs in the table from one that was not read.
    if (v.empty()) return "\"\"";
    if (Columns(v) <= width) return v;
    std::string cut;
    std::size_t i = 0;
    while (i < v.size()) {
        // Takes a lead byte with its UTF-8 continuation bytes, so that the cut falls between
        // characters.
        std::size_t n = 1;
        while (i + n < v.size() && (static_cast<unsigned char>(v[i + n]) & 0xC0) == 0x80) ++n;
        // One column is kept for the ellipsis. At width 20, twelve Chinese characters need 24
        // columns; nine fit with 18, a tenth would make 20, more than 19, so the cell ends up 19
        // wide.
        if (Columns(cut + v.substr(i, n)) > width - 1) break;
        cut += v.substr(i, n);
        i += n;
    }
    return cut + "…";
}

}  // namespace

TStrings ReadKeyLines(GradeKind kind, const std::string& text, const std::string& sourceName) {
    TStrings lines = SplitLines(text);
    if (lines.empty()) throw AdminError(sourceName + ": no grade lines");
    // Called only for its exception; the lines go back as text because MakeKey has to keep their
    // original characters.
    ParseAll(kind, lines, sourceName);
    return lines;
}

void CheckTarget(GradeKind kind, const std::string& path, const std::string& what) {
    // With an error code, a path that cannot be examined counts as failing the test and leads to
    // the AdminError instead of a file system exception.
    std::error_code ec;
    if (kind == GradeKind::Windows) {
        if (!fs::is_directory(path, ec)) throw AdminError(what + " " + path + " is not a folder");
        return;
    }
    if (!fs::exists(path, ec)) throw AdminError(what + " " + path + " does not exist");
    if (!fs::is_regular_file(path, ec)) throw AdminError(what + " " + path + " is not a document");
    const DocumentKind wanted = KindOfSection(kind);
    const DocumentKind found = DocumentKindOf(path);
    // Caught here because a grader for another kind of document could otherwise leave every point
    // looking like a mistake in the key.
    if (found != wanted)
        throw AdminError(what + " " + path + " is a " + DocumentKindName(found) + ", not a " +
                         DocumentKindName(wanted));
}

MadeKey MakeKey(GradeKind kind, const std::string& model, const TStrings& lines,
                const std::optional<Settings>& settings, std::ostream* progress) {
    const char sep = GradeSeparator(kind);
    std::vector<TGradeInfo> sent = ParseAll(kind, lines, "the key");
    CheckTarget(kind, model, "model");
    TStrings work;
    for (TGradeInfo& g : sent) {
        // The given value is taken out of what the grader sees, so a value that comes back cannot
        // be the old key passed through. The original stays in lines.
        g.StandardValue = kNotRead;
        work.push_back(FormatGradeInfo(g, sep));
    }
    {
        // The block removes the copy as soon as the grading is done; the results are in work by
        // then.
        const TGradingCopy copy(kind, model);
        GradeLines(kind, copy.Target(), work, settings, progress, -1);
    }
    MadeKey made;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string> value = KeyValueOf(work[i], sent[i], sep);
        if (const auto why = MissOf(kind, sent[i], value, sep)) {
            // A missed line still goes into Lines unchanged, so Lines keeps the length and order
            // of the input.
            made.Misses.push_back({i, *why});
            made.Lines.push_back(lines[i]);
            continue;
        }
        const std::string given = ParseGradeInfo(lines[i], sep).StandardValue;
        // An empty field is filled without a remark. A given "12" where the model has "15" is
        // listed as a change, and the line gets "15" all the same.
        if (!given.empty() && given != *value) made.Changes.push_back({i, given, *value});
        made.Lines.push_back(WithStandardValue(lines[i], sep, *value));
    }
    return made;
}

std::string KeyVerdictText(KeyVerdict verdict) {
    switch (verdict) {
        case KeyVerdict::Good:
            return "good";
        case KeyVerdict::WrongOnModel:
            return "wrong on the model";
        case KeyVerdict::RightOnBoth:
            return "right on both";
    }
    return {};
}

std::vector<PointCheck> CheckKey(GradeKind kind, const std::string& task, const std::string& model,
                                 const TStrings& lines, const std::optional<Settings>& settings,
                                 std::ostream* progress) {
    const char sep = GradeSeparator(kind);
    const std::vector<TGradeInfo> keys = ParseAll(kind, lines, "the key");
    CheckTarget(kind, task, "task");
    CheckTarget(kind, model, "model");
    // Nothing that the lines carry in may pass for a value read or a verdict.
    std::vector<TGradeInfo> sent = keys;
    TStrings onModel;
    for (TGradeInfo& g : sent) {
        g.ExamineValue = kNotRead;
        g.IsRight = 0;
        onModel.push_back(FormatGradeInfo(g, sep));
    }
    // Copied before the first run, so that both gradings start from the same lines and no value
    // from the model can show up as the task's.
    TStrings onTask = onModel;
    for (auto [target, graded] : {std::pair{&model, &onModel}, std::pair{&task, &onTask}}) {
        const TGradingCopy copy(kind, *target);
        GradeLines(kind, copy.Target(), *graded, settings, progress, 1);
    }
    std::vector<PointCheck> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Examined m = ExaminedOf(onModel[i], sent[i], sep), t = ExaminedOf(onTask[i], sent[i], sep);
        // The model decides first: a point that is wrong there is WrongOnModel even if the task
        // gets it right. RightOnBoth marks a point that a candidate would get without doing
        // anything.
        const KeyVerdict v = !m.Right  ? KeyVerdict::WrongOnModel
                             : t.Right ? KeyVerdict::RightOnBoth
                                       : KeyVerdict::Good;
        out.push_back({i, keys[i], m.Value, t.Value, v});
    }
    return out;
}

void PrintKeyCheck(const std::vector<PointCheck>& points, std::ostream& out, bool csv) {
    if (csv) {
        // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding.
        out << "\xEF\xBB\xBF"
            << "line,ID,object,point,points,key,model,task,verdict\r\n";
        for (const PointCheck& p : points) {
            // A value not read and an empty value both become an empty field here; only the table
            // tells them apart. Values are written uncut, and the points column exists only in
            // this form.
            out << p.Index + 1 << ',' << p.Key.ID << ',' << SheetCsvField(p.Key.ObjStr) << ','
                << SheetCsvField(p.Key.EQText) << ',' << p.Key.Points << ','
                << SheetCsvField(p.Key.StandardValue) << ',' << SheetCsvField(p.ModelValue.value_or(""))
                << ',' << SheetCsvField(p.TaskValue.value_or("")) << ',' << KeyVerdictText(p.Verdict)
                << "\r\n";
        }
        return;
    }
    std::vector<std::vector<std::string>> rows{
        {"line", "ID", "object", "point", "key", "model", "task", "verdict"}};
    std::size_t good = 0, wrong = 0, both = 0;
    for (const PointCheck& p : points) {
        rows.push_back({std::to_string(p.Index + 1), std::to_string(p.Key.ID), Cell(p.Key.ObjStr, 20),
                        Cell(p.Key.EQText, 20), Cell(p.Key.StandardValue), Cell(p.ModelValue),
                        Cell(p.TaskValue), KeyVerdictText(p.Verdict)});
        (p.Verdict == KeyVerdict::Good ? good : p.Verdict == KeyVerdict::WrongOnModel ? wrong : both)++;
    }
    // Widths are measured in terminal columns, not bytes, since a Chinese character has three
    // bytes in UTF-8 but takes two columns.
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Columns(row[i]));
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            out << row[i];
            // Fills up to the widest cell plus two spaces: 3 columns in a column 5 wide get 4. The
            // subtraction cannot go below zero because each width is a maximum over all rows, and
            // the last column gets no trailing spaces.
            if (i + 1 < row.size()) out << std::string(widths[i] - Columns(row[i]) + 2, ' ');
        }
        out << "\n";
    }
    out << points.size() << " points: " << good << " good, " << wrong << " wrong on the model, " << both
        << " right on both\n";
}

void FillKeysFromModels(std::vector<PackQuestion>& questions, const std::string& modelDir,
                        const std::optional<Settings>& settings, const std::string& sourceName,
                        std::ostream* progress) {
    std::vector<std::string> faults;
    // Faults are collected instead of thrown, so one run reports the problems of the whole pack.
    const auto fault = [&](int line, const std::string& what) {
        faults.push_back(sourceName + ", line " + std::to_string(line) + ": " + what);
    };
    // Holds pointers into questions, so that vector must not grow or shrink before the final loop.
    std::vector<std::pair<PackQuestion*, std::string>> filled;
    for (PackQuestion& q : questions) {
        if (q.Model.empty()) continue;
        // The place of the letter plus 3 is the section kind: D gives 0 + 3, windows, and G gives
        // 3 + 3, powerpoint.
        const GradeKind kind = static_cast<GradeKind>(std::string("DEFG").find(q.st_no[0]) + 3);
        const fs::path given(q.Model);
        const std::string model =
            given.is_absolute() ? given.string() : (fs::path(modelDir) / given).string();
        try {
            if (progress) *progress << "question " << q.st_no << ": its key from the model " << model << "\n";
            const MadeKey made = MakeKey(kind, model, SplitLines(q.st_da1), settings, progress);
            // GradeLineAt turns the index of a grade line within the question into its line in the
            // source, so the message points to where the author has to edit.
            for (const KeyMiss& m : made.Misses)
                fault(q.GradeLineAt.at(m.Index), "the model " + model + " gives no value: " + m.Why);
            // Stricter than make-key: a given value that differs from the model's refuses the pack
            // instead of being replaced.
            for (const KeyChange& c : made.Changes)
                fault(q.GradeLineAt.at(c.Index),
                      "the value \"" + c.Given + "\" differs from the model's \"" + c.Made + "\"");
            filled.emplace_back(&q, JoinLines(made.Lines));
        } catch (const std::exception& e) {
            // A failure of the whole question, such as a model that is missing or of the wrong
            // kind, is reported at ModelLine, and the loop goes on with the next question.
            fault(q.ModelLine, e.what());
        }
    }
    if (!faults.empty()) {
        std::string msg = "the question pack is refused, nothing was stored:";
        for (const auto& m : faults) msg += "\n  " + m;
        throw AdminError(msg);
    }
    // Reached only without faults, so the questions either all get their keys or all stay as they
    // were.
    for (auto& [q, key] : filled) q->st_da1 = key;
}

}  // namespace quarnel::admin
