#include "session/SessionLease.h"

#include "session/ExamData.h"
#include "session/Room.h"

#include <unistd.h>

#include <iostream>
#include <random>

namespace quarnel {

const char* const kSessionTakenMessage = "该准考证号正在另一台考试机上考试，请通知监考老师。";

namespace {

std::string HostName() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') return "unknown";
    return std::string(buf).substr(0, 64);
}

std::string RandomId() {
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id.push_back(kHex[rd() % 16]);
    return id;
}

bool TableMissing(db::Connection& bank) {
    // A statement that reads the table, not the schema listing: a file bank's connection sees a table
    // made by another connection only once it reads.
    try {
        bank.Select("select 1 from 考试机 where zkh = ''", {}, nullptr);
        return false;
    } catch (const db::DbError&) {
        return true;
    }
}

// The row the claim updates, made empty (holding nobody) when the candidate has none yet. Two workstations
// making it at once: the unique index refuses the second, and the row is there either way.
void EnsureLeaseRow(db::Connection& bank, const std::string& zkh) {
    const std::string sql =
        "insert into 考试机 (zkh, host, session_id, contact, state, remaining) "
        "select :v_zkh, '', '', 0, '', 0 where not exists (select 1 from 考试机 where zkh = :v_zkh)";
    try {
        bank.Execute(sql, {{"v_zkh", db::Value(zkh)}});
    } catch (const db::DbError&) {
        if (bank.Select("select 1 from 考试机 where zkh = :v_zkh", {{"v_zkh", db::Value(zkh)}}, nullptr)
                .empty())
            throw;
    }
}

std::string Holder(db::Connection& bank, const std::string& zkh) {
    try {
        const auto rows = bank.Select(
            "select host, state, " + BankNowExpr(bank) + " - contact from 考试机 where zkh = :v_zkh",
            {{"v_zkh", db::Value(zkh)}}, nullptr);
        if (rows.empty()) return "nobody";
        return "workstation " + rows[0].Values.at(0).AsText() + " (" + rows[0].Values.at(1).AsText() +
               ", last contact " + rows[0].Values.at(2).AsText() + " s ago)";
    } catch (const std::exception&) {
        return "another workstation";
    }
}

}  // namespace

const char* LeaseStateName(TLeaseState state) {
    switch (state) {
        case TLeaseState::Login:
            return "login";
        case TLeaseState::Objective:
            return "objective";
        case TLeaseState::Typing:
            return "typing";
        case TLeaseState::Operation:
            return "operation";
        case TLeaseState::Grading:
            return "grading";
        case TLeaseState::HandedIn:
            return "handed_in";
        case TLeaseState::GradingFailed:
            return "grading_failed";
    }
    return "login";
}

TLease NewLease() {
    TLease l;
    l.Host = HostName();
    l.SessionId = RandomId();
    return l;
}

std::string BankNowExpr(const db::Connection& bank) {
    std::string provider = bank.Params().Provider;
    for (char& c : provider) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (provider == "postgresql") return "cast(extract(epoch from now()) as integer)";
    return "cast(strftime('%s', 'now') as integer)";
}

void ClaimSession(TExamData& m) {
    db::Connection& bank = m.sysconn;
    TLease& lease = m.Lease;
    lease.Held = false;
    if (TableMissing(bank))
        throw SessionError(
            "the system bank has no table 考试机 (it was made by an older quarnel-admin): run "
            "`quarnel-admin upgrade` on it before the exam");
    EnsureLeaseRow(bank, m.kszkh);
    const std::string now = BankNowExpr(bank);
    const db::Params who = {{"v_zkh", db::Value(m.kszkh)},
                            {"v_host", db::Value(lease.Host)},
                            {"v_sid", db::Value(lease.SessionId)},
                            {"v_rem", db::Value(m.kssj)},
                            {"v_bound", db::Value(m.Config().LeaseTimeout)}};
    std::string refusal;
    db::Transaction tx(bank);
    // Free when it is this session's or this workstation's (a continue after a crash here), when its
    // session ended, or when its heartbeat stopped.
    const std::int64_t taken = bank.Execute(
        "update 考试机 set host = :v_host, session_id = :v_sid, contact = " + now +
            ", state = 'login', remaining = :v_rem where zkh = :v_zkh and (session_id = :v_sid or "
            "host = :v_host or state in ('', 'handed_in', 'grading_failed') or contact < " +
            now + " - :v_bound)",
        who);
    if (taken != 1) {
        refusal = "the candidate " + m.kszkh + " is held by " + Holder(bank, m.kszkh);
    } else {
        // The status the login showed the candidate and the proctor is still the record's: nobody
        // started, handed in or reset in between.
        const std::int64_t same =
            bank.Execute("update 考生信息 set status = status where zkh = :v_zkh and status = :v_status",
                         {{"v_zkh", db::Value(m.kszkh)}, {"v_status", db::Value(lease.LoginStatus)}});
        if (same != 1)
            refusal = "the record of " + m.kszkh + " changed on another workstation after this login read it";
    }
    if (refusal.empty())
        tx.Commit();
    else
        tx.Rollback();
    if (!refusal.empty()) throw SessionTakenError(refusal);
    lease.Held = true;
    lease.Lost = false;
    lease.State = TLeaseState::Login;
}

bool RenewLease(TExamData& m) {
    if (!m.Lease.Held) return false;
    try {
        const std::int64_t n = m.sysconn.Execute(
            "update 考试机 set contact = " + BankNowExpr(m.sysconn) +
                ", state = :v_state, remaining = :v_rem where zkh = :v_zkh and session_id = :v_sid",
            {{"v_zkh", db::Value(m.kszkh)},
             {"v_sid", db::Value(m.Lease.SessionId)},
             {"v_state", db::Value(LeaseStateName(m.Lease.State))},
             {"v_rem", db::Value(m.kssj)}});
        if (n == 1) {
            NotifyRoom(m.sysconn);
            return true;
        }
        // Taken over after this session's heartbeat stopped: it writes nothing more into the record.
        m.Lease.Held = false;
        m.Lease.Lost = true;
        std::cerr << "quarnel-client: the session of " << m.kszkh
                  << " was taken over by another workstation; this one stores nothing more" << std::endl;
        return false;
    } catch (const std::exception& e) {
        std::cerr << "quarnel-client: the heartbeat of " << m.kszkh << " could not be written: " << e.what()
                  << std::endl;
        return false;
    }
}

bool SetLeaseState(TExamData& m, TLeaseState state) {
    m.Lease.State = state;
    return RenewLease(m);
}

}  // namespace quarnel
