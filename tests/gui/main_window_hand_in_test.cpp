// The end of the exam through the real main window: progress, score report or end message, and a
// failed grading that is shown and still ends the run.
#include "FormsTest.h"
#include "common/Progress.h"
#include "gui/ExamEndWindow.h"
#include "gui/MainWindow.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/workspaces/ScoreReport.h"
#include "session/RecordWrites.h"

#include <QPointer>
#include <QTest>

#include <memory>

namespace quarnel {
namespace {

// The same number is registered in the bank and set in Data(), so the bank columns read back under
// it belong to this candidate.
constexpr const char* kZkh = "0101E000001";

// What the progress window was told, in order.
struct TProgressLog {
    // Texts in order of arrival, with immediate repeats left out.
    std::vector<std::string> Infos;
    int Begun = 0, Ended = 0;
    std::int32_t LastPosition = 0;
};

// Lives only as long as one grading run, so it writes to a log owned by the fixture, which the
// tests can still read once the view is gone. Construction and destruction are counted to show
// that each run opened and closed its view.
class TRecordingView final : public TMemoryProgress {
  public:
    explicit TRecordingView(TProgressLog& log) : FLog(log) { ++FLog.Begun; }
    ~TRecordingView() override { ++FLog.Ended; }
    void SetInfo(const std::string& info) override {
        TMemoryProgress::SetInfo(info);
        // The check for an empty log lets the first text in even when it is blank; after that only
        // a change of text adds an entry.
        if (FLog.Infos.empty() || FLog.Infos.back() != info) FLog.Infos.push_back(info);
    }
    void SetPosition(std::int32_t v) override {
        // The position is held within the range before it is stored, because later steps add to
        // it: a start at -1 becomes 0, and steps of 1, 1 and 2 then reach 4 instead of 3.
        TMemoryProgress::SetPosition(std::clamp(v, Min(), Max()));
        FLog.LastPosition = Position();
    }
    // Runs the real event queue during grading, so anything queued for the windows gets its turn
    // while the progress view is open.
    void ProcessMessages() override { QCoreApplication::processEvents(); }

  private:
    TProgressLog& FLog;
};

class FinishExam : public test::FormsTest {
  protected:
    FinishExam() {
        Inst().AddCandidate(kZkh, "钱七", 5400);
        Data().kszkh = kZkh;
        Data().ksxm = "钱七";
        Data().kssj = 5400;
        MakeCandidateDatabase();
        InitSectionScores(Data());
        // The report as the client's entry registers it.
        Workspaces().MakeScoreReport = [this] {
            return std::make_unique<TFormWorkspace<TScoreReport, &TScoreReport::btnExitClick>>(
                std::make_unique<TScoreReport>(Data()));
        };
        // The call returns the factory it replaces, which the destructor puts back. The lambda
        // uses this fixture's log and must not stay installed after it.
        FOld = TProcessManager::SetViewFactory([this] { return std::make_unique<TRecordingView>(progress); });
        form = new TMainWindow(Data());
        form->show();
        // Showing the window starts the exam clock. It is stopped here so that no tick changes
        // kssj or opens a box while a test runs.
        Data().Timer1.stop();
    }
    // The registry and the view factory hold lambdas that capture this fixture, so both are reset
    // first. The pending deferred deletions then run, and a window that a hand-in has already
    // released leaves the QPointer null, which makes the delete a no-op.
    ~FinishExam() override {
        TProcessManager::SetViewFactory(std::move(FOld));
        Workspaces() = TExamWorkspaces{};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete form.data();
    }
    // Adds one question to the candidate's database: st_da holds the expected answer and ksda the
    // one the candidate gave.
    void Question(const std::string& no, const std::string& da, const std::string& ksda) {
        Data().ksconn.Execute("insert into 考生试题 (st_no, st_da, ksda) values (:n, :a, :k)",
                              {{"n", db::Value(no)}, {"a", db::Value(da)}, {"k", db::Value(ksda)}});
    }
    // Hands in and gives the last window's text (the end message, or the report's total).
    std::vector<std::string> HandIn() {
        // The watch of one hand-in ends with it: a later hand-in's windows are its own watch's.
        auto windows = std::make_shared<std::vector<std::string>>();
        // The last armed handler can still be waiting when HandIn returns, so the flag and the
        // list are shared rather than local. Once the flag is false, that handler neither records,
        // clicks nor arms another.
        auto alive = std::make_shared<bool>(true);
        auto watch = [windows, alive](auto self) -> void {
            // Has to be armed before the hand-in, since the dialogs open inside CloseMarked and
            // would hold it until somebody clicks.
            test::WhenModal<QDialog>([windows, alive, self](QDialog& d) {
                if (!*alive) return;
                if (auto* e = dynamic_cast<TExamEndWindow*>(&d)) {
                    windows->push_back("exit:" + e->Label1->text().toStdString());
                    QTest::mouseClick(e->Button1, Qt::LeftButton);
                } else if (auto* s = dynamic_cast<TScoreReport*>(&d)) {
                    windows->push_back("report:" + s->lblTotal->text().toStdString());
                    QTest::mouseClick(s->btnExit, Qt::LeftButton);
                }
                // Each handler serves one dialog and arms the next. A second window would
                // therefore be listed too, so a test that expects exactly one entry also rules out
                // extra windows.
                self(self);
            });
        };
        watch(watch);
        form->CloseMarked();
        *alive = false;
        return *windows;
    }

