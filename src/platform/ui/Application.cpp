#include "platform/ui/Application.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/MessageBox.h"

namespace quarnel::ui {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The run ends when the main exam window has closed, not when the login (the first window) does.
    setQuitOnLastWindowClosed(false);
    setFont(Font("MS Sans Serif", 13));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowError(e);
    } catch (...) {
        ShowError(std::string("未知错误"));
    }
    // Tells Qt that the event was not handled.
    return false;
}

int TApplication::Run() {
    FRunning = true;
    const int rc = exec();
    FRunning = false;
    return rc;
}

void EndApplication() {
    // Null without an application object, or when it is of another class.
    auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance());
    if (app && app->Running()) QCoreApplication::exit(0);
}

void SetApplicationTitle(const std::string& title) {
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

}  // namespace quarnel::ui
