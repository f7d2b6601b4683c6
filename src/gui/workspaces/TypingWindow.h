// The typing test window: the candidate copies a source text into the typing box under a budget of
// 900 seconds that may be spread over several visits.
#pragma once

#include "exam/TypingPlan.h"
#include "gui/toolkit/Windows.h"

#include <QPlainTextEdit>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QTimer;

namespace quarnel {

class TExamData;

// The typing box takes typed and input-method text but nothing pasted or dropped, whatever the route
// (keys, context menu, middle button, drag and drop). Both boxes are plain-text editors carrying character
// formats: their layout redoes only the changed paragraph, so a keystroke costs the same anywhere in a
// long text.
class TTypingBox : public QPlainTextEdit {
  public:
    explicit TTypingBox(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

  protected:
    bool canInsertFromMimeData(const QMimeData*) const override { return false; }
    void insertFromMimeData(const QMimeData*) override {}
};

class TTypingWindow : public ui::TFixedDialog {
  public:
    // The typing clock's budget on a first visit, in seconds.
    static constexpr std::int32_t kBudget = 900;

    explicit TTypingWindow(TExamData& exam, QWidget* parent = nullptr);
    ~TTypingWindow() override;

    // Loads the source, the typed text and the budget from the typing question; starts the typing clock.
    // Runs when the window is first shown.
    void FormShow();
    // One second of the typing clock.
    void Timer1Timer();
    // Colours what was added to the typing box and moves the source's underline.
    void targetRichChange();
    // "退出打字题": stores the typed text and the budget, writes the typing score line and leaves. Also run
    // by the typing clock and the exam clock when time runs out.
    void ExitBitBtnClick();
    // The window closes only after its exit.
    bool FormCloseQuery() const { return ModalResult() == -1; }

    // Gives the characters start .. start + length - 1 of a box the colour and style (clipped to its text).
    static void MarkRange(QPlainTextEdit* box, int start, int length, TMarkStyle style, TMarkColour colour);

    // How far the typed text has been coloured.
    std::int32_t CurrentPos() const { return FPlan.CurrentPos(); }
    std::int32_t Time() const { return FTime; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A key that reached the window itself.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TExamData& FData;
    // Stores the typed text and the budget in the typing question's row and writes the score line.
    void StoreTyping();
    void LoadTyped(const std::string& stHj);
    void LeaveWithoutStoring(const std::string& why);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPlainTextEdit* SourceRich;
    QLabel* Label3;
    QLabel* stExamTime;  // the exam's remaining time
    TTypingBox* targetRich;
    QPushButton* ExitBitBtn;
    QTimer* Timer1;

    std::int32_t FTime = kBudget;
    TTypingPlan FPlan;
    bool FShown = false;
    bool FLoaded = false;   // only a loaded window may store: an empty box must never replace stored typing
    bool FMarking = false;  // our own formatting changes the box too
};

}  // namespace quarnel
