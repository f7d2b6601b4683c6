/*
 * Gives the proctor's view of the exam room and the actions on it, and the client's regular save
 * of the remaining time. ReadRoom joins heartbeats, waiting extra time, logged faults and
 * deciphered records into one row per candidate. GiveExtraTime leaves time for a started candidate
 * in a table from which SaveRemainingTime collects it, so the two sides meet only through the
 * bank. Heartbeat ages and log times are taken on the bank's clock, because the machines' own
 * clocks may differ. Stored log entries and ended leases call NotifyRoom, which signals only on a
 * PostgreSQL bank.
 */
#include "session/Room.h"

#include "common/FieldCipher.h"
#include "common/Lines.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/RecordWrites.h"
#include "session/Session.h"
#include "session/SessionLease.h"
#include "session/Totals.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <map>

namespace quarnel {

namespace {

bool IsServer(const db::Connection& bank) {
    std::string provider = bank.Params().Provider;
    // The cast matters: std::tolower is undefined for a negative char.
    for (char& c : provider) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return provider == "postgresql";
}

// The bank's clock as the log's text, "2027-01-02 09:30:00".
std::string BankTimeTextExpr(const db::Connection& bank) {
    // This is SQL text to be joined into a statement, so the bank evaluates it when the statement
    // runs.
    if (IsServer(bank)) return "to_char(now(), 'YYYY-MM-DD HH24:MI:SS')";
    return "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')";
}

std::int64_t BankNow(db::Connection& bank) {
    const auto rows = bank.Select("select " + BankNowExpr(bank), {}, nullptr);
    return rows.at(0).Values.at(0).AsInteger();
}

// The heartbeat's states of a session that is still going.
bool ActiveLeaseState(const std::string& word) {
    // Handed in, grading failed and the empty state that EndLease writes are not in this list, so
    // a session in one of them does not count as live, however fresh its contact.
    for (const TLeaseState s : {TLeaseState::Login, TLeaseState::Objective, TLeaseState::Typing,
                                TLeaseState::Operation, TLeaseState::Grading})
        if (word == LeaseStateName(s)) return true;
    return false;
}

std::string Decoded(const db::Value& v, const Settings& s, const text::Codepage& cp) {
    return v.IsNull() ? std::string() : DecodeField(v.AsText(), s.FieldKey, cp);
}

// Takes the deciphered status; an empty one, from a Null column or a record that did not decipher,
// counts as not started.
bool Started(const std::string& status) { return !status.empty() && status != "0"; }

// The record's columns that the room reads: zkh, xm, zsj, status, the seven sections, zf.
std::string RecordColumns() {
    // The order is fixed by position: zkh 0, xm 1, zsj 2, status 3, the seven sections 4 to 10, zf
    // 11. A column added before the sections moves kFirstSection and the indexes used in
    // ReadRecord and ReadRoom.
    std::string list = "zkh, xm, zsj, status";
    for (const std::string& c : SectionColumns()) list += ", " + c;
    return list + ", zf";
}
constexpr std::size_t kFirstSection = 4;
constexpr std::size_t kTotalColumn = kFirstSection + section::kCount;

// A record deciphered; Readable false when one of its columns does not decipher.
struct TRecord {
    bool Readable = true;
    std::string Status, Total;
    std::array<std::string, section::kCount> Sections;

