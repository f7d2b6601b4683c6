// One candidate, one live session: a workstation claims the candidate's record before it builds or reopens
// a session, and renews the claim (its heartbeat) at every minute save and change of state. The lease rows
// live in 考试机 of the system bank, one per candidate:
//   zkh        the admission number (unique index)
//   host       the workstation's host name
//   session_id this run's session (random, new for every data module)
//   contact    the last contact, whole seconds since 1970 by the bank's clock (now() on a server bank)
//   state      login, objective, typing, operation, grading, handed_in, grading_failed
//   remaining  the exam's remaining seconds at that contact
// A lease not renewed for Settings::LeaseTimeout seconds, or one whose session has handed in or failed its
// grading, holds nobody.
#pragma once

#include "session/SessionBuild.h"

#include <cstdint>
#include <string>

namespace quarnel {

namespace db {
class Connection;
}
class TExamData;

enum class TLeaseState { Login, Objective, Typing, Operation, Grading, HandedIn, GradingFailed };
// The word stored in 考试机.state.
const char* LeaseStateName(TLeaseState state);

// What a data module knows of its claim.
struct TLease {
    std::string Host;         // the workstation's host name unless a test gives another
    std::string SessionId;    // random, made with the data module
    std::string LoginStatus;  // the record's status column as the login read it (enciphered)
    TLeaseState State = TLeaseState::Login;
    bool Held = false;  // claimed and not taken over since
    bool Lost = false;  // claimed, then taken over by another workstation: store nothing more
};

// Another workstation holds the candidate, or the record changed since the login read it. What() is for
// the log; CandidateMessage() for the candidate's box.
class SessionTakenError : public SessionError {
  public:
    using SessionError::SessionError;
};
extern const char* const kSessionTakenMessage;

// Makes the lease of a new data module: this host's name and a fresh session id.
TLease NewLease();

// Claims the candidate of m for this session: in one transaction, the lease row is taken only when no
// other live session holds it, and the record's status must still be the one the login read. A refusal
// raises SessionTakenError naming the holder; a bank without 考试机 raises SessionError (it must be
// upgraded by the tool). Sets m.Lease.Held.
void ClaimSession(TExamData& m);

// The heartbeat: contact, state and remaining time into this session's lease row, one indexed update.
// False when the row is no longer this session's (another workstation took the candidate over since), or
// the write failed; never raises.
bool RenewLease(TExamData& m);
// A change of state, written at once (RenewLease).
bool SetLeaseState(TExamData& m, TLeaseState state);

// The expression for the bank's clock in whole seconds since 1970.
std::string BankNowExpr(const db::Connection& bank);

}  // namespace quarnel
