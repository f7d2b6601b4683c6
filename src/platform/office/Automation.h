// Attaching to the office applications by class, as the graders and the operation window do.
// The exam office is LibreOffice; Word, Excel and PowerPoint are views of its text, spreadsheet and
// presentation documents. Nothing here exposes a UNO type.
#pragma once

#include "platform/office/Variant.h"

#include <functional>
#include <string>
#include <vector>

namespace quarnel::office {

// How the exam office is reached and, when none runs, started.
struct TOfficeConfig {
    std::string Program = "soffice";
    std::string Pipe = "quarnel-office";  // the UNO accept pipe
    std::string ProfileUrl;               // -env:UserInstallation; empty: the account's own profile
    bool Headless = false;                // an office without windows: documents load hidden
    std::string Locale;  // LANG and LC_ALL of a started office ("zh_CN.UTF-8"); empty: this process's
    // The environment (NAME=VALUE) a started office begins from; empty: this process's.
    std::vector<std::string> Environment;
    int StartTimeoutMs = 60000;
    int StopTimeoutMs = 30000;  // for a started office to end before it is killed
    // How long one request may go unanswered before the office is killed: a read or a change, and
    // opening, storing, closing or attaching.
    int CallTimeoutMs = 10000;
    int LoadTimeoutMs = 60000;
    // The graders reach only an office that this process started: an office on the pipe that is not
    // this process's child (or its launcher's) is an error, never used.
    bool OwnOfficeOnly = false;
    // The working folder of the exam office: when set, a profile without settings gets the exam
    // office's (ExamOffice.h) before the office starts on it.
    std::string WorkFolder;
    // The profile is this run's own (MakeRunProfile): removed when the started office has ended.
    bool RunProfile = false;
};

// The session sets this once from the settings file; until then the defaults hold.
void Configure(const TOfficeConfig& config);
TOfficeConfig Configuration();
bool IsConfigured();

// Installed by the client's interface thread: while a request of that thread is with the office, it
// runs on the office's own thread and this is called every few milliseconds (the client runs its timers
// and paints, so its clock ticks through a slow office). Without one, requests run on the calling thread.
void SetOfficeWaitPump(std::function<void()> pump);

// Gives the application object for a programmatic identifier ("excel.application", ...);
// startIfNeeded false gives null when no office runs.
using TAttachFactory = std::function<ObjectRef(const std::string& progId, bool startIfNeeded)>;
// Replaces the backend (contract tests install an in-memory object model); an empty factory
// restores the LibreOffice backend. Returns the previous one.
TAttachFactory SetAttachFactory(TAttachFactory factory);

// The running application of the class, else a started one. Unknown classes raise AutomationError.
ObjectRef Attach(const std::string& progId);
// The running application of the class, or null.
ObjectRef FindRunning(const std::string& progId);

// While one of these lives, an application's Quit leaves the office process up, so a final grading
// starts and ends the office once instead of once per section. The last one ends an office that this
// process started and that has no document left.
class TOfficeKeepAlive {
  public:
    TOfficeKeepAlive();
    ~TOfficeKeepAlive();
    TOfficeKeepAlive(const TOfficeKeepAlive&) = delete;
    TOfficeKeepAlive& operator=(const TOfficeKeepAlive&) = delete;
};

// While one of these lives, the office objects keep what they read: a grading run reads each value
// once, and several properties of a range in one request. A Set or a Call through any object drops
// what was kept. A document changed otherwise (by the candidate, between two gradings) is read
// afresh by the next run; runs nest, the outermost one counts.
class TOfficeReadRun {
  public:
    TOfficeReadRun();
    ~TOfficeReadRun();
    TOfficeReadRun(const TOfficeReadRun&) = delete;
    TOfficeReadRun& operator=(const TOfficeReadRun&) = delete;
};

}  // namespace quarnel::office
