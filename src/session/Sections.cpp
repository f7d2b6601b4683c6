/*
 * Holds the section table and answers lookups by kind or by name from it. Access by kind goes
 * through one bounds check, after which a caller either raises or falls back to an empty string.
 * Grading starts from the row: its function pointer leads to a small adapter that gives the
 * file-system and office graders one common signature. The table is constant and there is no other
 * state here, so the lookups need no set-up or order of calls.
 */
#include "session/Sections.h"

#include "common/GradeLines.h"
#include "grading/ExcelGrader.h"
#include "grading/FileSystemGrader.h"
#include "grading/PowerPointGrader.h"
#include "grading/WordGrader.h"

#include <array>
#include <stdexcept>

namespace quarnel {

namespace {

void GradeWindows(TStrings& lines, const std::string& target, std::int32_t pbHandle, const TGradeContext& c) {
    TFileSystemGrader::WinGrade(lines, target, c.Mode, pbHandle, c.Codepage);
}

// The office adapters pass on the mode but not the codepage, which the file-system grader alone
// receives. The lambda lets RunGrading create a grader itself when it needs one.
void GradeExcel(TStrings& lines, const std::string& target, std::int32_t pbHandle, const TGradeContext& c) {
    RunGrading(
        TExcelGrader::Run(), [] { return std::make_unique<TExcelGrader>(); }, lines, target, pbHandle,
        c.Mode);
}

void GradeWord(TStrings& lines, const std::string& target, std::int32_t pbHandle, const TGradeContext& c) {
    RunGrading(
        TWordGrader::Run(), [] { return std::make_unique<TWordGrader>(); }, lines, target, pbHandle, c.Mode);
}

void GradePowerPoint(TStrings& lines, const std::string& target, std::int32_t pbHandle,
                     const TGradeContext& c) {
    RunGrading(
        TPowerPointGrader::Run(), [] { return std::make_unique<TPowerPointGrader>(); }, lines, target,
        pbHandle, c.Mode);
}

// IsOperation tests for this empty name, so a row that has it must be the one with a null Grader:
// GradeSection then refuses it before the pointer is called.
constexpr const char* kNotGraded = "";

// A new grader is its row's Grader.
constinit const std::array<TSection, section::kCount> kSections{{
    {section::SingleChoice, "single", "A", "xz1_fs", kDefaultSeparator, "NULL", MarksRule::CountRight,
     nullptr, kNotGraded, "", "正在对　单项选择题　评分！", 1},
    {section::MultipleChoice, "multiple", "X", "pd_fs", kDefaultSeparator, "NULL", MarksRule::CountRightTwice,
     nullptr, kNotGraded, "", "正在对　　多项选择题　　评分！", 2},
    {section::Typing, "typing", "C", "dz_fs", kDefaultSeparator, "C0,1,type,0,,-1,", MarksRule::SumPoints,
     nullptr, kNotGraded, "", "", 0},
    {section::Windows, "windows", "D", "win_fs", kDefaultSeparator, "NULL", MarksRule::SumTenths,
     &GradeWindows, "file-system", "", "", 0},
    {section::Word, "word", "E", "word_fs", kDefaultSeparator, "NULL", MarksRule::SumTenths, &GradeWord,
     "word processor", "wordst.doc", "", 0},
    {section::Excel, "excel", "F", "excel_fs", kExcelSeparator, "NULL", MarksRule::SumTenths, &GradeExcel,
     "spreadsheet", "Excelst.xls", "", 0},
    {section::PowerPoint, "powerpoint", "G", "ppt_fs", kDefaultSeparator, "NULL", MarksRule::SumTenths,
     &GradePowerPoint, "presentation", "powerpointst.ppt", "", 0},
}};

// The kind is used directly as the index, so row n of the table must hold kind n. Kinds -1 and 7
// give null; the check has to precede the cast, which would turn -1 into a huge index.
const TSection* KindOrNull(int kind) {
    if (kind < 0 || kind >= section::kCount) return nullptr;
    return &kSections[static_cast<std::size_t>(kind)];
}

}  // namespace

std::span<const TSection> Sections() { return kSections; }

const TSection& SectionOf(int kind) {
    const TSection* s = KindOrNull(kind);
    if (!s) throw std::out_of_range("no section of kind " + std::to_string(kind));
    return *s;
}

// The match is exact and case-sensitive: "excel" finds row 5, "Excel" gives null. The pointer
// refers to the static table, so it stays valid and is not the caller's to free.
const TSection* FindSection(const std::string& name) {
    for (const TSection& s : kSections)
        if (name == s.Name) return &s;
    return nullptr;
}

std::string SectionPrefix(int kind) {
    const TSection* s = KindOrNull(kind);
    return s ? s->Prefix : "";
}

std::string SectionColumn(int kind) {
    const TSection* s = KindOrNull(kind);
    return s ? s->Column : "";
}

std::vector<std::string> SectionColumns() {
    std::vector<std::string> out;
    for (const TSection& s : kSections) out.emplace_back(s.Column);
    return out;
}

// Unlike the prefix and column, an unknown kind raises here, through SectionOf.
char SectionSeparator(int kind) { return SectionOf(kind).Separator; }

std::string SectionTarget(int kind, const std::string& workFolder) {
    const TSection& s = SectionOf(kind);
    // With folder "/w/7", kind 5 gives "/w/7/Excelst.xls" and kind 3 gives "/w/7". The objective
    // kinds have no document either and also give the folder.
    return s.NeedsOffice() ? workFolder + "/" + s.Document : workFolder;
}

void GradeSection(int kind, TStrings& lines, const std::string& target, std::int32_t pbHandle,
                  const TGradeContext& context, int aMode) {
    const TSection& s = SectionOf(kind);
    if (!s.IsOperation())
        throw std::invalid_argument(std::string("the ") + s.Name + " section has no grader");
    // The caller's context is const, so the mode is set in a copy. aMode overrides whatever Mode
    // the context carried: a context with -1 still examines when aMode is left at 1.
    TGradeContext c = context;
    c.Mode = aMode;
    s.Grader(lines, target, pbHandle, c);
}

}  // namespace quarnel
