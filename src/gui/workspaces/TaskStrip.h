// The operation-task window: a narrow strip above the office windows with one task per tab, the
// folder or document of the task, the exam clock, on-the-spot grading in a mock exam, and a return
// that saves and closes every office document first.
#pragma once

#include "exam/PaperAccess.h"
#include "gui/toolkit/Windows.h"

#include <QPoint>

#include <memory>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QFrame;

namespace quarnel {

class TExamData;

namespace ui {
class TTopmostSuspension;
}

// What one tab selects: its task's question pattern, how its open button reads, and the section whose
// grader and document (none: the working folder itself) it works with.
struct TFloatTab {
    const char* Text;
    const char* Pattern;
    const char* OpenCaption;
    int Kind;
};

class TTaskStrip : public ui::TFixedDialog {
  public:
    static constexpr int kTabCount = 4;
    static const TFloatTab& Tab(int index);

    explicit TTaskStrip(TExamData& exam, QWidget* parent = nullptr);
    ~TTaskStrip() override;

    // Shown modally by the main window, which hides itself first.
    int ShowModal();

    // Decides once whether on-the-spot grading is offered.
    void FormCreate();
    // Loads the selected tab's task; runs on every tab change and every activation.
    void Tc1Change();
    void OpenBitBtnClick();
    void btnGradeClick();
    void BitBtn1Click();
    void btnExpandClick();
    // "返回主界面": saves and closes the office documents, then leaves. Also the exam clock's time-out.
    void ExitBitBtnClick();

    int TabIndex() const;
    void SetTabIndex(int index);
    // The last normal position, taken when the window shrinks or grows.
    QPoint Pos() const { return FPos; }
    // The file that the tab opens and grades, found below the working folder whatever its letter case.
    static std::string TabTarget(int index, const std::string& ksPath);

    QWidget* Tc1;
    QTabBar* Tc1Tabs;
    QPlainTextEdit* stlrMemo;
    QPushButton* btnGrade;
    QFrame* Panel1;
    QPushButton* BitBtn1;
    QLabel* stTime;
    QPushButton* OpenBitBtn;
    QPushButton* ExitBitBtn;
    QFrame* Panel2;
    QLabel* stTime1;
    QPushButton* btnExpand;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Saves and closes the office documents and leaves; false when they could not be closed.
    bool FormClose();
    // Tc1Change on showing and activation.
    void LoadTask();
    void OpenFolder();
    void OpenDocument(const std::string& path);
    // Shrunk or grown: the clock strip alone, or the whole window, at the last normal position.
    void Place(bool shrunk);
    void Layout();
    // Raises the strip above a window that the office has just brought up.
    void KeepAbove();
    // An office dialog or message box opened (open > 0) or the last one closed: the strip steps
    // below it while it is open and comes back on top afterwards.
    void OfficeDialogs(int open);
    void WatchOfficeDialogs();

    TExamData& FData;
    TOperationTask FTask;  // the task of the tab shown, as loaded
    QPoint FPos;
    bool FLoadFailed = false;
    std::unique_ptr<ui::TTopmostSuspension>
        FBelowDialog;  // an activation does not repeat the box of a load that keeps failing
};

}  // namespace quarnel
