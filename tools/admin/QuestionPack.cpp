/*
 * Turns a YAML question pack into PackQuestion records and writes such records to the bank's 试题
 * table. ReadQuestionPack parses the text and hands each entry to ReadQuestion, which checks the
 * fields by the question's kind and fills the column values; AnswerForm and GradeLineOf bring
 * answers and grade lines to their stored form. A bad field does not stop the reading: it goes
 * into one shared Faults, and ReadQuestionPack throws at the end if that holds anything.
 * RefuseStoredNumbers only looks numbers up, while StoreQuestions looks again and writes, so it
 * expects records that ReadQuestionPack let through.
 */
#include "admin/QuestionPack.h"

#include "admin/AdminOps.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "platform/text/Utf.h"
#include "session/SessionBuild.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace quarnel::admin {

namespace {

// The fields known for a question of whatever kind. Whether a field fits the kind is decided later
// by forbid in ReadQuestion; a name outside this set is a fault, so a misspelt optional field such
// as a comment is not silently lost.
const std::set<std::string> kQuestionKeys = {"number",  "text",        "options",      "answer", "note",
                                             "comment", "environment", "instructions", "grade",  "model"};
const std::set<std::string> kGradeKeys = {"id", "object", "value", "text", "points"};

// Collects messages in the order found. YAML marks count lines from 0, so the overload for a node
// adds 1, while the overload for an int takes a line that already counts from 1, such as
// PackQuestion::Line.
struct Faults {
    std::string Source;
    std::vector<std::string> List;
    void Add(const YAML::Node& at, const std::string& what) { Add(at.Mark().line + 1, what); }
    void Add(int line, const std::string& what) {
        List.push_back(Source + ", line " + std::to_string(line) + ": " + what);
    }
};

int LineOf(const YAML::Node& n) { return n.Mark().line + 1; }

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// A scalar as text; anything else is a fault.
bool Scalar(const YAML::Node& n, const std::string& what, std::string& out, Faults& f) {
    if (!n.IsScalar()) {
        f.Add(n, what + " must be a single value");
        return false;
    }
    out = n.Scalar();
    return true;
}

// Gives the entries that passed. A bad entry is reported and left out, so the result can be
// shorter than the list in the pack, but then the whole pack is refused.
std::vector<std::string> ScalarList(const YAML::Node& n, const std::string& what, Faults& f) {
    std::vector<std::string> out;
    if (!n.IsSequence()) {
        f.Add(n, what + " must be a list");
        return out;
    }
    for (const auto& item : n) {
        std::string v;
        if (!Scalar(item, what + " entry", v, f)) continue;
        // The entries are later joined with JoinLines into one column, one entry to a line; a
        // break inside an entry would read back as two entries.
        if (HasLineBreak(v)) {
            f.Add(item, what + " entry holds a line break");
            continue;
        }
        out.push_back(v);
    }
    return out;
}

// Measures with Utf8Length and not with v.size(), so that a Chinese character does not count as
// its three bytes. A value of exactly width characters passes.
void Width(const YAML::Node& at, const std::string& what, const std::string& v, std::size_t width,
           Faults& f) {
    if (text::Utf8Length(v) > width)
        f.Add(at, what + " is longer than " + std::to_string(width) + " characters");
}

// The objective answer form: digits 1 to 4 in ascending order; letters A to D are taken for them.
std::string AnswerForm(const YAML::Node& at, const std::string& given, char kind, Faults& f) {
    std::string digits;
    // The test for empty is needed because all_of is true for an empty range. Both cases of a
    // letter count, and a mix such as A2 is not letters: it goes on as it stands and fails the
    // digit test below.
    const bool letters = !given.empty() && std::all_of(given.begin(), given.end(), [](char c) {
        return std::toupper(static_cast<unsigned char>(c)) >= 'A' &&
               std::toupper(static_cast<unsigned char>(c)) <= 'D';
    });
    if (letters) {
        // Letters may come in any order: "ca" becomes "31" and is sorted to "13". Digits are not
        // sorted, so "31" given as digits is refused.
        for (char c : given)
            digits.push_back(static_cast<char>('1' + (std::toupper(static_cast<unsigned char>(c)) - 'A')));
        std::sort(digits.begin(), digits.end());
    } else {
        digits = given;
    }
    // adjacent_find with greater_equal looks for a neighbour that does not rise, which catches
    // both wrong order and repeats: "13" passes, "31" and "11" do not, and neither does "AA",
    // which has become "11".
    const bool form = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '1' && c <= '4';
    }) && std::adjacent_find(digits.begin(), digits.end(), std::greater_equal<>()) == digits.end();
    if (!form) {
        f.Add(at, "answer " + given +
                      " is not in the answer form (options A to D, or digits 1 to 4 in ascending order)");
        return {};
    }
    // The digits are still returned after this fault, so that the caller can also report an option
    // that the answer names but the pack leaves empty.
    if (kind == 'A' && digits.size() != 1) f.Add(at, "a single-choice answer is one option: " + given);
    return digits;
}

