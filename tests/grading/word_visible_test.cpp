// Grading on the spot in an office with windows (under a private Xvfb): the document stays open and
// visible; grading with a progress window leaves nothing running.
#include "grading/uWordGrade.h"

#include "WriterTestSupport.h"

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

TEST(WordVisible, OnTheSpotLeavesTheDocumentOpenAndVisibleAndAProgressRunQuits) {
    ASSERT_TRUE(StartXvfb()) << "no X display could be started for the office's windows";
    UseOffice(false);
    const std::string path = TempDir() + "/wordst.doc";
    {
        auto doc = NewTextDocument();
        AddParagraph(doc, "可见的文档");
        SaveDocAndClose(doc, path);
    }
    lo::EndStartedOffice();  // the grader starts the office itself

    TStrings lines{"201,可见,0,t,5,,0,"};
    TWordGrade::WordGrade(lines, path, 0);
    EXPECT_EQ(lines[0], "201,可见,0,t,5,0,-1,");
    ASSERT_TRUE(lo::StartedHere());
    EXPECT_EQ(OpenCount(lo::DocKind::Text), 1);
    EXPECT_TRUE(FrameVisible(lo::DocKind::Text, path));

    TStrings again{"201,可见,0,t,5,,0,"};
    TWordGrade::WordGrade(again, path, 1);
    EXPECT_EQ(again[0], "201,可见,0,t,5,0,-1,");
    EXPECT_FALSE(lo::StartedHere());
}

}  // namespace