    // Started, and every section that the final grading grades is stored.
    bool Graded() const {
        if (!Readable || !Started(Status)) return false;
        // Only the exact text "NULL" means not graded. An empty section counts as graded, since
        // the final grading stores the empty text when the paper has no question of that kind. The
        // typing test is not checked here because the final grading does not grade it.
        for (int kind : FinalGradingKinds())
            if (Sections[static_cast<std::size_t>(kind)] == "NULL") return false;
        return true;
    }
};

TRecord ReadRecord(const Settings& s, const text::Codepage& cp, const db::Row& row) {
    TRecord r;
    try {
        // The status is deciphered first, so it can be filled in even when a later column fails
        // and Readable turns false.
        r.Status = Decoded(row.Values.at(3), s, cp);
        for (std::size_t k = 0; k < r.Sections.size(); ++k)
            r.Sections[k] = Decoded(row.Values.at(kFirstSection + k), s, cp);
        r.Total = Decoded(row.Values.at(kTotalColumn), s, cp);
    } catch (const std::exception&) {
        r.Readable = false;
    }
    return r;
}

std::vector<db::Row> RequireTable(db::Connection& bank, const std::string& sql, const char* table) {
    try {
        return bank.Select(sql, {}, nullptr);
    } catch (const db::DbError& e) {
        // Every database error on these tables becomes a RoomError that names the table and the
        // upgrade command, since a missing table is the case a proctor can put right.
        throw RoomError(std::string("the room cannot be read from table ") + table + " (" + e.what() +
                        "); a bank made by an older version needs `quarnel-admin upgrade`");
    }
}

std::string ClockText(std::int64_t epoch) {
    const std::time_t t = static_cast<std::time_t>(epoch);
    std::tm tm{};
    // The epoch comes from the bank, but it is shown in this machine's time zone.
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

// Extra time waiting for a candidate's client, taken once: a row deleted by this call is this call's.
std::int32_t TakeExtraTime(TExamData& m) {
    std::int64_t taken = 0;
    try {
        const auto rows = m.sysconn.Select("select id, seconds from 加时 where zkh = :v_zkh order by id",
                                           {{"v_zkh", db::Value(m.kszkh)}}, nullptr);
        // The delete's row count decides who gets a grant: if another call removed the row first,
        // the count is 0 and its seconds are not added, so no grant is taken twice.
        for (const db::Row& r : rows)
            if (m.sysconn.Execute("delete from 加时 where id = :v_id", {{"v_id", r.Values.at(0)}}) == 1)
                taken += r.Values.at(1).AsInteger();
    } catch (const std::exception& e) {
        // A failure is only logged. Seconds whose rows were already deleted stay in the sum and
        // are still returned.
        std::cerr << "quarnel-client: the extra time of " << m.kszkh << " could not be read: " << e.what()
                  << std::endl;
    }
    // Holds one call's sum between 0 and 36000 seconds, the 600 minutes that a single grant may
    // reach, so the cast cannot overflow.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(taken, 0, 600 * 60));
}

}  // namespace

const char* RoomStateText(TRoomState state) {
    switch (state) {
        case TRoomState::NotStarted:
            return "未开始";
        case TRoomState::Sitting:
            return "考试中";
        case TRoomState::HandedIn:
            return "已交卷";
        case TRoomState::Failed:
            return "评分失败";
        case TRoomState::NoContact:
            return "失去联系";
    }
    return "";
}

std::string LeaseStateText(const std::string& word) {
    static const std::map<std::string, std::string> texts = {{"login", "登录"},
                                                             {"objective", "客观题"},
                                                             {"typing", "打字题"},
                                                             {"operation", "操作题"},
                                                             {"grading", "评分中"},
                                                             {"handed_in", "已交卷"},
                                                             {"grading_failed", "评分失败"}};
    const auto it = texts.find(word);
    // A word without a translation is shown as it is, which includes the empty state of an ended
    // lease.
    return it == texts.end() ? word : it->second;
}

TRoomCounts TRoom::Counts() const {
    TRoomCounts c;
    for (const TRoomRow& r : Rows) {
        switch (r.State) {
            case TRoomState::NotStarted:
                ++c.NotStarted;
                break;
            case TRoomState::Sitting:
                ++c.Sitting;
                break;
            case TRoomState::HandedIn:
                ++c.HandedIn;
                break;
            case TRoomState::Failed:
                ++c.Failed;
                break;
            case TRoomState::NoContact:
                ++c.NoContact;
                break;
        }
    }
    return c;
}

TRoom ReadRoom(const Settings& s, db::Connection& bank) {
    const text::Codepage cp(s.Codepage);
    TRoom room;
    room.BankNow = BankNow(bank);
    struct TBeat {
        std::string Host, State;
        std::int64_t Contact = 0, Remaining = 0;
    };
    std::map<std::string, TBeat> beats;
    // The select order is host 1, contact 2, state 3, while TBeat takes the state before the
    // contact; hence the crossed indexes.
    for (const db::Row& r :
         RequireTable(bank, "select zkh, host, contact, state, remaining from 考试机", "考试机"))
        beats[r.Values.at(0).AsText()] = {r.Values.at(1).AsText(), r.Values.at(3).AsText(),
                                          r.Values.at(2).AsInteger(), r.Values.at(4).AsInteger()};
    std::map<std::string, std::int64_t> extra;
    for (const db::Row& r : RequireTable(bank, "select zkh, sum(seconds) from 加时 group by zkh", "加时"))
        extra[r.Values.at(0).AsText()] = r.Values.at(1).AsInteger();
    // The grading faults since each session's last start or completed grading.
    std::map<std::string, std::string> faults;
    for (const db::Row& r :
         RequireTable(bank,
                      "select zkh, nr from 考试日志 where nr like '%final grading%' or nr like '%session "
                      "built%' or nr like '%session continued%' order by sj",
                      "考试日志")) {
        const std::string nr = r.Values.at(1).AsText();
        std::string& f = faults[r.Values.at(0).AsText()];
        const bool grading = nr.find("final grading") != std::string::npos;
        // Rows come in time order, so each start, continue or completed grading wipes what was
        // gathered before it. With "final grading failed", "session continued" and another "final
        // grading failed", only the last remains. AuditGradingOutcome writes the "final grading
        // done" text matched here; changing one wording without the other would leave old faults
        // standing.
        if (nr.find("final grading done") != std::string::npos || !grading)
            f.clear();
        else
            f += (f.empty() ? "" : "\n") + nr;
    }

    for (const db::Row& r :
         bank.Select("select " + RecordColumns() + " from 考生信息 order by zkh", {}, nullptr)) {
        TRoomRow row;
        row.Zkh = r.Values.at(0).AsText();
        row.Name = r.Values.at(1).AsText();
        const TRecord rec = ReadRecord(s, cp, r);
        const auto beat = beats.find(row.Zkh);
        // A row whose contact is still 0 is treated as no heartbeat at all, so its host, state and
        // remaining time are ignored.
        const bool hasBeat = beat != beats.end() && beat->second.Contact > 0;
        if (hasBeat) {
            row.Host = beat->second.Host;
            row.LeaseState = beat->second.State;
            row.Contact = beat->second.Contact;
            row.ContactAge = std::max<std::int64_t>(0, room.BankNow - row.Contact);
        }
        if (const auto e = extra.find(row.Zkh); e != extra.end())
            row.PendingExtra = static_cast<std::int32_t>(e->second);
        const bool graded = rec.Graded();
        if (rec.Readable) {
            for (std::size_t k = 0; k < rec.Sections.size(); ++k) {
                try {
                    row.Tenths[k] = SectionTenths(static_cast<int>(k), rec.Sections[k]);
                } catch (const std::exception&) {
                    // A line that does not parse is for `results` to name.
                }
            }
            // zf is read only for a graded record: InitSectionScores does not reset it, so a total
            // from an earlier sitting could still be there.
            if (graded) {
                try {
                    row.Total = StrToIntStrict(rec.Total);
                } catch (const std::exception&) {
                    // No total stored yet.
                }
            }
        }
        // Faults of a graded record are left out, as a later grading has made up for them.
        if (const auto f = faults.find(row.Zkh); f != faults.end() && !graded) row.Faults = f->second;
        if (!rec.Readable) row.Faults = "记录无法解密";

        const bool live = hasBeat && ActiveLeaseState(row.LeaseState) && row.ContactAge <= s.NoContactAfter;
        // The order of these tests decides. A live session wins over stored scores, so a candidate
        // sitting again is not shown as handed in. Stored scores win over logged faults. What
        // remains is a started session with no recent contact and no fault.
        if (live)
            row.State = TRoomState::Sitting;
        else if (graded)
            row.State = TRoomState::HandedIn;
        else if (row.LeaseState == LeaseStateName(TLeaseState::GradingFailed) ||
                 (Started(rec.Status) && !row.Faults.empty()))
            row.State = TRoomState::Failed;
        else if (!Started(rec.Status))
            row.State = TRoomState::NotStarted;
        else
            row.State = TRoomState::NoContact;

        // zsj counts until the candidate has started; after that the heartbeat's figure is used if
        // there is one. A live clock has run on since its last contact, so the age is taken off:
        // 1200 seconds reported 20 seconds ago with 300 waiting gives 1180 + 300 = 1480. The time
        // left is raised to 0 before the waiting time is added, so an overrun does not eat into
        // the grant.
        std::int64_t left = r.Values.at(2).AsInteger();
        if (hasBeat && Started(rec.Status)) left = beat->second.Remaining;
        if (live) left -= row.ContactAge;
        row.TimeLeft = static_cast<std::int32_t>(std::max<std::int64_t>(0, left) + row.PendingExtra);
        room.Rows.push_back(std::move(row));
    }
    return room;
}

std::string LastContactText(const TRoomRow& row, std::int64_t noContactAfter) {
    // ReadRoom sets the contact only from a real heartbeat, so 0 means that the candidate's client
    // was never heard from.
    if (row.Contact == 0) return "未联系";
    const std::string at = ClockText(row.Contact);
    if (row.ContactAge > noContactAfter) return "无联系（" + at + "）";
    return at + "（" + std::to_string(row.ContactAge) + " 秒前）";
}

std::string GiveExtraTime(const Settings& s, db::Connection& bank, const std::string& zkh, int minutes,
                          const std::string& by) {
    if (minutes < 1 || minutes > 600) throw RoomError("extra time is given in whole minutes from 1 to 600");
    const text::Codepage cp(s.Codepage);
    const auto rows = bank.Select("select " + RecordColumns() + " from 考生信息 where zkh = :v_zkh",
                                  {{"v_zkh", db::Value(zkh)}}, nullptr);
    if (rows.empty()) throw RoomError("no candidate " + zkh);
    const TRecord rec = ReadRecord(s, cp, rows[0]);
    if (!rec.Readable) throw RoomError("the record of " + zkh + " cannot be deciphered");
    if (rec.Graded()) throw RoomError("the candidate " + zkh + " has handed in: extra time is no use");
    const db::Params p = {{"v_zkh", db::Value(zkh)}, {"v_sec", db::Value(std::int64_t{minutes} * 60)}};
    std::string done;
    // Before the start no client counts down, so the time goes straight into zsj. Afterwards the
    // running client overwrites zsj with its own count at each save, and an addition there would
    // be lost; the grant therefore waits in 加时 until that client adds it.
    if (!Started(rec.Status)) {
        bank.Execute("update 考生信息 set zsj = zsj + :v_sec where zkh = :v_zkh", p);
        done = std::to_string(minutes) + " minutes added to the exam time of " + zkh + " (not started)";
    } else {
        try {
            bank.Execute(
                "insert into 加时 (zkh, seconds, sj) values (:v_zkh, :v_sec, " + BankTimeTextExpr(bank) + ")",
                p);
        } catch (const db::DbError& e) {
            throw RoomError(std::string("the extra time cannot be stored (") + e.what() +
                            "); a bank made by an older version needs `quarnel-admin upgrade`");
        }
        done = std::to_string(minutes) + " minutes given to " + zkh +
               "; the client takes them up at its next minute save";
    }
    // Reached only once the time is stored; a failing log entry does not undo the grant, because
    // AppendAudit raises nothing.
    AppendAudit(bank, zkh, by, "extra time given: " + std::to_string(minutes) + " minutes");
    return done;
}

void SaveRemainingTime(TExamData& m) {
    RenewLease(m);
    // With the claim lost, this client neither takes the waiting extra time nor overwrites the
    // remaining time in the record.
    if (m.Lease.Lost) return;
    if (const std::int32_t extra = TakeExtraTime(m); extra > 0) {
        // The grant's rows are already deleted by now, so the seconds exist only in kssj until
        // WriteRemainingTime stores them below.
        m.kssj += extra;
        AppendAudit(m, "extra time taken up: " + std::to_string(extra / 60) + " minutes, remaining " +
                           FormatExamTime(std::max(m.kssj, 0)));
        RenewLease(m);
    }
    WriteRemainingTime(m, m.kssj);
}

std::optional<std::string> LiveSessionOf(const Settings& s, db::Connection& bank, const std::string& zkh) {
    std::vector<db::Row> rows;
    try {
        rows = bank.Select(
            "select host, state, " + BankNowExpr(bank) + " - contact, contact from 考试机 where zkh = :v_zkh",
            {{"v_zkh", db::Value(zkh)}}, nullptr);
    } catch (const db::DbError&) {
        return std::nullopt;  // no heartbeats: no client of this version can be running
    }
    // The age is computed inside the bank's statement, so this machine's clock has no part in it.
    // A contact of 0 would give a huge age and is sorted out first.
    if (rows.empty() || rows[0].Values.at(3).AsInteger() == 0) return std::nullopt;
    const std::string state = rows[0].Values.at(1).AsText();
    const std::int64_t age = rows[0].Values.at(2).AsInteger();
    if (!ActiveLeaseState(state) || age > s.NoContactAfter) return std::nullopt;
    return "workstation " + rows[0].Values.at(0).AsText() + ", " + state + ", last contact " +
           std::to_string(std::max<std::int64_t>(age, 0)) + " s ago";
}

void EndLease(db::Connection& bank, const std::string& zkh) {
    try {
        // The row and its contact time stay; with the state emptied, LiveSessionOf and ReadRoom no
        // longer see a live session, however recent the contact.
        bank.Execute("update 考试机 set session_id = '', state = '' where zkh = :v_zkh",
                     {{"v_zkh", db::Value(zkh)}});
    } catch (const db::DbError&) {
        // A bank without heartbeats: no client of this version holds anyone.
        return;
    }
    NotifyRoom(bank);
}

void StoreAuditEntry(db::Connection& bank, const std::string& zkh, const std::string& host,
                     const std::string& text) {
    // Errors pass to the caller here, for use where the entry must be stored; AppendAudit is the
    // form that only reports them.
    bank.Execute("insert into 考试日志 (zkh, sj, nr) values (:v_zkh, " + BankTimeTextExpr(bank) + ", :v_nr)",
                 {{"v_zkh", db::Value(zkh)}, {"v_nr", db::Value("[" + host + "] " + text)}});
    NotifyRoom(bank);
}

void AppendAudit(db::Connection& bank, const std::string& zkh, const std::string& host,
                 const std::string& text) {
    try {
        StoreAuditEntry(bank, zkh, host, text);
    } catch (const std::exception& e) {
        std::cerr << "quarnel: the log entry of " << zkh << " could not be stored in the bank: " << e.what()
                  << std::endl;
    }
}

void AppendAudit(TExamData& m, const std::string& text) {
    AppendAudit(m.sysconn, m.kszkh, m.Lease.Host, text);
}

void AuditGradingOutcome(TExamData& m, const TFinalGradingResult& result) {
    // Complete() guarantees a total, so reading it here cannot fail. ReadRoom searches the log for
    // these texts: "done" clears a candidate's faults, "failed" adds to them.
    if (result.Complete())
        AppendAudit(m, "final grading done: total " + std::to_string(*result.Total));
    else
        AppendAudit(m, "final grading failed: " + result.TotalError);
}

std::string ThisHost() { return NewLease().Host; }

void NotifyRoom(db::Connection& bank) {
    // pg_notify exists only on PostgreSQL. The payload is empty, so a listener learns that
    // something changed and has to read the room again.
    if (!IsServer(bank)) return;
    try {
        bank.Select(std::string("select pg_notify('") + kRoomChannel + "', '')", {}, nullptr);
    } catch (const std::exception& e) {
        // The change itself is made before the signal is sent, so a failed signal is reported and
        // not raised.
        std::cerr << "quarnel: the proctor's window could not be told of a change: " << e.what() << std::endl;
    }
}

}  // namespace quarnel
