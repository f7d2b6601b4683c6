#include "checkref/CheckPage.h"

#include "common/GradeLines.h"

#include <set>
#include <sstream>

namespace quarnel {

namespace {

// A table cell: a bar would end it.
std::string Cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string Code(const std::string& text) { return text.empty() ? std::string("(empty)") : "`" + text + "`"; }

std::string Ids(std::int32_t first, std::int32_t last) {
    return first == last ? std::to_string(first) : std::to_string(first) + "–" + std::to_string(last);
}

std::string Separator(char c) { return std::string("`") + c + "`"; }

void WriteIntroduction(std::ostream& out, const std::vector<TGraderDoc>& graders) {
    out << "# Grade checks\n\n"
           "<!-- Written by quarnel-checkref from the graders' check tables; do not edit it by hand. After "
           "a\n"
           "     change to a grader, run `"
        << kRefreshCommand
        << "`. -->\n\n"
           "Every check ID of the four graders, for whoever writes a question pack: what the check reads, "
           "how "
           "its value is written, and an example grade line. The object model's names (Range, Font, Shapes, "
           "...) are the members that the grader reads through the office; the office answers them from the "
           "candidate's document.\n\n";

    out << "## The grade line\n\n"
           "The key of an operation question is a list of grade lines, one grade point a line. A grade line "
           "holds seven fields, each one followed by the section's separator, the last one too:\n\n"
           "| Field | Meaning |\n|---|---|\n"
           "| `ID` | the check: what the grader reads (the tables below) |\n"
           "| `ObjStr` | the check's object: a path, a text to locate, a range, a table, slide or shape "
           "number |\n"
           "| `StandardValue` | the key's value, written exactly as the check writes what it reads |\n"
           "| `EQText` | the description of the grade point that the candidate sees |\n"
           "| `Points` | what the point is worth, in tenths of a mark (15 is 1.5 marks) |\n"
           "| `ExamineValue` | the value read from the candidate's work (empty in a key) |\n"
           "| `IsRight` | the verdict: "
        << kRight << " right, every other value not right |\n\n";

    TGradeInfo sample;
    sample.ID = 11;
    sample.ObjStr = "计算机的发展";
    sample.StandardValue = "黑体";
    sample.EQText = "标题字体为黑体";
    sample.Points = 10;
    out << "For example `" << FormatGradeInfo(sample) << "`: check 11 (the font name of the located text) on "
        << "the title, key value 黑体, one mark. ID, Points and IsRight are decimal integers (a minus sign "
           "when "
           "negative, no plus sign, no blanks). A text field stands as it is, blanks included: there is no "
           "quoting and no "
           "escape, so a field never holds the line's separator or a line break. Nothing stands after the "
           "last separator; a line with fewer separators is refused.\n\n"
           "| Grader | Section's kind in `grade`, `make-key`, `check-key` | Separator | Graded |\n"
           "|---|---|---|---|\n";
    for (const TGraderDoc& g : graders)
        out << "| " << g.Name << " | `" << g.Kind << "` | " << Separator(g.Separator) << " | " << g.Target
            << " |\n";

    out << "\nIn a question pack (`quarnel-admin import-questions`) a line may stand whole, or as fields: "
           "`{id: 11, object: 计算机的发展, value: 黑体, text: 标题字体为黑体, points: 10}`. Without a "
           "`value`, the task's model answer (`model:`) gives it.\n\n";

    out << "## How a verdict is reached\n\n"
           "A grader reads each line's check in one of two modes. In key mode (`make-key`, a pack's model "
           "answer) the value read becomes `StandardValue` and the verdict is left alone. In examine mode "
           "(the grading at hand-in, `finish`, `grade`) the value read becomes `ExamineValue`, and `IsRight` "
           "is "
        << kRight
        << " when `ExamineValue` equals `StandardValue` exactly: letter case, blanks and all, with no "
           "tolerance for numbers (12 and 12.000 differ). A section's marks are the `Points` of its lines "
           "that are right, divided by 10.\n\n"
           "| Grader | `IsRight` when not right | Which modes judge |\n|---|---|---|\n";
    for (const TGraderDoc& g : graders)
        out << "| " << g.Name << " | " << g.Verdict.Wrong << " | "
            << (g.Verdict.EveryModeJudges ? "every mode but key mode" : "examine mode only") << " |\n";
    out << "\nA check whose object is not there gives a fixed text (named with each group below) and is "
           "judged like any other value. A check that fails (a number that is no number, a call the office "
           "refuses) leaves its line as it came, value and verdict; an ID outside every group reads nothing, "
           "and its verdict compares the line's own two values.\n\n";

    out << "## Value forms\n\n| Form | How the value is written | Example |\n|---|---|---|\n";
    for (const TFormDoc& f : FormLegend())
        out << "| " << f.Name << " | " << Cell(std::string(f.Meaning)) << " | "
            << Code(std::string(f.Example)) << " |\n";
    out << "\n";
}

void WriteGrader(std::ostream& out, const TGraderDoc& g) {
    out << "## " << g.Name << " (`" << g.Kind << "`)\n\n"
        << "Grades " << g.Target << "; separator " << Separator(g.Separator) << ". " << g.About << "\n\n";
    for (const TCheckGroupDoc& group : g.Groups) {
        out << "### " << Ids(group.First, group.Last) << ": " << group.Name << "\n\n"
            << "Object: " << group.Object << ".";
        if (group.Missing)
            out << " A missing object gives "
                << (group.Missing->empty() ? "the empty text" : Code(*group.Missing)) << ".";
        if (!group.Note.empty()) out << " " << group.Note;
        out << "\n\n| ID | Reads | Form | Example grade line |\n|---|---|---|---|\n";
        std::vector<TCheckDoc> checks = group.Checks;
        std::stable_sort(checks.begin(), checks.end(),
                         [](const TCheckDoc& a, const TCheckDoc& b) { return a.First < b.First; });
        for (const TCheckDoc& c : checks)
            out << "| " << Ids(c.First, c.Last) << " | " << Cell(c.Reads) << " | " << c.Form << " | `"
                << Cell(FormatGradeInfo(ExampleLine(group, c), g.Separator)) << "` |\n";
        out << "\n";
    }
}

}  // namespace

std::string CheckPage(const std::vector<TGraderDoc>& graders) {
    std::ostringstream out;
    WriteIntroduction(out, graders);
    for (const TGraderDoc& g : graders) WriteGrader(out, g);
    std::string page = out.str();
    while (page.ends_with("\n\n")) page.pop_back();
    return page;
}

}  // namespace quarnel
