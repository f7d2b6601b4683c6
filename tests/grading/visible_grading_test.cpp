// Grading on the spot in an office with windows (under a private Xvfb), for each office grader: the
// document stays open and visible; grading with a progress window leaves nothing running that the
// grader started.
#include "grading/ExcelGrader.h"
#include "grading/PowerPointGrader.h"
#include "grading/WordGrader.h"

#include "ImpressTestSupport.h"
#include "OfficeTestSupport.h"
#include "WriterTestSupport.h"

#include <functional>

using namespace quarnel;
using namespace quarnel::office::test;

namespace {

// Runs during static initialisation, so the environment is registered before the tests run;
// GoogleTest takes ownership of it, and the constant exists only to make the call.
const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TDisplayEnvironment);

struct TVisibleCase {
    const char* Name;
    lo::DocKind Kind;
    const char* File;
    std::function<void(const std::string&)> Make;  // writes the task file
    // The last argument is 0 for grading on the spot and 1 for the run with a progress window.
    void (*Grade)(TStrings&, const std::string&, std::int32_t);
    const char* Line;
    // Line with the examined value and the verdict filled in: "12,,3,t,5,,0," becomes
    // "12,,3,t,5,3,-1,".
    const char* Graded;
};

const TVisibleCase kCases[] = {
    {"Workbook", lo::DocKind::Spreadsheet, "Excelst.xls",
     [](const std::string& path) {
         auto doc = NewWorkbook();
         SetText(doc, "A1", "可见");
         SaveXlsAndClose(doc, path);
     },
     &TExcelGrader::ExcelGrade, "10~A1~可见~t~5~~0~", "10~A1~可见~t~5~可见~-1~"},
    {"Document", lo::DocKind::Text, "wordst.doc",
     [](const std::string& path) {
         auto doc = NewTextDocument();
         // One occurrence, which check 201 reports as 0, one less than it found.
         AddParagraph(doc, "可见的文档");
         SaveDocAndClose(doc, path);
     },
     &TWordGrader::WordGrade, "201,可见,0,t,5,,0,", "201,可见,0,t,5,0,-1,"},
    {"Presentation", lo::DocKind::Presentation, "powerpointst.ppt",
     [](const std::string& path) { SavePptAndClose(NewPresentation(3), path); }, &TPowerPointGrader::PptGrade,
     "12,,3,t,5,,0,", "12,,3,t,5,3,-1,"},
};

class Visible : public ::testing::TestWithParam<TVisibleCase> {
  protected:
    // The display serves all three cases; a failed start is only remembered here and reported by
    // each test's first assertion.
    static void SetUpTestSuite() { Display = StartXvfb(); }
    static bool Display;
};
bool Visible::Display = false;

TEST_P(Visible, OnTheSpotLeavesItOpenAndVisibleAndAProgressRunQuits) {
    const TVisibleCase& c = GetParam();
    ASSERT_TRUE(Display) << "no X display could be started for the office's windows";
    UseOffice(false);
    const std::string path = TempDir() + "/" + c.File;
    c.Make(path);
    // Make has used an office too; unless that one ends here, StartedHere below would say nothing
    // about the grader.
    lo::EndStartedOffice();  // the grader starts the office itself

    TStrings lines{c.Line};
    c.Grade(lines, path, 0);
    EXPECT_EQ(lines[0], c.Graded);
    ASSERT_TRUE(lo::StartedHere());
    EXPECT_EQ(OpenCount(c.Kind), 1);
    EXPECT_TRUE(FrameVisible(c.Kind, path));

    // A fresh ungraded line, so the second verdict can't be left over from the first run.
    TStrings again{c.Line};
    c.Grade(again, path, 1);
    EXPECT_EQ(again[0], c.Graded);
    EXPECT_FALSE(lo::StartedHere());
}

// Gives readable test names such as EachGrader/Visible.…/Workbook; GoogleTest needs them unique
// and without spaces.
std::string CaseName(const ::testing::TestParamInfo<TVisibleCase>& c) { return c.param.Name; }

INSTANTIATE_TEST_SUITE_P(EachGrader, Visible, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