// Takes a grade line as ready text or as a map of fields and gives the text form with sep. After a
// fault it gives an empty string; the caller still adds that to its list, which is harmless
// because a recorded fault refuses the pack.
std::string GradeLineOf(const YAML::Node& n, char sep, Faults& f) {
    const std::string sepName = std::string("\"") + sep + "\"";
    if (n.IsScalar()) {
        const std::string line = n.Scalar();
        if (HasLineBreak(line)) {
            f.Add(n, "a grade line holds a line break");
            return {};
        }
        // Parsed only to see that it reads; the result is dropped and the author's text is stored
        // unchanged.
        try {
            ParseGradeInfo(line, sep);
        } catch (const std::exception& e) {
            f.Add(n, "grade line " + line + " does not read with the separator " + sepName + ": " + e.what());
            return {};
        }
        return line;
    }
    if (!n.IsMap()) {
        f.Add(n, "a grade line is a text or a map of id, object, value, text, points");
        return {};
    }
    for (const auto& kv : n)
        if (!kGradeKeys.count(kv.first.Scalar())) f.Add(kv.first, "unknown grade field " + kv.first.Scalar());
    // The lambdas below fill g field by field and clear ok at a fault without returning, so one
    // pass reports every bad field of the map.
    TGradeInfo g;
    bool ok = true;
    // An absent optional number leaves into as it was, so a line without points keeps the value
    // that TGradeInfo starts with.
    auto integer = [&](const char* key, std::int32_t& into, bool required) {
        const YAML::Node v = n[key];
        if (!v) {
            if (required) {
                f.Add(n, std::string("a grade line needs ") + key);
                ok = false;
            }
            return;
        }
        try {
            into = StrToIntStrict(v.IsScalar() ? v.Scalar() : std::string{});
        } catch (const std::exception&) {
            f.Add(v, std::string(key) + " must be a whole number");
            ok = false;
        }
    };
    auto textField = [&](const char* key, std::string& into) {
        const YAML::Node v = n[key];
        if (!v) return;
        if (!v.IsScalar()) {
            f.Add(v, std::string(key) + " must be a single value");
            ok = false;
            return;
        }
        into = v.Scalar();
        // The line form has no escape for its separator or a line break.
        if (into.find(sep) != std::string::npos || HasLineBreak(into)) {
            f.Add(v, std::string(key) + " holds the separator " + sepName + " or a line break");
            ok = false;
        }
    };
    integer("id", g.ID, true);
    integer("points", g.Points, false);
    textField("object", g.ObjStr);
    textField("value", g.StandardValue);
    textField("text", g.EQText);
    if (g.Points < 0) {
        f.Add(n["points"], "points must not be negative");
        ok = false;
    }
    return ok ? FormatGradeInfo(g, sep) : std::string{};
}

