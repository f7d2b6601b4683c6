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
};

// The application title, shown by the standard error box and the task bar.
void SetApplicationTitle(const std::string& title);

}  // namespace quarnel::ui
