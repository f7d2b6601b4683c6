// What the proctor's window tests share: a workstation running the room client, the window's cells as
// shown, answers to the dialogs that the window's actions open, and main.
#pragma once

#include "proctor/ProctorWindow.h"

#include <QProcess>
#include <QTimer>

#include <functional>
#include <string>

namespace quarnel::test {

// A workstation: the room client in a process of its own, its clock at speed times real time.
class RoomClient {
  public:
    RoomClient(const std::string& settings, const std::string& zkh, const std::string& host,
               const char* speed = "60");
    ~RoomClient();
    // The next line that begins with prefix; the loop runs meanwhile.
    std::string Line(const std::string& prefix, int ms = 10000);
    int Time();
    std::string HandIn();
    void Kill();

  private:
    QProcess FProcess;
};

// The window's cell of a candidate in a column, as shown (role: the display text, or another).
std::string Cell(proctor::TProctorWindow& w, const std::string& zkh, int column, int role = Qt::DisplayRole);
// Selects the candidate's row alone.
void SelectCandidate(proctor::TProctorWindow& w, const std::string& zkh);
// Waits, the loop running, until the candidate's cell in a column begins with text; gives the
// milliseconds it took, or -1.
qint64 UntilCell(proctor::TProctorWindow& w, const std::string& zkh, int column, const std::string& text,
                 int ms);

// Answers each modal dialog as it opens, from the loop: answer returns whether it handled the dialog.
class DialogAnswers {
  public:
    explicit DialogAnswers(std::function<bool(QWidget*)> answer);
    int Answered() const { return FAnswered; }

  private:
    QTimer FTimer;
    int FAnswered = 0;
};
// Clicks Yes (or OK) on a message box; gives its text through text when given.
bool ClickYes(QWidget* modal, std::string* text = nullptr);

}  // namespace quarnel::test
