// The login window: the admission number, the confirmation, the resume choice and the session start.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quarnel {

class TExamData;

class TLoginWindow : public QDialog {
  public:
    explicit TLoginWindow(TExamData& exam, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label1;
    QLineEdit* userId;
    QPushButton* BtSubmit;
    QPushButton* BtCancel;

    // Keys typed into userId; acts on Enter (13) only.
    void userIdKeyPress(char16_t key);
    // The exam configuration into the session state.
    void SetSysConfig();
    void BtSubmitClick();
    // Builds or reopens the session, writes the status and closes with OK; a failure closes with -1.
    void StartExam();
    void BtCancelClick();
    // The session could not be started: the run ends with a failure status.
    bool SessionFailed() const { return FSessionFailed; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* e) override;

  private:
    void Lookup(const std::string& number);
    // A continue with a folder that differs from the latest seal: shown and logged; false when the
    // proctor stops the continue.
    bool AcceptFolderAgainstSeal();
    // 开始考试 enabled and focused.
    void Confirmed();
    TExamData& FData;
    bool FSessionFailed = false;
};

}  // namespace quarnel
