// The main exam window: the candidate, the remaining time, the three workspaces and the hand-in.
// It accepts one close, and only with the close mark that the hand-in or the exam clock sets.
#pragma once

#include "gui/toolkit/PictureButton.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <cstdint>

namespace quarnel {

class TExamData;

class TMainWindow : public QWidget {
  public:
    explicit TMainWindow(TExamData& exam, QWidget* parent = nullptr);
    ~TMainWindow() override;

    QFrame* Panel2;
    QLabel* Image1;
    ui::TPictureButton* btnKGT;
    ui::TPictureButton* btnCZT;
    ui::TPictureButton* btnDZT;
    ui::TPictureButton* btnJJ;
    QFrame* Panel1;
    QLabel* Label2;
    QLabel* stUserName;
    QLabel* Label3;
    QLabel* stUserID;
    QLabel* Label1;
    QLabel* stTime;

    void FormCreate();
    void FormShow();
    void btnKGTClick();
    void btnDZTClick();
    void btnCZTClick();
    void btnJJClick();
    // True when the close is accepted.
    bool FormCloseQuery();
    void FormClose();
    // The final grading and the last window; errors pass to the caller.
    void FinishExam();

    // Sets the close mark and closes the window (the hand-in and the time-out).
    void CloseMarked();
    bool CloseMark() const { return FModalResult == -1; }
    std::int32_t CloseCount() const { return closenum; }
    // How often the exam was ended here (FormClose ran).
    int Finished() const { return FFinished; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Layout();
    void OpenPaper();

    TExamData& FData;
    std::int32_t closenum = 0;
    int FModalResult = 0;
    int FFinished = 0;
    QWidget* FStage;  // the design area, centred in Panel2 whatever the screen size
};

}  // namespace quarnel
