// The session as the login starts it: the exam configuration, a new session built all or nothing, an
// interrupted one continued only when its build completed, and every failure's cause kept for the proctor.
#pragma once

#include "platform/db/Database.h"
#include "session/SessionBuild.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {

// A continue asked for a session whose build never completed (the client ended inside it): the session
// must be retaken.
class IncompleteSessionError : public SessionError {
  public:
    using SessionError::SessionError;
};

class TExamData;

// The first row of sysconfig into the session state; no row leaves it as it is.
void SetSysConfig(TExamData& m);

// Moves TbKsxxk to the bank record of the admission number; false when there is none.
bool LocateCandidate(TExamData& m, const std::string& number);
// The located record into the session state (candidate, time, working folder, status), then the
// exam configuration. A status that is no number raises.
void TakeLocatedCandidate(TExamData& m);

// What the resume dialog tells a candidate who has started before, from the located record.
struct TResumeFacts {
    bool CanContinue = false;  // the working folder is still there
    bool TakenBefore = false;  // a total above zero, or less than five minutes left
};
// A zf that is no number raises.
TResumeFacts ReadResumeFacts(TExamData& m);

// The paper table open, as the workspaces read it.
void OpenPaper(TExamData& m);

// StartExam's work without its window: a new session (ksStatus 1 or -1) is built, its record reset and its
// status written, then marked complete; a continue (-2) reopens the candidate database of a completed
// build and writes status 1. Every failure raises.
void StartExamSession(TExamData& m);
// Whether the working folder holds a session whose build completed: the mark of the build's last step
// and a paper. Connects ksconn to it when it does.
bool SessionComplete(TExamData& m);

// The cause of a failed session start, on standard error and in the bank's log for `quarnel-admin show`.
// Secrets that the text might hold are blanked. Never raises.
void LogSessionFailure(TExamData& m, const std::string& cause);
// A line of the candidate's log (考试日志) with the time; secrets blanked. An error is only reported.
void LogSessionEvent(TExamData& m, const std::string& text);

// A file bank's locks are held by the clients' own processes, so a file bank shared by a room lets one
// stopped client stall the others: each session start notes its workstation (host name and work root)
// in the bank's 工作站 table, which a server bank does not need. Never fails the session.
void RecordWorkstation(TExamData& m);
// The workstations ("host:work root") that have started sessions on a bank; none for a bank without
// the table.
std::vector<std::string> BankWorkstations(db::Connection& bank);

struct TSessionLogEntry {
    std::string Time;
    std::string Text;
};
// The log entries of a candidate, oldest first; none when the bank has no log.
std::vector<TSessionLogEntry> ReadSessionLog(db::Connection& bank, const std::string& zkh);

// "mm:ss", each part at least two digits (minutes are not limited to two).
std::string FormatExamTime(std::int32_t seconds);
// What the workspaces show of the exam's remaining time.
std::string RemainingTimeText(std::int32_t seconds);

}  // namespace quarnel
