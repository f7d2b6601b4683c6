/*
 * Counts the exam down and ends it. Each tick lowers the shared m.kssj first, so the save, the
 * labels, the warning and the end test all work from the same new value. The end depends on its
 * order: the timer stops, the visible workspaces leave, and the main window closes last.
 */
#include "session/forms/ExamClock.h"

#include "platform/ui/MessageBox.h"
#include "session/forms/Workspaces.h"
#include "session/forms/main.h"
#include "session/RecordWrites.h"
#include "session/udmExam.h"

#include <QLabel>

namespace quarnel {

namespace {
std::string TwoDigits(std::int32_t v) {
    std::string s = std::to_string(v);
    // Pads a single digit, so 5 becomes 05, while 125 minutes stay 125.
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return s;
}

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
}  // namespace

std::string FormatExamTime(std::int32_t seconds) {
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

void Timer1Timer() {
    Tdm& m = *dm;
    m.kssj -= 1;
    // True at 0 as well, so the final tick saves the zero before the workspaces are closed.
    if (m.kssj % 60 == 0) {
        WriteRemainingTime(m, m.kssj);
    }
    const QString text = QString::fromStdString(FormatExamTime(m.kssj));
    if (MainForm) MainForm->stTime->setText(text);
    TExamWorkspaces& ws = Workspaces();
    if (ws.FloatWindow) {
        SetText(ws.FloatWindow->Window(), "stTime", text);
        SetText(ws.FloatWindow->Window(), "stTime1", QStringLiteral("时间：") + text);
    }
    if (m.kssj == 300)
        ui::MessageBox("还有5分钟考试结束，请保存好文档", "警告", ui::TButtons::Ok, ui::TBoxKind::Warning);
    // If the save at 0 raises, the next tick arrives at -1, where -1 % 60 is -1 and no save is
    // tried, and the exam is still closed.
    if (m.kssj > 0) return;

    m.Timer1.stop();
    if (Visible(ws.FloatWindow)) Leave(ws.FloatWindow);
    if (Visible(ws.SelectForm)) Leave(ws.SelectForm);
    if (Visible(ws.TypeForm)) Leave(ws.TypeForm);
    // A workspace's exit shows the main window again, whose showing would restart the clock.
    m.Timer1.stop();
    if (MainForm) MainForm->CloseMarked();
}

void InstallExamClock() {
    dm->OnTimer1 = [] { ui::Guard(Timer1Timer); };
}

}  // namespace quarnel
