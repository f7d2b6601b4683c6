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

struct TExamWorkspaces {
    TWorkspace* SelectForm = nullptr;   // objective questions, exists for the whole exam
    TWorkspace* FloatWindow = nullptr;  // operation tasks, exists for the whole exam; shows the clock too
    // Makes a new typing window for one entry.
    std::function<std::unique_ptr<TWorkspace>()> MakeTypeForm;
    // The typing window of the entry in progress, while there is one.
    TWorkspace* TypeForm = nullptr;
};

TExamWorkspaces& Workspaces();

}  // namespace quarnel
