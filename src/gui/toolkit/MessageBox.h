// Message boxes and the standard error box. Every box is shown with the stay-on-top state of the
// application's windows suspended, so it appears above a topmost window and the window comes back after.
#pragma once

#include <QPointer>
#include <QWindow>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace quarnel::ui {

enum class TButtons { Ok, YesNo };
enum class TBoxKind { Information, Warning, Question, Error };

// Modal results as the windows compare them.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct TBoxRequest {
    std::string Text;  // as given; carriage returns included
    std::string Caption;
    TButtons Buttons = TButtons::Ok;
    TBoxKind Kind = TBoxKind::Information;
};

// Answers boxes instead of a person (widget tests). Called while the box would be open, with the
// stay-on-top state suspended, so it may run whatever a person's wait would let run.
using TBoxHook = std::function<TModalResult(const TBoxRequest&)>;
// Installs a hook; returns the previous one. An empty hook shows real boxes.
TBoxHook SetMessageBoxHook(TBoxHook hook);

// Shows a box modally (its own event loop: timers keep running) and gives mrOk, mrYes or mrNo.
TModalResult MessageBox(const std::string& text, const std::string& caption, TButtons buttons,
                        TBoxKind kind = TBoxKind::Information);

// Shows an OK box once the handler that asks for it has returned, so that the handler's own timer fires
// again while the box is open (Qt never re-enters a timer's handler). While a box of the same key is open
// or waiting, a new request of that key is dropped: one box at a time.
void PostMessageBox(const std::string& key, const std::string& text, const std::string& caption,
                    TBoxKind kind);
// The standard error box, posted the same way.
void PostError(const std::string& key, const std::string& message);
// While one lives, posted boxes wait instead of opening (the final grading goes on without anyone
// pressing OK); they open, in order, once the last hold ends.
class TBoxHold {
  public:
    TBoxHold();
    ~TBoxHold();
    TBoxHold(const TBoxHold&) = delete;
    TBoxHold& operator=(const TBoxHold&) = delete;
};
// A box of the key is open or waiting.
bool BoxPending(const std::string& key);

// The application's standard error box: the error's message under the application title.
void ShowError(const std::exception& error);
void ShowError(const std::string& message);

// Runs a handler; an error that it lets through goes to the standard error box and the window stays
// as it was. Every window handler is entered through here.
void Guard(const std::function<void()>& handler);

// Takes the stay-on-top state off every visible top-level window while it lives.
class TTopmostSuspension {
  public:
    TTopmostSuspension();
    ~TTopmostSuspension();
    TTopmostSuspension(const TTopmostSuspension&) = delete;
    TTopmostSuspension& operator=(const TTopmostSuspension&) = delete;

  private:
    std::vector<QPointer<QWindow>> FSuspended;
};

}  // namespace quarnel::ui
