/*
 * Shows modal boxes, either at once or from a zero timer after the calling handler has returned.
 * MessageBox is the one place where a box opens: it lowers the topmost windows, then asks the
 * installed hook or builds a QMessageBox. Posted boxes are keyed in a pending set from the request
 * until the box closes, and while a TBoxHold lives they move to a held list that the last hold
 * empties. The hook, the keys, the holds and the list are process-wide state without locks, so all
 * of this belongs to the GUI thread.
 */
#include "gui/toolkit/MessageBox.h"

#include "gui/toolkit/Application.h"
#include "gui/toolkit/Windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <set>

namespace quarnel::ui {

namespace {
TBoxHook& Hook() {
    static TBoxHook hook;
    return hook;
}

QMessageBox::Icon IconOf(TBoxKind kind) {
    switch (kind) {
        case TBoxKind::Warning:
            return QMessageBox::Warning;
        case TBoxKind::Question:
            return QMessageBox::Question;
        case TBoxKind::Error:
            return QMessageBox::Critical;
        // Leaves the switch for the final return, which also serves a value outside the
        // enumeration.
        case TBoxKind::Information:
            break;
    }
    return QMessageBox::Information;
}

// Carriage returns alone break lines on the workstation the texts were written for; Qt wants LF.
QString DisplayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // The pairs go first: "a\r\nb" becomes one line break, while replacing single returns first
    // would turn it into two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}
}  // namespace

TBoxHook SetMessageBoxHook(TBoxHook hook) {
    TBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

TTopmostSuspension::TTopmostSuspension() {
    if (!QGuiApplication::instance()) return;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!w->isVisible() || !(w->flags() & Qt::WindowStaysOnTopHint)) continue;
        // The native window's flags only: the widget keeps its own, so nothing is re-created or hidden
        // (hiding a dialog would end its modal loop).
        w->setFlags(w->flags() & ~Qt::WindowStaysOnTopHint);
        RenewFrameHints(w);
        FSuspended.emplace_back(w);
    }
}

TTopmostSuspension::~TTopmostSuspension() {
    // A window destroyed while the box was open has become a null pointer here and is passed over.
    for (const QPointer<QWindow>& w : FSuspended)
        if (w) {
            w->setFlags(w->flags() | Qt::WindowStaysOnTopHint);
            RenewFrameHints(w);
        }
}

TModalResult MessageBox(const std::string& text, const std::string& caption, TButtons buttons,
                        TBoxKind kind) {
    // Declared before the box, so the box's own topmost flag is not among those taken off, and the
    // other windows get theirs back only after the box is destroyed.
    TTopmostSuspension suspended;
    const TBoxRequest request{text, caption, buttons, kind};
    if (Hook()) {
        // Copied: the hook may install another one while it runs.
        const TBoxHook hook = Hook();
        return hook(request);
    }
    QMessageBox box(IconOf(kind), QString::fromStdString(caption), DisplayText(text),
                    buttons == TButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The buttons speak the candidate's language, as on a Chinese desktop.
    if (auto* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("是(&Y)"));
    if (auto* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("否(&N)"));
    if (auto* b = box.button(QMessageBox::Ok)) b->setText(QStringLiteral("确定"));
    const int r = box.exec();
    if (buttons == TButtons::Ok) return mrOk;
    // Whatever ends the box other than Yes counts as No.
    return r == QMessageBox::Yes ? mrYes : mrNo;
}

void ShowError(const std::string& message) {
    MessageBox(message, ApplicationTitle(), TButtons::Ok, TBoxKind::Error);
}

void ShowError(const std::exception& error) { ShowError(std::string(error.what())); }

namespace {
std::set<std::string>& Pending() {
    static std::set<std::string> keys;
    return keys;
}

// Number of TBoxHold objects alive; holds may nest.
int gHolds = 0;
// Posted boxes that came due while held, in their order.
std::vector<std::function<void()>>& Held() {
    static std::vector<std::function<void()>> boxes;
    return boxes;
}
}  // namespace

TBoxHold::TBoxHold() { ++gHolds; }

TBoxHold::~TBoxHold() {
    // With two holds alive, the first to end brings the count to 1 and releases nothing.
    if (--gHolds > 0 || !QCoreApplication::instance()) return;
    std::vector<std::function<void()>> due;
    due.swap(Held());
    // Queued rather than called, so the destructor returns without running a modal loop.
    for (auto& show : due) QTimer::singleShot(0, QCoreApplication::instance(), std::move(show));
}

void PostMessageBox(const std::string& key, const std::string& text, const std::string& caption,
                    TBoxKind kind) {
    // The key is entered at the request, not when the box opens, so two posts from one handler
    // already give one box. Without an application the test stops before the insert and no key is
    // left behind.
    if (!QCoreApplication::instance() || !Pending().insert(key).second) return;
    QTimer::singleShot(0, QCoreApplication::instance(), [key, text, caption, kind] {
        if (gHolds > 0) {
            // Shown when the hold ends; the key stays pending, so a repeat is still one box.
            Held().push_back([key, text, caption, kind] {
                struct Done {
                    const std::string& key;
                    ~Done() { Pending().erase(key); }
                } done{key};
                MessageBox(text, caption, TButtons::Ok, kind);
            });
            return;
        }
        // Frees the key when the box closes and also when MessageBox throws; a key left in the set
        // would block every later box of that key.
        struct Done {
            const std::string& key;
            ~Done() { Pending().erase(key); }
        } done{key};
        MessageBox(text, caption, TButtons::Ok, kind);
    });
}

void PostError(const std::string& key, const std::string& message) {
    PostMessageBox(key, message, ApplicationTitle(), TBoxKind::Error);
}

bool BoxPending(const std::string& key) { return Pending().count(key) != 0; }

void Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(e);
    } catch (...) {
        ShowError(std::string("未知错误"));
    }
}

}  // namespace quarnel::ui
