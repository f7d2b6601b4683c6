// The seven exam sections in one table: what every writer, grader caller and total reads about a
// section. Prefixes, record columns, separators and the entry point by kind are views of it.
#pragma once

#include "common/Lines.h"
#include "platform/text/Codepage.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarnel {

// Section kinds, the numbers stored by every writer.
namespace section {
enum Kind : int {
    SingleChoice = 0,
    MultipleChoice = 1,
    Typing = 2,
    Windows = 3,
    Word = 4,
    Excel = 5,
    PowerPoint = 6
};
inline constexpr int kCount = 7;
}  // namespace section

// How a section's score lines count in the total.
enum class MarksRule {
    CountRight,       // 1 for every right line (single choice)
    CountRightTwice,  // 2 for every right line (multiple choice)
    SumPoints,        // the right lines' Points, whole marks (typing)
    SumTenths,        // the right lines' Points, tenths of a mark (operation tasks)
};

// What a grader needs beyond its lines and target.
struct TGradeContext {
    text::Codepage Codepage = text::Codepage();  // text files without a byte-order mark (file-system grader)
    int Mode = 1;  // the graders' aMode, set by GradeSection: 1 examines, -1 takes the key
};

// Grades a section's key lines in place on a target: the working folder, or the document's full name.
using TSectionGrader = void (*)(TStrings& lines, const std::string& target, std::int32_t pbHandle,
                                const TGradeContext& context);

struct TSection {
    int Kind;
    const char* Name;         // "windows", "excel", ... as the tool names it
    const char* Prefix;       // first letter of the section's question numbers
    const char* Column;       // column of 考生信息 holding the score lines
    char Separator;           // of its grade and score lines
    const char* InitialText;  // stored when a session starts
    MarksRule Marks;
    // Operation sections: the grader, what it is called in messages, and the document below the
    // working folder (empty: the folder itself).
    TSectionGrader Grader;
    const char* GraderName;
    const char* Document;
    // Objective sections: the final grading's progress text and step per question (graders report
    // their own).
    const char* ProgressText;
    std::int32_t ProgressStep;

    bool IsOperation() const { return GraderName[0] != '\0'; }
    bool NeedsOffice() const { return Document[0] != '\0'; }
};

// All seven, in kind order.
std::span<const TSection> Sections();
// The section of a kind; another kind raises std::out_of_range.
const TSection& SectionOf(int kind);
// The section of a tool name ("excel"), or null.
const TSection* FindSection(const std::string& name);

// Question-number prefix of a section kind; empty outside 0..6.
std::string SectionPrefix(int kind);
// Column of 考生信息 for a section kind; empty outside 0..6.
std::string SectionColumn(int kind);
// The seven section columns in kind order.
std::vector<std::string> SectionColumns();
// The separator of a kind's lines.
char SectionSeparator(int kind);

// What an operation section grades: the working folder, or the document in it.
std::string SectionTarget(int kind, const std::string& workFolder);
// The entry point by kind that every caller uses: grades the lines in place with the section's grader
// (pbHandle > 0: a progress window, and the office is ended afterwards). aMode 1 examines; -1 takes the
// key, storing what the target gives in StandardValue (a model answer makes the key). A kind without a
// grader raises std::invalid_argument; the grader's own errors pass.
void GradeSection(int kind, TStrings& lines, const std::string& target, std::int32_t pbHandle,
                  const TGradeContext& context = {}, int aMode = 1);

}  // namespace quarnel
