// The proctor's view of the exam room, read from the bank: each candidate's record, the heartbeat of the
// workstation that holds it (考试机, see SessionLease.h) and the extra time given but not yet taken up
// (加时). What the proctor may do to a session without touching its results is here too: extra time, the
// guard that keeps the tools off a live session, and the audit trail in 考试日志.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"
#include "session/Sections.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarnel {

class TExamData;
struct TFinalGradingResult;

class RoomError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TRoomState { NotStarted, Sitting, HandedIn, Failed, NoContact };
// 未开始, 考试中, 已交卷, 评分失败, 失去联系.
const char* RoomStateText(TRoomState state);
// What the heartbeat's state word says, in Chinese (登录, 客观题, 打字题, 操作题, 评分中, ...).
std::string LeaseStateText(const std::string& word);

struct TRoomRow {
    std::string Zkh, Name, Host;
    TRoomState State = TRoomState::NotStarted;
    std::string LeaseState;         // the heartbeat's word; empty without a heartbeat
    std::int32_t TimeLeft = 0;      // seconds at the reading, extra time not yet taken up included
    std::int64_t Contact = 0;       // last contact, seconds since 1970 by the bank's clock; 0: none
    std::int64_t ContactAge = 0;    // seconds from the last contact to the reading
    std::int32_t PendingExtra = 0;  // seconds given, not yet taken up by the client
    std::array<std::optional<std::int64_t>, section::kCount> Tenths;  // graded sections, tenths of a mark
    std::optional<std::int32_t> Total;
    std::string Faults;  // the grading faults that the log holds since the session's last start

    // The time left goes down while the session is live.
    bool CountsDown() const { return State == TRoomState::Sitting; }
};

struct TRoomCounts {
    int NotStarted = 0, Sitting = 0, HandedIn = 0, Failed = 0, NoContact = 0;
};

struct TRoom {
    std::int64_t BankNow = 0;    // the bank's clock at the reading
    std::vector<TRoomRow> Rows;  // in admission number order
    TRoomCounts Counts() const;
};

// One reading of the room in four selects (records, heartbeats, extra time, grading entries of the log).
// A heartbeat older than s.NoContactAfter seconds is no contact. A bank without 考试机 or 加时 raises
// RoomError (quarnel-admin upgrade adds them).
TRoom ReadRoom(const Settings& s, db::Connection& bank);

// "12:05 (8 秒前)", or "无联系" / "未联系" when the heartbeat is older than the bound or there is none.
std::string LastContactText(const TRoomRow& row, std::int64_t noContactAfter);

// Gives a candidate minutes more, results untouched. A candidate not started gets them in the record's
// exam time; a started one as extra time that the client takes up at its next minute save (or at the
// first save of a continue). Refused (RoomError) for an unknown candidate, one who has handed in, and
// minutes outside 1..600. The audit trail gets an entry; gives what was done, for the proctor.
std::string GiveExtraTime(const Settings& s, db::Connection& bank, const std::string& zkh, int minutes,
                          const std::string& by);

// The minute save of a running session: the heartbeat, the extra time given since (added to m.kssj and
// logged), then the remaining time in the record. A session taken over stores nothing more.
void SaveRemainingTime(TExamData& m);

// The live session that holds a candidate: a heartbeat newer than s.NoContactAfter seconds whose session
// has not handed in or failed. Gives its description ("workstation ws-3, typing, last contact 12 s ago"),
// or nothing.
std::optional<std::string> LiveSessionOf(const Settings& s, db::Connection& bank, const std::string& zkh);

// Takes the candidate from whatever session holds it: a client still running stores nothing more (its
// next heartbeat finds the claim gone), and the next login may claim it. The host and last contact stay
// for the room. Used before the tool writes over a record (reset, finish).
void EndLease(db::Connection& bank, const std::string& zkh);

// The audit trail: an entry in 考试日志 with the bank's time, "[host] text"; on a server bank the
// proctor's window is told (NotifyRoom). Errors pass.
void StoreAuditEntry(db::Connection& bank, const std::string& zkh, const std::string& host,
                     const std::string& text);
// The same, never raising: a failure is on standard error.
void AppendAudit(db::Connection& bank, const std::string& zkh, const std::string& host,
                 const std::string& text);
// The same for a data module's candidate from its workstation.
void AppendAudit(TExamData& m, const std::string& text);
// "final grading done: total N" or "final grading failed: ..." for the result.
void AuditGradingOutcome(TExamData& m, const TFinalGradingResult& result);
// This machine's host name.
std::string ThisHost();

// The channel of LISTEN/NOTIFY that a server bank's proctor's window listens on.
inline constexpr const char* kRoomChannel = "quarnel_room";
// Tells the listening proctor's windows that the room changed (a server bank; nothing on a file bank).
// Never raises.
void NotifyRoom(db::Connection& bank);

}  // namespace quarnel