// Fills a record as far as the entry allows. It returns early when the entry is no map or its
// number is unusable, because the later checks depend on the kind letter; a half-filled record
// never leaves ReadQuestionPack, as the fault behind it makes that throw.
PackQuestion ReadQuestion(const YAML::Node& q, Faults& f) {
    PackQuestion p;
    p.Line = LineOf(q);
    if (!q.IsMap()) {
        f.Add(q, "a question is a map of number, text, ...");
        return p;
    }
    for (const auto& kv : q)
        if (!kQuestionKeys.count(kv.first.Scalar()))
            f.Add(kv.first, "unknown question field " + kv.first.Scalar());
    const YAML::Node number = q["number"];
    if (!number || !Scalar(number, "number", p.st_no, f)) {
        if (!number) f.Add(q, "a question needs a number");
        return p;
    }
    const std::string kinds = "AXCDEFG";
    const char kind = p.st_no.empty() ? '\0' : p.st_no[0];
    // The size test has to stand first: it keeps begin() + 1 from being formed on an empty number.
    // A00001 passes; A alone, B00001 and A-1 do not.
    if (p.st_no.size() < 2 || kinds.find(kind) == std::string::npos ||
        !std::all_of(p.st_no.begin() + 1, p.st_no.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
        f.Add(number,
              "number " + p.st_no + " is not a kind letter (A X C D E F G) followed by letters or digits");
        return p;
    }
    Width(number, "number " + p.st_no, p.st_no, 6, f);
    const bool objective = kind == 'A' || kind == 'X';
    const bool operation = kind >= 'D' && kind <= 'G';
    // Reports a field that is known but has no place in this kind of question. The lookup goes
    // through a const node, so asking for an absent key does not add it to the map.
    auto forbid = [&](const char* key, const char* why) {
        if (q[key]) f.Add(q[key], std::string(key) + " does not belong to " + why);
    };

    if (const YAML::Node t = q["text"])
        Scalar(t, "text", p.st_lr, f);
    else
        f.Add(q, "question " + p.st_no + " needs a text");
    if (const YAML::Node c = q["comment"]) Scalar(c, "comment", p.st_comment, f);

    if (objective) {
        forbid("environment", "an objective question");
        forbid("instructions", "an objective question");
        forbid("grade", "an objective question");
        forbid("model", "an objective question");
        std::vector<std::string> options;
        if (const YAML::Node o = q["options"])
            options = ScalarList(o, "options", f);
        else
            f.Add(q, "question " + p.st_no + " needs options");
        if (options.size() > 4) f.Add(q["options"], "at most 4 options");
        // Pads with empty options, so the indexing below always has four entries, and drops extra
        // ones, which the line above has reported.
        options.resize(4);
        for (std::size_t i = 0; i < 4; ++i)
            Width(q["options"], "option " + std::string(1, static_cast<char>('A' + i)), options[i], 120, f);
        p.st_item1 = options[0], p.st_item2 = options[1], p.st_item3 = options[2], p.st_item4 = options[3];
        std::string given;
        if (const YAML::Node a = q["answer"]; a && Scalar(a, "answer", given, f)) {
            p.st_da = AnswerForm(a, given, kind, f);
            // AnswerForm gives only digits 1 to 4 or nothing, so d - '1' stays within 0 to 3. With
            // three options given, the answer D becomes "4" and meets the padded empty fourth.
            for (char d : p.st_da)
                if (options[static_cast<std::size_t>(d - '1')].empty())
                    f.Add(a, std::string("the answer names option ") + static_cast<char>('A' + (d - '1')) +
                                 ", which is empty");
        } else if (!a) {
            f.Add(q, "question " + p.st_no + " needs an answer");
        }
        // An objective question keeps its note in st_da1, the column that holds the grade lines of
        // an operation task; the kind letter tells which of the two it is.
        if (const YAML::Node n = q["note"]) Scalar(n, "note", p.st_da1, f);
        return p;
    }
    forbid("options", "this kind of question");
    forbid("note", "this kind of question");
    // The typing question keeps its remaining time in st_da; it starts empty.
    forbid("answer", kind == 'C' ? "the typing question" : "an operation task");
    if (kind == 'C') {
        forbid("environment", "the typing question");
        forbid("instructions", "the typing question");
        forbid("grade", "the typing question");
        forbid("model", "the typing question");
        if (p.st_lr.empty()) f.Add(q, "the typing question needs the text to copy");
        return p;
    }
    if (!operation) return p;

    // The Excel kind has a separator of its own, and its grade lines must be checked and written
    // with it; the other operation kinds share the default one.
    const char sep = kind == 'F' ? kExcelSeparator : kDefaultSeparator;
    TStrings setup;
    if (kind == 'D') {
        forbid("instructions", "the file-system task (it has environment lines)");
        if (const YAML::Node e = q["environment"]) {
            setup = ScalarList(e, "environment", f);
            for (std::size_t i = 0; i < setup.size(); ++i) {
                try {
                    CheckEnvironmentLine(setup[i]);
                } catch (const std::exception& ex) {
                    f.Add(e[i], "environment line " + setup[i] + ": " + ex.what());
                }
            }
        }
    } else {
        forbid("environment", "an office task (it has instruction lines)");
        if (const YAML::Node in = q["instructions"]) {
            setup = ScalarList(in, "instructions", f);
            for (std::size_t i = 0; i < setup.size(); ++i) {
                try {
                    CheckInstructionLine(setup[i]);
                } catch (const std::exception& ex) {
                    f.Add(in[i], "instruction line " + setup[i] + ": " + ex.what());
                }
            }
        }
    }
    // Environment lines and instruction lines share the st_hj column. Without any, st_hj stays
    // empty and StoreQuestions writes null.
    p.st_hj = setup.empty() ? std::string{} : JoinLines(setup);

    TStrings grade;
    const YAML::Node g = q["grade"];
    if (!g || !g.IsSequence() || g.size() == 0) {
        f.Add(g ? g : q, "task " + p.st_no + " needs a list of grade lines");
    } else {
        // One entry goes into each list per line, also for a faulty line, so that GradeLineAt[i]
        // is the pack line of grade line i.
        for (const auto& line : g) {
            grade.push_back(GradeLineOf(line, sep, f));
            p.GradeLineAt.push_back(LineOf(line));
        }
    }
    p.st_da1 = JoinLines(grade);
    if (const YAML::Node m = q["model"]) {
        p.ModelLine = LineOf(m);
        // The path is only taken down here; whether the file or folder exists is not looked at
        // during reading.
        if (Scalar(m, "model", p.Model, f) && p.Model.empty()) f.Add(m, "model names no file or folder");
    }
    return p;
}

}  // namespace

