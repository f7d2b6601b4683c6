// The progress window of the final grading: a borderless, stay-on-top box with a warning, the line of
// the section being graded and a bar. The graders never see it; they report through TProcessManager.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quarnel {

class TProgressWindow : public QWidget {
  public:
    explicit TProgressWindow(QWidget* parent = nullptr);

    std::string Info() const;
    // Also lets the application process its pending messages, so the window repaints between reports.
    void SetInfo(const std::string& info);
    std::int32_t Min() const;
    void SetMin(std::int32_t v);
    std::int32_t Max() const;
    void SetMax(std::int32_t v);
    std::int32_t Position() const;
    // Kept within Min..Max; processes pending messages as SetInfo does.
    void SetPosition(std::int32_t v);
    bool Canceled() const { return FCanceled; }
    void SetCanceled(bool v) { FCanceled = v; }

    // Shows the window centred on the desktop.
    void ShowCentred();

  private:
    void FormCreate();
    void btnCancelClick();
    // A new range keeps the position, clamped into it: the bar alone would reset a position outside it.
    void KeepPositionInRange(std::int32_t previous);

    QFrame* Shape1;
    QFrame* Panel1;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* lbInfo;
    QProgressBar* pb;
    QPushButton* btnCancel;
    bool FCanceled = false;
};

// Makes every progress display of TProcessManager a TProgressWindow window.
void InstallProgressWindow();

}  // namespace quarnel
