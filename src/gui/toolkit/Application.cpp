/*
 * Turns exceptions that escape an event handler into an error box and records whether the main
 * loop started by Run is active, so that EndApplication acts only inside it. It also holds the
 * title that error boxes use, and the process settings that keep memory out of dumps.
 */
#include "gui/toolkit/Application.h"

#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"

#include <sys/prctl.h>
#include <sys/resource.h>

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
    // Reached only after an exception: the event then counts as not handled.
    return false;
}

int TApplication::Run() {
    FRunning = true;
    const int rc = exec();
    FRunning = false;
    return rc;
}

bool ProtectProcessMemory() {
    const rlimit none{0, 0};
    // Both calls are made before the results are joined, so a refusal here does not skip the
    // prctl.
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool noDump = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCore && noDump;
}

void EndApplication() {
    auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance());
    if (app && app->Running()) QCoreApplication::exit(0);
}

namespace {
std::string& TheTitle() {
    static std::string title;
    return title;
}
}  // namespace

void SetApplicationTitle(const std::string& title) { TheTitle() = title; }
std::string ApplicationTitle() { return TheTitle(); }

}  // namespace quarnel::ui
