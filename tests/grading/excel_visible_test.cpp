// Grading on the spot in an office with windows (under a private Xvfb): the workbook stays open and
// visible; grading with a progress window leaves nothing running.
#include "grading/uExcelGrade.h"

#include "OfficeTestSupport.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

namespace {

const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TDisplayEnvironment);

TEST(ExcelVisible, OnTheSpotLeavesTheWorkbookOpenAndVisibleAndAProgressRunQuits) {
    ASSERT_TRUE(StartXvfb()) << "no X display could be started for the office's windows";
    UseOffice(false);
    const std::string path = TempDir() + "/Excelst.xls";
    {
        auto doc = NewWorkbook();
        SetText(doc, "A1", "可见");
        SaveXlsAndClose(doc, path);
    }
    lo::EndStartedOffice();  // the grader starts the office itself

    TStrings lines{"10~A1~可见~t~5~~0~"};
    TExcelGrade::ExcelGrade(lines, path, 0);
    EXPECT_EQ(lines[0], "10~A1~可见~t~5~可见~-1~");
    ASSERT_TRUE(lo::StartedHere());
    EXPECT_EQ(OpenCount(lo::DocKind::Spreadsheet), 1);
    EXPECT_TRUE(FrameVisible(lo::DocKind::Spreadsheet, path));

    TStrings again{"10~A1~可见~t~5~~0~"};
    TExcelGrade::ExcelGrade(again, path, 1);
    EXPECT_EQ(again[0], "10~A1~可见~t~5~可见~-1~");
    EXPECT_FALSE(lo::StartedHere());
}

}  // namespace
