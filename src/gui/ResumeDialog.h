// The resume dialog: a candidate who has started before retakes or continues with a proctor's password,
// or leaves. Its results are the status codes -1 (retake), -2 (continue) and -3 (exit).
#pragma once

#include "gui/toolkit/Windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace quarnel {

class TExamData;

class TResumeDialog : public ui::TFixedDialog {
  public:
    explicit TResumeDialog(TExamData& exam, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label1;
    QLineEdit* edtPw;
    QLabel* Label4;
    QPushButton* btRetry;
    QPushButton* btContinue;
    QPushButton* btExit;

    // Fills the texts from the working folder and the candidate's record at the current position of
    // TbKsxxk; a zf or zsj that is not a number raises before the dialog shows.
    void FormShow();
    // FormShow, then the modal loop.
    int Execute();

    void btRetryClick();
    void btContinueClick();
    void btExitClick();

  private:
    void CheckPassword(const std::string& password, int result);
    // Wrong tries so far; after each the buttons wait 1, 2, 4 … s (a timer: the loop and the clock go on).
    int FWrongTries = 0;
    bool FContinueAllowed = false;
    QTimer* FLockout = nullptr;

    TExamData& FData;
};

}  // namespace quarnel
