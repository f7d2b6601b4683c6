#include "gui/ExamClock.h"

#include "gui/MainWindow.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Windows.h"
#include "platform/office/Automation.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/RecordWrites.h"
#include "session/Room.h"
#include "session/SessionLease.h"
#include "session/WorkSeal.h"

#include <QApplication>
#include <QLabel>

#include <limits>

namespace quarnel {

namespace {
using Clock = std::chrono::steady_clock;

TClockSource& Source() {
    static TClockSource source;
    return source;
}
Clock::time_point Now() { return Source() ? Source()() : Clock::now(); }

// Where the count was taken from: the remaining time From at the moment At. Last is what the clock itself
// set last; a count changed by anyone else is counted afresh from its new value.
struct TCount {
    bool Anchored = false;
    Clock::time_point At;
    std::int32_t From = 0;
    std::int32_t Last = 0;
} gCount;

constexpr const char* kSaveBox = "exam-clock-save";
constexpr const char* kWarningBox = "exam-clock-warning";
constexpr const char* kSealBox = "exam-clock-seal";

void SetText(QWidget* window, const char* name, const QString& text) {
    if (!window) return;
    if (auto* l = window->findChild<QLabel*>(name)) l->setText(text);
}

bool Visible(TWorkspace* w) { return w && w->Window() && w->Window()->isVisible(); }

// Runs the workspace's own exit, then makes sure it is gone.
void Leave(TWorkspace* w) {
    w->ForcedExit();
    if (w->Window()) w->Window()->hide();
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Seconds between two saves of the remaining time: what a killed client can lose of the clock. A room of
// 500 workstations then writes some 33 rows a second, far below what the room benchmark's stress run
// (minute_ms:100, 5000 a second) shows the bank takes.
constexpr std::int64_t kSaveEvery = 15;

// Whether a whole save interval (0 included) lies in [after, before).
bool PassesSave(std::int32_t before, std::int32_t after) {
    return FloorDiv(std::int64_t{before} - 1, kSaveEvery) != FloorDiv(std::int64_t{after} - 1, kSaveEvery);
}

// The main window, which shows the time and is closed at its end, while it exists.
TMainWindow* MainWindow() { return dynamic_cast<TMainWindow*>(ui::MainWindow()); }

// The hand-in of the main window's exam has begun: from then on the clock neither saves nor warns.
bool gHandInBegun = false;

std::int32_t gSaved = std::numeric_limits<std::int32_t>::min();

// The heartbeat, then the time (with any extra time granted); a session taken over by another
// workstation stores nothing more.
void SaveTime(TExamData& m) {
    SaveRemainingTime(m);
    gSaved = m.kssj;
}

// A task document saved since the last seal is sealed with the minute's save.
void SealChangedWork(TExamData& m) {
    if (m.Lease.Lost || m.KsPath.empty() || !shell::FolderExists(m.KsPath)) return;
    try {
        SealWork(m, TSealEvent::Minute);
    } catch (const std::exception& e) {
        ui::PostError(kSealBox, std::string("作业未能封存：") + e.what());
    }
}
}  // namespace

void SetExamClockSource(TClockSource source) {
    Source() = std::move(source);
    gCount = {};
}

void StartExamClock(TExamData& m) {
    if (gHandInBegun) return;
    gCount = {true, Now(), m.kssj, m.kssj};
    m.Timer1.start();
}

void Timer1Timer(TExamData& m) {
    if (gHandInBegun) return;
    const Clock::time_point now = Now();
    // A tick that finds the count set afresh (a start, a retake) counts this tick as its first second.
    if (!gCount.Anchored || m.kssj != gCount.Last)
        gCount = {true, now - std::chrono::seconds(1), m.kssj, m.kssj};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - gCount.At).count();
    // Rounded: the timer's ticks come a few milliseconds early or late.
    const std::int64_t target = std::int64_t{gCount.From} - (ms + 500) / 1000;
    const std::int32_t before = m.kssj;
    if (target >= before) return;  // an early tick: no second has passed
    m.kssj =
        static_cast<std::int32_t>(std::max<std::int64_t>(target, std::numeric_limits<std::int32_t>::min()));
    gCount.Last = m.kssj;

    if (PassesSave(before, m.kssj)) {
        try {
            SaveTime(m);
        } catch (const std::exception& e) {
            // The exam goes on; the next interval saves again. One box however long the bank is away.
            ui::PostError(kSaveBox, e.what());
        }
        SealChangedWork(m);
    }
    const std::string shown = FormatExamTime(m.kssj);
    const QString text = QString::fromStdString(shown);
    if (TMainWindow* main = MainWindow()) main->stTime->setText(text);
    TExamWorkspaces& ws = Workspaces();
    if (ws.FloatWindow) {
        SetText(ws.FloatWindow->Window(), "stTime", text);
        SetText(ws.FloatWindow->Window(), "stTime1", QStringLiteral("时间：") + text);
    }
    // The main window, which shows the time, is hidden while these are open.
    const QString remaining = QString::fromStdString(RemainingTimeText(m.kssj));
    if (ws.SelectForm) SetText(ws.SelectForm->Window(), "stExamTime", remaining);
    if (ws.TypeForm) SetText(ws.TypeForm->Window(), "stExamTime", remaining);
    if (before > 300 && m.kssj <= 300)
        ui::PostMessageBox(kWarningBox, "还有5分钟考试结束，请保存好文档", "警告", ui::TBoxKind::Warning);
    if (m.kssj > 0) return;

    m.Timer1.stop();
    if (Visible(ws.FloatWindow)) Leave(ws.FloatWindow);
    if (Visible(ws.SelectForm)) Leave(ws.SelectForm);
    if (Visible(ws.TypeForm)) Leave(ws.TypeForm);
    // A workspace's exit shows the main window again, whose showing would restart the clock.
    m.Timer1.stop();
    if (TMainWindow* main = MainWindow()) main->CloseMarked();
}

void StopExamClockForHandIn(TExamData& m) {
    gHandInBegun = true;
    m.Timer1.stop();
}

void ExamClockForNewExam() { gHandInBegun = false; }

void InstallExamClock(TExamData& m) {
    m.OnTimer1 = [&m] { ui::Guard([&m] { Timer1Timer(m); }); };
    // Input waits until the office has answered, so nothing new starts meanwhile; timers and paints run.
    office::SetOfficeWaitPump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    // A window change (a workspace, the office, a box) saves too, once per second of the clock at most:
    // a kill right after it loses nothing of the time. The clock's timer is the connection's context, so
    // the connection ends with the data it saves.
    static QMetaObject::Connection saveOnChange;
    QObject::disconnect(saveOnChange);
    TExamData* data = &m;
    saveOnChange = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &m.Timer1, [data] {
        if (gHandInBegun || !data->Timer1.isActive() || data->kssj == gSaved) return;
        // Tried once for this second, even when the bank is away: focus can change many times a second.
        gSaved = data->kssj;
        try {
            SaveTime(*data);
        } catch (const std::exception& e) {
            ui::PostError(kSaveBox, e.what());
        }
    });
}

}  // namespace quarnel
