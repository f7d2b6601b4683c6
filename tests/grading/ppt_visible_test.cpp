// Grading on the spot in an office with windows (under a private Xvfb): the presentation stays open and
// visible; grading with a progress window leaves nothing running that the grader started.
#include "grading/uPptGrade.h"

#include "impress_support.h"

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

TEST(PptVisible, OnTheSpotLeavesThePresentationOpenAndVisibleAndAProgressRunQuits) {
    ASSERT_TRUE(StartXvfb()) << "no X display could be started for the office's windows";
    UseOffice(false);
    const std::string path = TempDir() + "/powerpointst.ppt";
    {
        auto doc = NewPresentation(3);
        SavePptAndClose(doc, path);
    }
    lo::EndStartedOffice();  // the grader starts the office itself

    TStrings lines{"12,,3,t,5,,0,"};
    TPptGrade::PptGrade(lines, path, 0);
    EXPECT_EQ(lines[0], "12,,3,t,5,3,-1,");
    ASSERT_TRUE(lo::StartedHere());
    EXPECT_EQ(OpenCount(lo::DocKind::Presentation), 1);
    EXPECT_TRUE(FrameVisible(lo::DocKind::Presentation, path));

    TStrings again{"12,,3,t,5,,0,"};
    TPptGrade::PptGrade(again, path, 1);
    EXPECT_EQ(again[0], "12,,3,t,5,3,-1,");
    EXPECT_FALSE(lo::StartedHere());
}

}  // namespace
