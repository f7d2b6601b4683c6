// The end of the exam on the client: the final grading behind the progress window, then the score report
// of a mock exam shown here or the end-of-exam message of a formal one.
#include "common/Progress.h"
#include "gui/ExamClock.h"
#include "gui/ExamEndWindow.h"
#include "gui/MainWindow.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/toolkit/MessageBox.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/RecordWrites.h"
#include "session/Room.h"
#include "session/SessionLease.h"
#include "session/WorkSeal.h"

namespace quarnel {

namespace {
// Ends the progress window on every way out.
class TProgressShown {
  public:
    TProgressShown() : FHandle(TProcessManager::BeginProcess("", 0, 100, -1)) {}
    ~TProgressShown() { TProcessManager::EndProcess(FHandle); }
    TProgressShown(const TProgressShown&) = delete;
    TProgressShown& operator=(const TProgressShown&) = delete;
    std::int32_t Handle() const { return FHandle; }

  private:
    std::int32_t FHandle;
};

constexpr const char* kExamEndedText = "           考试成功结束，请离开考场！          ";
constexpr const char* kZeroScoreText = "注意考生成绩为：0分!  考试成功结束，请离开考场！";
}  // namespace

void TMainWindow::FinishExam() {
    TExamData& m = FData;
    // The clock's saves and warnings end here; anything else posted waits until the grading is done.
    StopExamClockForHandIn(m);
    AppendAudit(m, m.kssj <= 0 ? "time-out: the exam time ran out, the paper is handed in" : "hand-in");
    TFinalGradingResult result;
    // The time left at a hand-in is kept with the record, not only the last whole minute's; when the time
    // ran out, the clock stored it.
    try {
        if (m.kssj > 0) WriteRemainingTime(m, m.kssj);
    } catch (const std::exception& e) {
        LogCandidateEvent(m, std::string("hand-in: the remaining time could not be stored: ") + e.what());
    }
    {
        ui::TBoxHold hold;
        TProgressShown progress;
        SetLeaseState(m, TLeaseState::Grading);
        // What is graded is the seal made now, never the candidate's folder afterwards.
        result =
            GradeSealedHandIn(m, m.kssj <= 0 ? TSealEvent::TimeOut : TSealEvent::HandIn, progress.Handle());
        SetLeaseState(m, result.Complete() ? TLeaseState::HandedIn : TLeaseState::GradingFailed);
        AuditGradingOutcome(m, result);
    }
    // Whatever was graded is stored; what was not is logged for the proctor, and the candidate is told.
    if (!result.Complete())
        throw std::runtime_error("评分没有全部完成，请通知监考老师。\n" + result.Faults());
    const std::int32_t z = StoredTotalScore(m);
    const TExamWorkspaces& ws = Workspaces();
    if (m.IsMockOnClient() && ws.MakeScoreReport) ws.MakeScoreReport()->ShowModal();
    if (m.ksType != "正式考试") return;
    TExamEndWindow frmExit;
    frmExit.Label1->setText(QString::fromUtf8(z != 0 ? kExamEndedText : kZeroScoreText));
    frmExit.ShowModal();
}

}  // namespace quarnel
