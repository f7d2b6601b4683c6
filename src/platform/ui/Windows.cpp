/*
 * Provides modal dialogs that end through CloseModal, a record of the main window, and centring.
 * ShowModal clears the result before its event loop, and closeEvent refuses to close while it is
 * 0.
 */
#include "platform/ui/Windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace quarnel::ui {

Qt::WindowFlags PlainTitleBar(Qt::WindowType kind) {
    return kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

TFixedDialog::TFixedDialog(QWidget* parent) : QDialog(parent, PlainTitleBar(Qt::Dialog)) { setModal(true); }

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

// QDialog calls this for the Esc key; the empty body keeps the dialog open.
void TFixedDialog::reject() {}

namespace {
QPointer<QWidget>& TheMainWindow() {
    // QPointer turns null when the widget is destroyed, so MainWindow leaves no dangling pointer.
    static QPointer<QWidget> w;
    return w;
}
}  // namespace

void SetMainWindow(QWidget* window) { TheMainWindow() = window; }
QWidget* MainWindow() { return TheMainWindow(); }

void CentreOver(QWidget* window, const QWidget* over) {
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

}  // namespace quarnel::ui