std::vector<PackQuestion> ReadQuestionPack(const std::string& yamlText, const std::string& sourceName) {
    YAML::Node root;
    try {
        root = YAML::Load(yamlText);
    } catch (const YAML::DeepRecursion& e) {
        // The reader's own word for it is "bad file".
        throw AdminError(sourceName + ", line " + std::to_string(e.mark.line + 1) +
                         ": the pack nests deeper than " + std::to_string(e.depth() - 1) +
                         " levels; a question pack needs four");
    } catch (const YAML::Exception& e) {
        throw AdminError(sourceName + ", line " + std::to_string(e.mark.line + 1) + ": " + e.msg);
    }
    Faults f{sourceName, {}};
    YAML::Node list = root;
    // The pack may be a map with the list under questions, or the bare list itself.
    if (root.IsMap()) list = root["questions"];
    if (!list || !list.IsSequence() || list.size() == 0)
        throw AdminError(sourceName + ": the pack holds no list of questions");
    std::vector<PackQuestion> out;
    std::map<std::string, int> seen;
    for (const auto& q : list) {
        PackQuestion p = ReadQuestion(q, f);
        if (!p.st_no.empty()) {
            auto [it, fresh] = seen.emplace(p.st_no, p.Line);
            if (!fresh)
                f.Add(p.Line, "number " + p.st_no + " occurs twice (first at line " +
                                  std::to_string(it->second) + ")");
        }
        out.push_back(std::move(p));
    }
    if (!f.List.empty()) {
        std::string msg = "the question pack is refused, nothing was stored:";
        for (const auto& m : f.List) msg += "\n  " + m;
        throw AdminError(msg);
    }
    return out;
}

