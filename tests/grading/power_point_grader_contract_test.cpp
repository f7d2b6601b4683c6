// The presentation grader's contract on an in-memory object model: the quiet ending, the verdict for
// IDs outside every group, the progress steps, the presentation found by its exact path, and what the
// grader leaves running.
#include "grading/PowerPointGrader.h"

#include "common/Progress.h"
#include "platform/office/Automation.h"
#include "support/MemoryObject.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quarnel;
using namespace quarnel::office;

namespace {

// Keeps each move of the progress position with the text shown at that moment, so a test can
// compare the steps with the points of the lines.
struct TRecordingView : TProgressView {
    std::vector<std::pair<std::string, std::int32_t>>* Reports;
    std::string Info;
    std::int32_t FPos = 0;
    explicit TRecordingView(std::vector<std::pair<std::string, std::int32_t>>* r) : Reports(r) {}
    void SetInfo(const std::string& info) override { Info = info; }
    void SetMin(std::int32_t) override {}
    void SetMax(std::int32_t) override {}
    std::int32_t Min() const override { return 0; }
    std::int32_t Max() const override { return 1000; }
    std::int32_t Position() const override { return FPos; }
    // The comma operator works from left to right, so the step is computed before the old position
    // is overwritten.
    void SetPosition(std::int32_t v) override { Reports->emplace_back(Info, v - FPos), FPos = v; }
    void Show() override {}
    void ProcessMessages() override {}
};

// Counts log entries that match the whole text, such as "Call Quit" or "Set Visible".
std::int64_t Count(const MemoryRef& o, const std::string& entry) {
    return std::count(o->Log().begin(), o->Log().end(), entry);
}

// PowerPoint with the presentation /k/powerpointst.ppt: one slide with one text box in Arial.
class PptContractTest : public ::testing::Test {
  protected:
    // The model is built from the inside out, font first and application last, because each
    // property needs the object it refers to. The reference "1-1" leads to the one shape on the
    // one slide.
    void SetUp() override {
        App = TMemoryObject::Create("Application");
        Presentations = TMemoryObject::Create("Presentations");
        Pres = TMemoryObject::Create("Presentation");
        auto font = TMemoryObject::Create("Font");
        font->Prop("NameAscii", "Arial");
        auto range = TMemoryObject::Create("TextRange");
        range->Prop("Font", Variant(ObjectRef(font)));
        auto frame = TMemoryObject::Create("TextFrame");
        frame->Prop("TextRange", Variant(ObjectRef(range)));
        auto shape = TMemoryObject::Create("Shape");
        // -1 is how Office writes true.
        shape->Prop("HasTextFrame", -1).Prop("TextFrame", Variant(ObjectRef(frame)));
        auto shapes = TMemoryObject::Create("Shapes");
        shapes->Items({shape});
        auto slide = TMemoryObject::Create("Slide");
        slide->Prop("Shapes", Variant(ObjectRef(shapes)));
        auto slides = TMemoryObject::Create("Slides");
        slides->Items({slide});
        Pres->Prop("Path", "/k").Prop("Name", "powerpointst.ppt").Prop("Slides", Variant(ObjectRef(slides)));
        App->Prop("Visible", false).Prop("Presentations", Variant(ObjectRef(Presentations)));
        App->Prop("ActivePresentation", Variant(ObjectRef(Pres)));
        App->OnCall("Quit", [](const Args&) { return Variant(); });
        // The path is noted before it is refused, so Opened also lists failed attempts. A
        // successful open adds the presentation to the collection, as PowerPoint would.
        Presentations->OnCall("Open", [this](const Args& a) {
            Opened.push_back(a.at(0).AsText());
            if (a.at(0).AsText() != "/k/powerpointst.ppt") throw AutomationError("no such file");
            Presentations->Items({Pres});
            return Variant(ObjectRef(Pres));
        });
        // No presentation is open at first, so a test that wants one found without opening has to
        // add it itself.
        Presentations->Items({});
        // The grader gets the in-memory application in place of a real one, and the requested name
        // is kept. The lambda refers to this fixture, so TearDown must put the old factory back.
        OldFactory = SetAttachFactory([this](const std::string& id, bool) -> ObjectRef {
            Attached.push_back(id);
            return App;
        });
    }
    void TearDown() override { SetAttachFactory(OldFactory); }

    // The lines are taken by value, so the caller's key stays as it was and can be compared with
    // the result. Handle 0 is grading on the spot, which leaves PowerPoint running.
    TStrings Run(TStrings lines, const std::string& file = "/k/powerpointst.ppt", std::int32_t handle = 0) {
        TPowerPointGrader::PptGrade(lines, file, handle);
        return lines;
    }

