/*
 * Draws the progress window and connects it to TProcessManager. The installed factory makes a
 * TInProcessView, which owns one TProgressWindow and forwards every call of the view interface to
 * it. The work being reported keeps the event loop from running, so the window pumps messages
 * itself: ShowCentred waits until it is on the screen, and SetInfo and SetPosition process what is
 * pending after each change. Changes of the range carry the old position over, clamped to the new
 * bounds.
 */
#include "gui/ProgressWindow.h"

#include "common/Progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace quarnel {

namespace {

// Song typefaces first: the window was laid out for them.
QFont SongFont(int pixelSize) {
    QFont f;
    // Qt tries the families in order. The first two are the Latin and the Chinese name of the same
    // typeface, and a system may know it by either one.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    // Sized in pixels because the labels have fixed pixel boxes, which text in points could
    // outgrow on a screen with a high resolution.
    f.setPixelSize(pixelSize);
    return f;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// User input is processed too, so timers and event handlers can run inside a SetInfo or
// SetPosition call. Callers must be in a state that bears this.
void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

class TInProcessView final : public TProgressView {
  public:
    TInProcessView() : FForm(std::make_unique<TProgressWindow>()) {}
    void SetInfo(const std::string& info) override { FForm->SetInfo(info); }
    void SetMin(std::int32_t v) override { FForm->SetMin(v); }
    void SetMax(std::int32_t v) override { FForm->SetMax(v); }
    std::int32_t Min() const override { return FForm->Min(); }
    std::int32_t Max() const override { return FForm->Max(); }
    std::int32_t Position() const override { return FForm->Position(); }
    void SetPosition(std::int32_t v) override { FForm->SetPosition(v); }
    void Show() override { FForm->ShowCentred(); }
    // The qualified name reaches the function above; unqualified, the method would call itself
    // without end.
    void ProcessMessages() override { quarnel::ProcessMessages(); }

  private:
    std::unique_ptr<TProgressWindow> FForm;
};

}  // namespace

TProgressWindow::TProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmInProcess"));
    setWindowTitle(QStringLiteral("正在执行您所请求的操作，请稍候……"));
    // The children are placed by absolute coordinates and no layout moves them, so the size must
    // not change.
    setFixedSize(516, 158);
    setFont(SongFont(12));

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(0, 0, 516, 158);
    Shape1->setAutoFillBackground(true);
    Shape1->setBackgroundRole(QPalette::Button);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(5, 5, 507, 147);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setCursor(Qt::WaitCursor);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 24, 33, 37);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    Label1 = new QLabel(QStringLiteral("系统正在评分，请不要进行其它操作！！！"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(56, 28, 377, 37);
    Label1->setWordWrap(true);
    Label1->setFont(SongFont(19));
    Label1->setStyleSheet(QStringLiteral("color: red;"));

    lbInfo = new QLabel(QStringLiteral("正在执行您所请求的操作，请稍候……"), Panel1);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setGeometry(56, 87, 345, 22);
    lbInfo->setWordWrap(true);
    lbInfo->setFont(SongFont(16));
    lbInfo->setStyleSheet(QStringLiteral("color: black;"));

    pb = new QProgressBar(Panel1);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(8, 112, 489, 24);
    pb->setTextVisible(false);

    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(424, 20, 75, 25);
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    FormCreate();
}

void TProgressWindow::FormCreate() { FCanceled = false; }

void TProgressWindow::btnCancelClick() { FCanceled = true; }

std::string TProgressWindow::Info() const { return lbInfo->text().toStdString(); }

void TProgressWindow::SetInfo(const std::string& info) {
    lbInfo->setText(Q(info));
    ProcessMessages();
}

std::int32_t TProgressWindow::Min() const { return pb->minimum(); }
std::int32_t TProgressWindow::Max() const { return pb->maximum(); }
std::int32_t TProgressWindow::Position() const { return pb->value(); }

void TProgressWindow::KeepPositionInRange(std::int32_t previous) {
    // A bar that has not started yet stands below its minimum, and the clamp lifts it to the
    // minimum. std::clamp needs ordered bounds, which Qt keeps by moving the other bound along: on
    // a range of 0 to 100, SetMin(120) gives 120 to 120 and a position of 120.
    pb->setValue(std::clamp(previous, pb->minimum(), pb->maximum()));
}

void TProgressWindow::SetMin(std::int32_t v) {
    const auto previous = pb->value();
    pb->setMinimum(v);
    KeepPositionInRange(previous);
}

void TProgressWindow::SetMax(std::int32_t v) {
    // Read before the change, which may reset the bar. At position 80, setMaximum(50) loses the
    // 80, and the clamp of the remembered value then puts the bar at 50.
    const auto previous = pb->value();
    pb->setMaximum(v);
    KeepPositionInRange(previous);
}

void TProgressWindow::SetPosition(std::int32_t v) {
    // The bar itself ignores a value outside its range instead of clamping it.
    pb->setValue(std::clamp(v, pb->minimum(), pb->maximum()));
    ProcessMessages();
}

void TProgressWindow::ShowCentred() {
    // Falls back to the primary screen; with no screen at all the window is shown where it is.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect desk = s->geometry();
        // On a desktop of 1920 by 1080 the centres are (959, 539) and (257, 78), so the window
        // goes to (702, 461).
        move(desk.center() - rect().center());
    }
    show();
    raise();
    // The work that follows blocks the loop: the window is painted now, once it is on the screen, or
    // it stays an empty grey box until the first step.
    QElapsedTimer waited;
    waited.start();
    // Each round waits up to 10 ms for events, and after about a second the work goes on even if
    // the window was never exposed. User input stays queued meanwhile, so no click or key is
    // handled before the work begins.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    // repaint() paints immediately, whereas update() would only post a request to the loop that is
    // about to be blocked.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void InstallProgressWindow() {
    // The window is built when the factory is called, not here, so the QApplication that a widget
    // needs has to exist only by then.
    TProcessManager::SetViewFactory([] { return std::make_unique<TInProcessView>(); });
}

}  // namespace quarnel
