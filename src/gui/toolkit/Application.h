// The exam client's application object: an error that no handler catches goes to the standard error box.
#pragma once

#include <QApplication>

#include <string>

namespace quarnel::ui {

class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);
    // Errors escaping an event handler are shown; the window stays as it was.
    bool notify(QObject* receiver, QEvent* event) override;
    // The application's message loop; gives its exit code.
    int Run();
    bool Running() const { return FRunning; }

  private:
    bool FRunning = false;
};

// Marks the process non-dumpable and without core dumps: it holds the installation's secrets in memory,
// which neither a core file nor another process of the candidate's account may read. False when the system
// refused.
bool ProtectProcessMemory();

// Ends the application's message loop, with every modal loop inside it. Before the loop runs (the login,
// widget tests) it does nothing, so nested loops run later are not cut short.
void EndApplication();

// The application title, shown by the standard error box. It is not Qt's display name: Qt would append
// that to every window's title bar, and the titles are the windows' captions alone.
void SetApplicationTitle(const std::string& title);
std::string ApplicationTitle();

}  // namespace quarnel::ui