    MemoryRef App, Presentations, Pres;
    std::vector<std::string> Opened, Attached;
    TAttachFactory OldFactory;
};

TEST_F(PptContractTest, OpensTheFileAndLeavesPowerPointRunningAndShownOnTheSpot) {
    EXPECT_EQ(Run({"31,1-1,Arial,t,5,,0,"}), TStrings{"31,1-1,Arial,t,5,Arial,-1,"});
    EXPECT_EQ(Attached, TStrings{"powerpoint.application"});
    EXPECT_EQ(Opened, TStrings{"/k/powerpointst.ppt"});
    EXPECT_EQ(Count(App, "Call Quit"), 0);
    // shown on every access, never hidden
    EXPECT_TRUE(App->Value("Visible").AsBool());
    EXPECT_GE(Count(App, "Set Visible"), 2);
    // The reference to the application is given back exactly once, even though PowerPoint itself
    // is not quit.
    EXPECT_EQ(App->Releases(), 1);
}

TEST_F(PptContractTest, APresentationOpenUnderTheExactPathIsGradedWhereItIs) {
    // Makes the presentation open before the run, so the grader has no reason to call Open.
    Presentations->Items({Pres});
    EXPECT_EQ(Run({"31,1-1,Arial,t,5,,0,"}), TStrings{"31,1-1,Arial,t,5,Arial,-1,"});
    EXPECT_TRUE(Opened.empty());
    // another letter case is another file, which is opened (and here is missing)
    const TStrings key{"31,1-1,Arial,t,5,,0,"};
    // The presentation from the first run is still open here, but the path differs in case. Open
    // is tried and fails, and the key comes back unchanged.
    EXPECT_EQ(Run(key, "/k/PowerPointst.ppt"), key);
    EXPECT_EQ(Opened, TStrings{"/k/PowerPointst.ppt"});
}

TEST_F(PptContractTest, AMissingPresentationLeavesEveryLineAndReturnsNormally) {
    const TStrings key{"31,1-1,Arial,t,5,old,1,", "12,,1,t,5,,0,", "25,,a,t,5,a,0,"};
    // Both kinds of run share one log: handle 0 must add no Quit and handle 7 exactly one, which
    // gives the count of 1 below.
    for (std::int32_t handle : {0, 7}) {
        TStrings lines = key;
        EXPECT_NO_THROW(TPowerPointGrader::PptGrade(lines, "/k/missing.ppt", handle));
        EXPECT_EQ(lines, key);
    }
    // with a progress window PowerPoint is quit also after a failed open
    EXPECT_EQ(Count(App, "Call Quit"), 1);
}

TEST_F(PptContractTest, AnUnparsableLineEndsTheRunQuietlyAfterTheLinesBeforeIt) {
    // The second line has too few fields to parse. The third equals the first, so its untouched
    // state shows that the run stopped and did not skip ahead.
    TStrings lines{"31,1-1,Arial,t,5,,0,", "31,1-1,Arial", "31,1-1,Arial,t,5,,0,"};
    EXPECT_NO_THROW(TPowerPointGrader::PptGrade(lines, "/k/powerpointst.ppt", 3));
    EXPECT_EQ(lines, (TStrings{"31,1-1,Arial,t,5,Arial,-1,", "31,1-1,Arial", "31,1-1,Arial,t,5,,0,"}));
    EXPECT_EQ(Count(App, "Call Quit"), 1);
}

// No check runs for these IDs, so the incoming verdict is replaced by a plain comparison: "a" with
// "a" gives -1, "a" with "b" turns -1 into 0, and two empty values count as right.
TEST_F(PptContractTest, IdsOutsideEveryGroupCompareTheLinesOwnValues) {
    EXPECT_EQ(Run({"25,1-1,a,t,5,a,0,", "120,x,a,t,5,b,-1,", "9,,,t,5,,1,", "54,1-1,x,t,5,x,0,",
                   "99,1-1,,t,5,x,-1,"}),
              (TStrings{"25,1-1,a,t,5,a,-1,", "120,x,a,t,5,b,0,", "9,,,t,5,,-1,", "54,1-1,x,t,5,x,-1,",
                        "99,1-1,,t,5,x,0,"}));
}

TEST_F(PptContractTest, EachLinesProgressStepIsItsPoints) {
    std::vector<std::pair<std::string, std::int32_t>> reports;
    auto oldViews =
        TProcessManager::SetViewFactory([&] { return std::make_unique<TRecordingView>(&reports); });
    const std::int32_t handle = TProcessManager::BeginProcess("", 0, 1000, 0);
    // Opening the window may report moves of its own, which do not belong to the lines.
    reports.clear();
    // a right point, a failing check, a missing shape, an ID outside every group
    Run({"31,1-1,Arial,t,5,,0,", "31,a-1,x,t,7,old,1,", "31,1-9,x,t,3,,0,", "200,,a,t,4,a,0,"},
        "/k/powerpointst.ppt", handle);
    TProcessManager::EndProcess(handle);
    // The views write into the local list, so the old factory returns before the list goes out of
    // scope.
    TProcessManager::SetViewFactory(oldViews);
    const std::string next = "正在对　PowerPoint操作题　评分！";
    EXPECT_EQ(reports,
              (std::vector<std::pair<std::string, std::int32_t>>{
                  {"准备对　PowerPoint操作题　评分！", 0}, {next, 5}, {next, 7}, {next, 3}, {next, 4}}));
    EXPECT_EQ(Count(App, "Call Quit"), 1);
}

// The verdict starts at 7 to show whether it is touched. Mode -1 fills the standard value and mode
// 2 the examined one, both leaving the 7; mode 1 also judges, and "arial" against "Arial" turns -1
// into 0.
TEST_F(PptContractTest, KeyModeStoresTheKeyAndJudgesNothing) {
    TPowerPointGrader grade;
    // PptGrade is not used here, so the test has to name the file itself before the first point is
    // read.
    grade.SetFileName("/k/powerpointst.ppt");
    TGradeInfo key = ParseGradeInfo("31,1-1,,t,5,,7,");
    EXPECT_EQ(grade.FillKeyGradeInfo(key, -1), -1);
    EXPECT_EQ(key.StandardValue, "Arial");
    EXPECT_EQ(key.IsRight, 7);
    TGradeInfo other = ParseGradeInfo("31,1-1,x,t,5,,7,");
    grade.FillKeyGradeInfo(other, 2);
    EXPECT_EQ(other.ExamineValue, "Arial");
    EXPECT_EQ(other.IsRight, 7);
    TGradeInfo wrongCase = ParseGradeInfo("31,1-1,arial,t,5,,-1,");
    grade.FillKeyGradeInfo(wrongCase, 1);
    EXPECT_EQ(wrongCase.IsRight, 0);
}

}  // namespace
