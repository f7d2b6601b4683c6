/*
 * Controls how windows are framed, kept open and placed. Event filters owned by a window rewrite
 * its frame hints after Qt has written its own, and undo minimising. TFixedDialog installs both
 * filters and is ended through CloseModal, because its close event and its reject are otherwise
 * refused. Work that must follow Qt's or the window manager's own handling is queued with a zero
 * timer, so it needs a running event loop.
 */
#include "gui/toolkit/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quarnel::ui {

Qt::WindowFlags PlainTitleBar(Qt::WindowType kind) {
    return kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

namespace {

constexpr const char* kNoButtons = "quarnelFrameWithoutButtons";

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // The 0 asks the server to create the atom if it does not exist yet. The reply is allocated by
    // xcb and must be freed here; a failed request gives no reply and so XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

void WriteFrameHints(QWindow* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Tested through handle(), because winId() further down would create a native window that does
    // not exist yet.
    if (!x11 || !window || !window->handle()) return;
    // The offscreen platform answers for X11 too, without a connection.
    xcb_connection_t* c = x11->connection();
    if (!c || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE) return;
    // flags: functions and decorations given; functions: move only; decorations: border and title.
    const std::uint32_t hints[5] = {1u | 2u, 4u, 2u | 8u, 0u, 0u};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif, motif,
                        32, 5, hints);
    xcb_flush(c);
}

class TFrameKeeper : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
            auto* w = static_cast<QWidget*>(watched);
            // After the show: the native window exists then, with Qt's own hints written.
            QTimer::singleShot(0, w, [w] { WriteFrameHints(w->windowHandle()); });
            // Also written at once, for a native window that already exists; without one this call
            // does nothing and the queued one does the work.
            WriteFrameHints(w->windowHandle());
        }
        return false;
    }
};

class TRestorer : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowStateChange) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!(w->windowState() & Qt::WindowMinimized)) return false;
        // After the change has been handled: a state changed inside its own notification does not stick.
        QTimer::singleShot(0, w, [w] {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            if (w->isVisible()) {
                w->raise();
                w->activateWindow();
            }
        });
        return false;
    }
};
}  // namespace

void FrameWithoutButtons(QWidget* window) {
    window->setProperty(kNoButtons, true);
    // The window is the filter's parent, so the filter lives exactly as long as it is needed.
    window->installEventFilter(new TFrameKeeper(window));
    // A window already on screen may get no further show event, so its hints are written now.
    if (window->isVisible()) WriteFrameHints(window->windowHandle());
}

void RenewFrameHints(QWindow* window) {
    if (!window) return;
    // The widget is looked up from its native window, since the mark is a property of the widget;
    // unmarked windows keep Qt's hints.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window && w->property(kNoButtons).toBool()) WriteFrameHints(window);
}

void KeepOnScreen(QWidget* window) { window->installEventFilter(new TRestorer(window)); }

TFixedDialog::TFixedDialog(QWidget* parent) : QDialog(parent, PlainTitleBar(Qt::Dialog)) {
    setModal(true);
    KeepOnScreen(this);
    FrameWithoutButtons(this);
}

void TFixedDialog::CloseModal(int result) {
    FModalResult = result;
    done(result);
}

int TFixedDialog::ShowModal() {
    // Clears the result of an earlier run: a -1 left over would let a close event through.
    FModalResult = 0;
    return exec();
}

void TFixedDialog::closeEvent(QCloseEvent* event) {
    if (FModalResult == -1)
        event->accept();
    else
        event->ignore();
}

void TFixedDialog::reject() {}

namespace {
QPointer<QWidget>& TheMainWindow() {
    // Becomes null when the window is destroyed, and centring then falls back to the primary
    // screen.
    static QPointer<QWidget> w;
    return w;
}
}  // namespace

void SetMainWindow(QWidget* window) { TheMainWindow() = window; }
QWidget* MainWindow() { return TheMainWindow(); }

namespace {
void Centre(QWidget* window, const QWidget* over) {
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isEmpty()) return;
    // The frame is centred, title bar included. A 490 by 375 frame over an area of 1920 by 1080 at
    // the origin has its centre put at (959, 539) and so moves to (715, 352).
    QRect r = window->frameGeometry();
    r.moveCenter(area.center());
    window->move(r.topLeft());
}
}  // namespace

void CentreOver(QWidget* window, const QWidget* over) {
    Centre(window, over);
    // A window manager frames the window only once it is mapped, and may place it itself: centre again
    // when the frame is known.
    QTimer::singleShot(0, window, [w = QPointer<QWidget>(window), o = QPointer<const QWidget>(over)] {
        // Either window may be gone by the time the timer fires; without the second one the screen
        // is used.
        if (w && w->isVisible()) Centre(w, o);
    });
}

}  // namespace quarnel::ui