void RefuseStoredNumbers(db::Connection& bank, const std::vector<PackQuestion>& questions,
                         const std::string& sourceName) {
    std::string faults;
    std::size_t n = 0;
    // Goes through all questions before throwing, so one run names every clash. It changes nothing
    // in the bank.
    for (const PackQuestion& q : questions)
        if (!bank.Select("select st_no from 试题 where st_no = :v_stno", {{"v_stno", db::Value(q.st_no)}},
                         nullptr)
                 .empty()) {
            faults += "\n    " + sourceName + ", line " + std::to_string(q.Line) + ": number " + q.st_no +
                      " is in the bank already";
            ++n;
        }
    if (n)
        throw AdminError(
            std::to_string(n) + (n == 1 ? " question" : " questions") +
            " of the pack in the bank already, nothing stored (--replace puts the pack's in their "
            "place):" +
            faults);
}

std::vector<std::string> StoreQuestions(db::Connection& bank, const std::vector<PackQuestion>& questions,
                                        bool replace, const std::string& sourceName) {
    // Empty text is stored as null. The number is bound without this helper, since it is never
    // empty in a record that passed the checks.
    auto opt = [](const std::string& v) { return v.empty() ? db::Value() : db::Value(v); };
    std::vector<std::string> replaced;
    // Commit is reached only after the last insert. A throw on the way, from a clash or from the
    // database, leaves the function before it.
    db::Transaction tx(bank);
    for (const PackQuestion& q : questions) {
        // The lookup also sees rows inserted earlier in this loop. A number twice in the list
        // would therefore clash with itself, or with replace delete its own first row;
        // ReadQuestionPack rules that out.
        const auto existing = bank.Select("select st_no from 试题 where st_no = :v_stno",
                                          {{"v_stno", db::Value(q.st_no)}}, nullptr);
        if (!existing.empty()) {
            if (!replace)
                throw AdminError(sourceName + ", line " + std::to_string(q.Line) + ": number " + q.st_no +
                                 " is in the bank already (--replace puts the pack's question in its place)");
            // The old row is deleted and not updated, so no column of the stored question survives
            // into the new one.
            bank.Execute("delete from 试题 where st_no = :v_stno", {{"v_stno", db::Value(q.st_no)}});
            replaced.push_back(q.st_no);
        }
        bank.Execute(
            "insert into 试题 (st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_da, ksda, st_hj, "
            "st_da1, "
            "st_comment) values (:v_stno, :v_lr, :v_i1, :v_i2, :v_i3, :v_i4, :v_da, null, :v_hj, :v_da1, "
            ":v_comment)",
            {{"v_stno", db::Value(q.st_no)},
             {"v_lr", opt(q.st_lr)},
             {"v_i1", opt(q.st_item1)},
             {"v_i2", opt(q.st_item2)},
             {"v_i3", opt(q.st_item3)},
             {"v_i4", opt(q.st_item4)},
             {"v_da", opt(q.st_da)},
             {"v_hj", opt(q.st_hj)},
             {"v_da1", opt(q.st_da1)},
             {"v_comment", opt(q.st_comment)}});
    }
    tx.Commit();
    return replaced;
}

}  // namespace quarnel::admin
