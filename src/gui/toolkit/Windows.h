// Window kinds of the exam: fixed dialogs that only their own buttons (or the exam clock) close,
// title bars without a window menu, and the application's main window.
#pragma once

#include <QDialog>

namespace quarnel::ui {

// A title bar with the caption only: no window menu, so no close, minimise or maximise box.
Qt::WindowFlags PlainTitleBar(Qt::WindowType kind);

// The frame of a window under a window manager: a title and a border, no minimise, maximise or close
// box and none of those actions (Qt asks for every one when a window names none of them). Written to
// the native window whenever it is shown; nothing on a platform other than X11.
void FrameWithoutButtons(QWidget* window);
// Writes those hints again after the native window's flags changed (Qt then rewrites its own).
void RenewFrameHints(QWindow* window);

// Keeps a window from being minimised away to an empty screen: a window manager offers minimising
// whatever the title bar shows, and a minimised window comes straight back.
void KeepOnScreen(QWidget* window);

// A modal window without a close box. It refuses a close unless its modal result is -1; Escape does
// nothing. Its own buttons end it with CloseModal.
class TFixedDialog : public QDialog {
  public:
    explicit TFixedDialog(QWidget* parent = nullptr);

    int ModalResult() const { return FModalResult; }
    // Sets the modal result and ends the modal loop with it.
    void CloseModal(int result);
    // Runs the modal loop (the exam clock and other timers keep running in it) and gives the result.
    int ShowModal();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    int FModalResult = 0;
};

// The window that stands for the application (the main exam window once it exists); other windows
// centre over it.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();
// Moves a window so that it is centred over another (or the primary screen when there is none).
void CentreOver(QWidget* window, const QWidget* over);

}  // namespace quarnel::ui
