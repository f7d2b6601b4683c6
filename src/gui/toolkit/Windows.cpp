#include "gui/toolkit/Windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace quarnel::ui {

Qt::WindowFlags PlainTitleBar(Qt::WindowType kind) {
    return kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

namespace {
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

void KeepOnScreen(QWidget* window) { window->installEventFilter(new TRestorer(window)); }

TFixedDialog::TFixedDialog(QWidget* parent) : QDialog(parent, PlainTitleBar(Qt::Dialog)) {
    setModal(true);
    KeepOnScreen(this);
}

void TFixedDialog::CloseModal(int result) {
    FModalResult = result;
    done(result);
}

int TFixedDialog::ShowModal() {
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
        if (w && w->isVisible()) Centre(w, o);
    });
}

}  // namespace quarnel::ui
