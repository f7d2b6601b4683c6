// The exam office of one client run: its own profile, the record of the process that it is, and the
// hand-over of an office that an earlier run left behind (its documents stored, the process ended,
// the stale lock files of the documents removed). Nothing here exposes a UNO type.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::office {

// Which office a run started: its launcher process as the kernel knows it, and where it listens.
struct TOfficeRecord {
    pid_t Pid = 0;
    std::uint64_t StartTime = 0;  // field 22 of /proc/PID/stat: a reused pid has another
    uid_t Uid = 0;
    std::string Pipe;
    std::string Profile;  // the profile folder, removed once the office is gone
};

// The record of a running process, or none when there is no such process.
std::optional<TOfficeRecord> ProcessRecord(pid_t pid);
// Whether the process of the record still runs and is still that process (same start time, owner).
bool StillRuns(const TOfficeRecord& record);

// Called on this process's thread each time it has started an office (with the record of it).
void SetOfficeStartedHandler(std::function<void(const TOfficeRecord&)> handler);

// A fresh profile folder of this run (mode 0700 below the temporary folder), as a file URL.
std::string MakeRunProfile();
// The exam office's settings, written as the profile's registrymodifications.xcu: Chinese user
// interface, no alien-format warning, the task's own format as the default of every save, the working
// folder as the default folder of Open and Save As, the office's own dialogs, no start centre, no tip
// of the day, no recovery or auto-save.
std::string ExamProfileSettings(const std::string& workFolder);
void WriteExamProfile(const std::string& profileDir, const std::string& workFolder);

struct THandover {
    bool Found = false;                  // the recorded office still ran
    bool Ended = false;                  // and is gone now
    std::vector<std::string> Stored;     // documents below the folder stored with the candidate's changes
    std::vector<std::string> Unchanged;  // documents below the folder open without a change
    std::vector<std::string> Failed;     // "path: why" of documents that could not be stored
    std::string Error;                   // why the office could not be reached or ended
};
// Takes an office of an earlier run over: when the record's process still runs, every document it
// has open below folder is stored in its own format, then the office is ended (terminated, killed
// when it does not end). The record's profile is removed once the process is gone.
THandover TakeOverOffice(const TOfficeRecord& record, const std::string& folder, int timeoutMs = 30000);

// Reports each time an office dialog or message box opens or closes: the number open now. Called on
// an office thread, never this program's main thread. Registered with the office's toolkit on the
// connection held now (again after a new connection); nothing when no office is connected. An empty
// handler stops the reports.
void WatchOfficeDialogs(std::function<void(int openDialogs)> handler);

// Raises AutomationError when the exam office cannot be reached (started when none runs).
void RequireOffice();

// The lock file of a document: .~lock.NAME# beside it.
std::string LockFileOf(const std::string& document);
// Whether the lock file's owner is gone: no process holds the document locked or has a process on the
// profile that the lock names. A missing lock is not stale.
bool LockIsStale(const std::string& lockFile);
// Removes the stale lock files of the documents in folder (not below it); gives the documents.
std::vector<std::string> RemoveStaleLocks(const std::string& folder);

}  // namespace quarnel::office
