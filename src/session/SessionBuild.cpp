#include "session/SessionBuild.h"

#include "common/CandidateKey.h"
#include "common/Errors.h"
#include "common/GradeLines.h"
#include "platform/db/Engine.h"
#include "platform/shell/DirHandle.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>

namespace quarnel {

namespace {

namespace fs = std::filesystem;

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

// Reads comma-closed fields from the start of a stored line.
class FieldReader {
  public:
    FieldReader(const std::string& line, const char* kind) : FLine(line), FKind(kind) {}

    std::string Text(const char* field) {
        const std::size_t comma = FLine.find(',', FPos);
        if (comma == std::string::npos)
            throw ParseError(std::string(FKind) + " has no comma after " + field + ": \"" + FLine + "\"");
        std::string out = FLine.substr(FPos, comma - FPos);
        FPos = comma + 1;
        return out;
    }
    std::int32_t Int(const char* field) {
        const std::string text = Text(field);
        try {
            return StrToIntStrict(text);
        } catch (const ConversionError&) {
            throw ParseError(std::string(FKind) + ": " + field + " \"" + text +
                             "\" is not a decimal integer: \"" + FLine + "\"");
        }
    }

  private:
    const std::string& FLine;
    const char* FKind;
    std::size_t FPos = 0;
};

fs::path WorkFolder(TExamData& m) { return SessionWorkFolder(m); }

// A step on a stored relative path below the working folder; a path that would leave it, by its text
// or through a link on the way, makes the line malformed.
template <class Step>
auto Below(const char* kind, Step step) {
    try {
        return step();
    } catch (const shell::UnsafePathError& e) {
        throw ParseError(std::string(kind) + " names a path outside the working folder (" + e.what() + ")");
    }
}

// The file of a 附加文件 record; nothing when no record has that number.
std::optional<std::string> AttachedFile(TExamData& m, std::int32_t guid) {
    db::Table& files = m.TbMainFile;
    struct Closer {
        db::Table& t;
        ~Closer() { t.Close(); }
    } closer{files};
    files.Open();
    if (!files.Locate("Guid", std::to_string(guid))) return std::nullopt;
    const db::Blob bytes = files.FieldByName("Filestream").AsBlob();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Row numbers 1..n of the matching questions to take, in the order they are taken.
std::vector<std::int64_t> ChooseRows(std::int32_t points, std::int64_t n) {
    std::vector<std::int64_t> rows;
    if (points <= 0 || n <= 0) return rows;
    if (points >= n) {
        // Asking for more than there are takes each match once, in the bank's order.
        for (std::int64_t r = 1; r <= n; ++r) rows.push_back(r);
        return rows;
    }
    std::random_device device;
    std::seed_seq seed{
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
        static_cast<std::uint64_t>(device())};
    std::mt19937_64 random(seed);
    // 0..n, as the draw has always been; 0 and repeats are drawn again.
    std::uniform_int_distribution<std::int64_t> draw(0, n);
    std::vector<bool> taken(static_cast<std::size_t>(n) + 1);
    while (rows.size() < static_cast<std::size_t>(points)) {
        const std::int64_t r = draw(random);
        if (r == 0 || taken[static_cast<std::size_t>(r)]) continue;
        taken[static_cast<std::size_t>(r)] = true;
        rows.push_back(r);
    }
    return rows;
}

void AppendQuestion(db::Query& bank, db::Table& paper) {
    auto v = [&](const char* name) { return bank.FieldByName(name).AsValue(); };
    db::Value comment = v("st_comment");
    if (comment.IsText()) {
        const std::string& t = std::get<std::string>(comment.Raw());
        comment = db::Value(db::Blob(t.begin(), t.end()));
    }
    paper.AppendRecord({v("st_no"), v("st_lr"), v("st_item1"), v("st_item2"), v("st_item3"), v("st_item4"),
                        std::move(comment), v("st_da"), db::Value::Null(), v("st_hj"), v("st_da1")});
}

// The matches of a st_no pattern as ranges of the index on st_no: the pattern's literal head in each letter
// case that the engines' LIKE ignores (ASCII only), one range each, so that the engine reads only index
// entries that can match, not the whole bank. The ranges are disjoint (distinct heads of one length). The
// LIKE still decides, except for a head followed by "%" alone where texts compare by their bytes: there
// the range holds exactly the matches. No head, one beyond ASCII or one with more than four letters: the
// pattern alone.
std::vector<db::IndexRange> MatchRanges(const std::string& pattern, bool bytewise) {
    const std::string head = pattern.substr(0, pattern.find_first_of("%_\\"));
    std::vector<std::size_t> letters;
    bool plain = !head.empty();
    for (std::size_t i = 0; i < head.size() && plain; ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        plain = c < 0x7F;  // the bounds stay plain ASCII, valid text for either engine
        if (std::isalpha(c)) letters.push_back(i);
    }
    if (!plain || letters.size() > 4) return {{"试题", "st_no", std::nullopt, std::nullopt, pattern}};
    const std::string rest = pattern.substr(head.size());
    const bool prefixOnly = bytewise && !rest.empty() && rest.find_first_not_of('%') == std::string::npos;
    std::vector<db::IndexRange> out;
    for (unsigned variant = 0; variant < (1u << letters.size()); ++variant) {
        std::string low = head;
        for (std::size_t b = 0; b < letters.size(); ++b) {
            const auto c = static_cast<unsigned char>(low[letters[b]]);
            low[letters[b]] = static_cast<char>((variant >> b) & 1 ? std::tolower(c) : std::toupper(c));
        }
        std::string high = low;
        high.back() = static_cast<char>(static_cast<unsigned char>(high.back()) + 1);
        out.push_back({"试题", "st_no", low, high, prefixOnly ? std::nullopt : std::optional(pattern)});
    }
    return out;
}

// A pattern's matches, counted range by range; row number r (1..Total) is the r-th match of the ranges in
// turn, each walked by st_no.
struct TMatches {
    std::vector<db::IndexRange> Ranges;
    std::vector<std::int64_t> Counts;
    std::int64_t Total = 0;
};

// The row key of each of the row numbers (ascending, no repeats): one walk of each range that holds some,
// inside the engine, handing over no key but these.
std::map<std::int64_t, std::int64_t> KeysOfRows(db::Connection& bank, const TMatches& matches,
                                                const std::vector<std::int64_t>& rows) {
    std::map<std::int64_t, std::int64_t> keyOf;
    std::size_t next = 0;
    std::int64_t before = 0;  // matches of the ranges already passed
    for (std::size_t i = 0; i < matches.Ranges.size(); ++i) {
        std::vector<std::int64_t> positions;
        const std::size_t first = next;
        while (next < rows.size() && rows[next] <= before + matches.Counts[i])
            positions.push_back(rows[next++] - before - 1);
        if (!positions.empty()) {
            const auto keys = db::RowKeysAt(bank, matches.Ranges[i], positions);
            for (std::size_t j = 0; j < keys.size(); ++j) keyOf[rows[first + j]] = keys[j];
        }
        before += matches.Counts[i];
    }
    return keyOf;
}

std::string LineLabel(const char* kind, std::size_t index) {
    return std::string(kind) + " " + std::to_string(index + 1);
}

}  // namespace

std::string SessionWorkFolder(TExamData& m) {
    const std::string folder = m.WorkFolderOf(m.kszkh);  // refuses a number that is no folder name
    if (m.KsPath != folder)
        throw SessionError("the working folder \"" + m.KsPath + "\" is not that of the admission number");
    return folder;
}

void ClearWorkFolder(TExamData& m) {
    const fs::path folder = WorkFolder(m);
    m.ksconn.Disconnect();  // the candidate database may then go
    shell::DeleteTree(folder);
}

void BuildExamSession(TExamData& m) {
    const fs::path folder = WorkFolder(m);
    // The work root is the installation's and the candidate cannot change its entries; everything below
    // it is the candidate's, who may plant links there at any moment, so each step goes through the
    // descriptors of the root and of the folder made in it, never through a name looked up again.
    const shell::DirHandle root = shell::DirHandle::Open(folder.parent_path());
    const std::string name = folder.filename().string();
    m.ksconn.Disconnect();  // the candidate database may then go
    root.Remove(name);
    // The candidate's own: no other account on the workstation reads or changes it.
    const shell::DirHandle own = root.MakeChild(name, 0700);
    const auto candidateTemplate = AttachedFile(m, 1);
    if (!candidateTemplate)
        throw SessionError("the candidate database template (附加文件 record 1) is missing");
    // A new file, never one that is there: the database library then opens it without following a link.
    own.CreateFile(Settings::CandidateDatabaseName(), *candidateTemplate, 0600);
    // Keyed for this candidate before anything of the paper goes in.
    KeyCandidateDatabase(m.Config(), folder.string());
    m.SetKsConnection();
    m.ksconn.Connect();

    DrawExamPaper(m);

    db::Table& info = m.TbKsxxk;
    info.Close();
    info.SetConnection(m.ksconn);
    info.Open();
    info.AppendRecord({db::Value(m.kszkh), db::Value(m.ksxm), db::Value(m.kssj)});
    const std::string status = info.FieldByName("status").AsString();
    m.ksStatus = Trim(status).empty() ? 1 : StrToIntStrict(m.Decode(status)) + 1;
}

std::optional<TStrings> LoadStrategy(TExamData& m) {
    db::Query q(m.sysconn, "select 试题策略 from sysconfig limit 1");
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    try {
        return SplitLines(q.FieldByName("试题策略").AsString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The items are drawn pattern by pattern: the pattern's matches counted, the row numbers of each of its
// items drawn, and the keys of the drawn numbers found in one walk of the index right after the count,
// which has just read the same pages. Only the drawn rows are then fetched, item by item in the
// strategy's order. The bank's size costs the engine's count and walk, not the reading of every matching
// key or question.
void DrawExamPaper(TExamData& m) {
    db::Table& paper = m.TbKsStk;
    paper.Open();
    const auto strategy = LoadStrategy(m);
    if (!strategy) throw SessionError("the exam strategy cannot be read from sysconfig");

    struct TItemDraw {
        std::string Pattern;
        std::int32_t Points = 0;
        std::vector<std::int64_t> Keys;  // in the order drawn
    };
    std::vector<TItemDraw> items;
    std::vector<std::string> patterns;  // each once, as they first come
    for (std::size_t i = 0; i < strategy->size(); ++i) {
        TStrategyLine line;
        try {
            line = ParseStrategyLine((*strategy)[i]);
        } catch (const ParseError& e) {
            throw ParseError(LineLabel("strategy line", i) + ": " + e.what());
        }
        for (const TStrategyItem& item : line.Items) {
            if (item.Points <= 0) continue;
            items.push_back({Trim(item.Param1), item.Points, {}});
            if (std::find(patterns.begin(), patterns.end(), items.back().Pattern) == patterns.end())
                patterns.push_back(items.back().Pattern);
        }
    }

    db::Connection& bank = m.sysconn;
    const bool bytewise = bank.Engine().BytewiseTextOrder();
    for (const std::string& pattern : patterns) {
        TMatches matches;
        matches.Ranges = MatchRanges(pattern, bytewise);
        for (const db::IndexRange& range : matches.Ranges) {
            matches.Counts.push_back(db::CountRows(bank, range));
            matches.Total += matches.Counts.back();
        }
        std::vector<std::pair<TItemDraw*, std::vector<std::int64_t>>> rowsOf;
        std::vector<std::int64_t> rows;  // those of every item drawing fewer than match
        bool all = false;
        for (TItemDraw& item : items) {
            if (item.Pattern != pattern) continue;
            if (item.Points >= matches.Total) {
                all = true;
                continue;
            }
            rowsOf.emplace_back(&item, ChooseRows(item.Points, matches.Total));
            rows.insert(rows.end(), rowsOf.back().second.begin(), rowsOf.back().second.end());
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        const auto keyOf = KeysOfRows(bank, matches, rows);
        for (auto& [item, drawn] : rowsOf)
            for (const std::int64_t r : drawn) item->Keys.push_back(keyOf.at(r));
        if (!all || matches.Total == 0) continue;
        // As many as match or more: each match once, in the bank's order.
        std::vector<std::int64_t> keys;
        for (const db::IndexRange& range : matches.Ranges)
            for (const std::int64_t k : db::RowKeys(bank, range)) keys.push_back(k);
        std::sort(keys.begin(), keys.end());
        for (TItemDraw& item : items)
            if (item.Pattern == pattern && item.Points >= matches.Total) item.Keys = keys;
    }

    db::Query row(bank, "select * from 试题 where " + bank.Engine().RowKey() + " = :v_key");
    row.SetPersistentFields(fields::BankQuestion);
    // The whole paper or none of it.
    db::Transaction tx(m.ksconn);
    for (const TItemDraw& item : items)
        for (const std::int64_t k : item.Keys) {
            row.Close();
            row.SetParam("v_key", db::Value(k));
            row.Open();
            if (row.IsEmpty()) throw SessionError("a drawn question left the bank during the draw");
            AppendQuestion(row, paper);
        }
    tx.Commit();
}

TStrategyLine ParseStrategyLine(const std::string& line) {
    FieldReader r(line, "strategy line");
    TStrategyLine rec;
    rec.Lx = r.Int("Lx");
    rec.ObjStr = r.Text("ObjStr");
    rec.ItemCount = r.Int("ItemCount");
    if (rec.ItemCount < 0) throw ParseError("strategy line has a negative ItemCount: \"" + line + "\"");
    for (std::int32_t i = 0; i < rec.ItemCount; ++i) {
        TStrategyItem item;
        item.Lx = r.Int("item Lx");
        item.Param1 = r.Text("item Param1");
        item.Points = r.Int("item Points");
        rec.Items.push_back(std::move(item));
    }
    return rec;
}

void SetupWindowsTask(TExamData& m, const std::string& workFolder) {
    db::Query q(m.ksconn, "select * from 考生试题 where st_no like :v_stno");
    q.SetParam("v_stno", db::Value("D%"));
    q.Open();
    if (q.IsEmpty()) return;
    const TStrings lines = SplitLines(q.FieldByName("st_hj").AsString());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            ApplyEnvironmentInfo(workFolder, ParseEnvironmentInfo(lines[i]));
        } catch (const ParseError& e) {
            throw ParseError(LineLabel("environment line", i) + ": " + e.what());
        }
    }
}

TEnvironmentInfo ParseEnvironmentInfo(const std::string& line) {
    FieldReader r(line, "environment line");
    TEnvironmentInfo info;
    info.ID = r.Int("ID");
    info.Value1 = r.Text("Value1");
    info.Value2 = r.Text("Value2");
    return info;
}

namespace {
// Where the lines make something below the working folder (none: the line makes nothing).
std::optional<std::string> EnvironmentTarget(const TEnvironmentInfo& info) {
    if (info.ID == 1 || info.ID == 2) return info.Value1;
    return std::nullopt;
}
std::optional<std::string> InstructionTarget(const TInstruction& fields) {
    auto field = [&](std::size_t n) { return n <= fields.size() ? fields[n - 1] : std::string(); };
    if (field(1) == "md") return field(3);
    if (field(1) == "file") return field(5);
    return std::nullopt;
}
}  // namespace

void CheckEnvironmentLine(const std::string& line) {
    if (const auto target = EnvironmentTarget(ParseEnvironmentInfo(line)))
        Below("environment line", [&] { return shell::StoredParts(*target); });
}

void CheckInstructionLine(const std::string& line) {
    if (const auto target = InstructionTarget(SplitInstruction(line)))
        Below("instruction line", [&] { return shell::StoredParts(*target); });
}

void ApplyEnvironmentInfo(const std::string& workFolder, const TEnvironmentInfo& info) {
    const std::optional<std::string> stored = EnvironmentTarget(info);
    if (!stored) return;
    Below("environment line", [&] {
        if (info.ID == 1)
            shell::MakeFolderBelow(workFolder, *stored);  // a failure is no error
        else
            shell::WriteBelow(workFolder, *stored, "abc");
    });
}

void PrepareOfficeTask(TExamData& m, const std::string& pattern) {
    db::Query& q = m.FilterQuery;
    q.Close();
    q.SetParam("v_stno", db::Value(pattern));
    q.Open();
    const TStrings lines = SplitLines(q.IsEmpty() ? std::string() : q.FieldByName("st_hj").AsString());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            RunInstruction(m, SplitInstruction(lines[i]));
        } catch (const ParseError& e) {
            throw ParseError(LineLabel("instruction line", i) + " of " + pattern + ": " + e.what());
        }
    }
}

TInstruction SplitInstruction(const std::string& line) {
    TInstruction fields(5);
    std::size_t pos = 0;
    std::size_t count = 0;
    while (pos < line.size()) {
        if (count == fields.size())
            throw ParseError("instruction line has more than five fields: \"" + line + "\"");
        const std::size_t comma = line.find(',', pos);
        if (comma == std::string::npos)
            throw ParseError("instruction line has no comma after its last field: \"" + line + "\"");
        fields[count++] = line.substr(pos, comma - pos);
        pos = comma + 1;
    }
    return fields;
}

void RunInstruction(TExamData& m, const TInstruction& fields) {
    auto field = [&](std::size_t n) { return n <= fields.size() ? fields[n - 1] : std::string(); };
    const std::string command = field(1);
    const std::optional<std::string> stored = InstructionTarget(fields);
    if (!stored) return;
    if (command == "md") {
        Below("instruction line",
              [&] { return shell::MakeFolderBelow(WorkFolder(m), *stored); });  // a failure is no error
    } else {
        Below("instruction line", [&] { return shell::StoredParts(*stored); });
        // The number as a number ("02" and " 2" are record 2); a record that is not there would leave the
        // task without its document, so the session is not built.
        const std::string number = Trim(field(2));
        std::int32_t guid = 0;
        try {
            guid = StrToIntStrict(number);
        } catch (const ConversionError&) {
            throw ParseError("instruction line: the record number \"" + field(2) +
                             "\" is not a decimal integer");
        }
        const auto document = AttachedFile(m, guid);
        if (!document)
            throw SessionError("附加文件 has no record " + std::to_string(guid) + " for " + field(5));
        Below("instruction line", [&] { shell::WriteBelow(WorkFolder(m), *stored, *document); });
    }
}

}  // namespace quarnel
