// The workspaces as the main window and the exam clock reach them. The program entry registers the ones
// that exist; a button whose workspace is not registered is disabled.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace quarnel {

class TWorkspace {
  public:
    virtual ~TWorkspace() = default;
    virtual QWidget* Window() = 0;
    // Shows the workspace modally; returns when the candidate has left it. The workspace shows the main
    // window again when it is left.
    virtual void ShowModal() = 0;
    // The time-out's exit: stores what the workspace must store, asks nothing, and leaves.
    virtual void ForcedExit() = 0;
};

// A window of the exam as a workspace. Exit is the window's way out that asks nothing (its return, or the
// forced form of it), which the clock runs at the time-out. Made on a window, it refers to it; given one,
// it owns it (the typing window is made anew for each entry).
template <class Form, void (Form::*Exit)()>
class TFormWorkspace : public TWorkspace {
  public:
    explicit TFormWorkspace(std::unique_ptr<Form> owned) : FOwned(std::move(owned)), FForm(*FOwned) {}
    explicit TFormWorkspace(Form& form) : FForm(form) {}
    QWidget* Window() override { return &FForm; }
    void ShowModal() override { FForm.ShowModal(); }
    void ForcedExit() override { (FForm.*Exit)(); }
    Form& Dialog() { return FForm; }

  private:
    std::unique_ptr<Form> FOwned;
    Form& FForm;
};

struct TExamWorkspaces {
    TWorkspace* SelectForm = nullptr;   // objective questions, exists for the whole exam
    TWorkspace* FloatWindow = nullptr;  // operation tasks, exists for the whole exam; shows the clock too
    // Makes a new typing window for one entry.
    std::function<std::unique_ptr<TWorkspace>()> MakeTypeForm;
    // The typing window of the entry in progress, while there is one.
    TWorkspace* TypeForm = nullptr;
    // Makes the score report that the hand-in of a mock exam shown on the client opens; none shows none.
    std::function<std::unique_ptr<TWorkspace>()> MakeScoreReport;
};

TExamWorkspaces& Workspaces();

}  // namespace quarnel