    TProgressLog progress;
    // Turns null when the window is destroyed, which is how the tests see that a hand-in has
    // released it.
    QPointer<TMainWindow> form;
    TProgressViewFactory FOld;
};

TEST_F(FinishExam, AFormalExamShowsTheEndMessagePaddedOrTheZeroScoreWarning) {
    struct Case {
        const char* answer;
        const char* message;
    } cases[] = {
        {"1", "exit:           考试成功结束，请离开考场！          "},
        {"2", "exit:注意考生成绩为：0分!  考试成功结束，请离开考场！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The first round's hand-in has released the window, so the second round needs a new one.
        if (!form) {
            form = new TMainWindow(Data());
            form->show();
            Data().Timer1.stop();
        }
        // Both rounds use the same question number. Without the delete, the right answer of the
        // first round would remain beside the wrong one, and the score would not be zero.
        Data().ksconn.Execute("delete from 考生试题");
        Question("A00001", "1", c.answer);
        Data().ksType = "正式考试";
        Data().dispScore = "客户端";
        test::TBoxScript boxes;
        EXPECT_EQ(HandIn(), std::vector<std::string>{c.message});
        EXPECT_TRUE(boxes.Seen().empty());
        // No event loop runs at this level, so the window's deferred deletion has to be delivered
        // by hand before the pointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
    }
}

TEST_F(FinishExam, AMockExamOnTheClientShowsTheReportAndNoMessageBehindTheProgressWindow) {
    Question("A00001", "1", "1");
    Question("A00002", "2", "2");
    Question("X00001", "12", "12");
    Data().ksType = "模拟考试";
    Data().dispScore = "客户端";
    test::TBoxScript boxes;
    EXPECT_EQ(HandIn(), std::vector<std::string>{"report:总得分：4.0分"});
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(progress.Begun, 1);
    EXPECT_EQ(progress.Ended, 1);
    EXPECT_EQ(progress.Infos,
              (std::vector<std::string>{"", "正在对　单项选择题　评分！", "正在对　　多项选择题　　评分！"}));
    EXPECT_EQ(progress.LastPosition, 4);  // 1 + 1 + 2, from -1 held at 0
    EXPECT_EQ(BankColumn(kZkh, "zf"), "4");
}

TEST_F(FinishExam, OtherExamTypesEndWithoutAWindow) {
    // One pair changes the place of display and the other the exam type, so neither a mock exam
    // nor the client display brings up the report alone.
    for (const auto& [type, display] : {std::pair{"模拟考试", "服务器"}, std::pair{"其它", "客户端"}}) {
        if (!form) {
            form = new TMainWindow(Data());
            form->show();
            Data().Timer1.stop();
        }
        Data().ksType = type;
        Data().dispScore = display;
        test::TBoxScript boxes;
        // Set after the clock has been stopped, and different from the initial 5400, so the stored
        // value must come from the hand-in.
        Data().kssj = 1234;
        EXPECT_TRUE(HandIn().empty()) << type << display;
        EXPECT_TRUE(boxes.Seen().empty());
        // The seconds left at the hand-in are stored, for the results' 剩余秒数.
        EXPECT_EQ(Inst().Bank().Select("select zsj from 考生信息", {}, nullptr)[0].Values[0].AsInteger(),
                  1234);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
    }
}

// A section that fails: the rest is stored, the candidate sees the error, and the run still ends.
TEST_F(FinishExam, AFailedSectionIsShownAndTheRunStillEnds) {
    Question("A00001", "1", "1");
    Data().ksconn.Execute("insert into 考生试题 (st_no, st_da1) values ('D00001', 'broken')");
    Data().ksType = "模拟考试";
    Data().dispScore = "客户端";
    test::TBoxScript boxes;
    EXPECT_TRUE(HandIn().empty());
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Kind, ui::TBoxKind::Error);
    EXPECT_NE(boxes.Seen()[0].Text.find("Windows操作题评分失败"), std::string::npos) << boxes.Seen()[0].Text;
    // Sections are stored independently: the single-choice result is in the bank although the
    // Windows section failed, and the failed section's column stays unset.
    EXPECT_EQ(BankColumn(kZkh, "xz1_fs"), "A00001,0,,0,1,-1,\r\n");
    EXPECT_EQ(BankColumn(kZkh, "win_fs"), "NULL");
    EXPECT_EQ(progress.Ended, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

}  // namespace
}  // namespace quarnel
