/*
 * Keeps a record of the running exam office in the candidate's database, so that a later run can
 * find that office and take it over. ConfigureExamOffice installs a handler that stores the record
 * when an office starts; HandOverEarlierOffice reads it back, has the office taken over and then
 * clears stale locks. The handler holds a raw pointer to the data module, and ExamOfficeOwner
 * notes which module that is, so that ForgetExamOffice removes only its own handler.
 */
#include "session/ExamOfficeRecord.h"

#include "platform/office/Automation.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"

#include <exception>

namespace quarnel {

namespace {

constexpr const char* kTable = "考试办公";

void EnsureTable(db::Connection& ks) {
    ks.Execute(std::string("create table if not exists ") + kTable +
               " (pid integer, starttime text, uid integer, pipe text, profile text)");
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    // The separator depends on what has been joined so far: "a" and "b" give "a; b", and a single
    // item gets none.
    for (const std::string& i : items) out += (out.empty() ? "" : "; ") + i;
    return out;
}

}  // namespace

void KeepExamOfficeRecord(db::Connection& ks, const office::TOfficeRecord& r) {
    EnsureTable(ks);
    // The old row is deleted and the new one inserted in one transaction, so the table holds at
    // most one record and is not left empty between the two steps.
    db::Transaction tx(ks);
    ks.Execute(std::string("delete from ") + kTable);
    ks.Execute(std::string("insert into ") + kTable +
                   " (pid, starttime, uid, pipe, profile) values (:p, :s, :u, :n, :f)",
               {{"p", db::Value(static_cast<std::int64_t>(r.Pid))},
                {"s", db::Value(std::to_string(r.StartTime))},
                {"u", db::Value(static_cast<std::int64_t>(r.Uid))},
                {"n", db::Value(r.Pipe)},
                {"f", db::Value(r.Profile)}});
    tx.Commit();
}

std::optional<office::TOfficeRecord> ReadExamOfficeRecord(db::Connection& ks) {
    try {
        // Serves only as a test that the table exists: the error, not the result, is what counts.
        ks.TableColumns(kTable);
    } catch (const db::DbError&) {
        return std::nullopt;  // no run has started an office
    }
    const auto rows =
        ks.Select(std::string("select pid, starttime, uid, pipe, profile from ") + kTable, {}, nullptr);
    if (rows.empty()) return std::nullopt;
    office::TOfficeRecord r;
    r.Pid = static_cast<pid_t>(rows[0].Values.at(0).AsInteger());
    r.StartTime = std::stoull(rows[0].Values.at(1).AsText());
    r.Uid = static_cast<uid_t>(rows[0].Values.at(2).AsInteger());
    r.Pipe = rows[0].Values.at(3).AsText();
    r.Profile = rows[0].Values.at(4).AsText();
    return r;
}

// Returns a reference so that callers can set the owner as well as read it; null means no module
// has the handler.
TExamData*& ExamOfficeOwner() {
    static TExamData* owner = nullptr;
    return owner;
}

void ForgetExamOffice(TExamData& m) {
    // An office started later (a grading office of the tool) is recorded by no data module that is gone.
    if (ExamOfficeOwner() != &m) return;
    ExamOfficeOwner() = nullptr;
    office::SetOfficeStartedHandler({});
}

void ConfigureExamOffice(TExamData& m) {
    // Starts from the current configuration, so settings not assigned below are kept.
    office::TOfficeConfig c = office::Configuration();
    // A profile that no other office runs on: a start can never be handed to an office already there.
    c.ProfileUrl = office::MakeRunProfile();
    c.RunProfile = true;
    // KsPath must be set by now, as its value at this moment is used.
    c.WorkFolder = m.KsPath;
    office::Configure(c);
    TExamData* data = &m;
    ExamOfficeOwner() = data;
    // Runs when an office starts, so ksconn must be usable then. The record is stored before the
    // event is logged.
    office::SetOfficeStartedHandler([data](const office::TOfficeRecord& r) {
        KeepExamOfficeRecord(data->ksconn, r);
        LogCandidateEvent(*data,
                          "the exam office started: process " + std::to_string(r.Pid) + ", pipe " + r.Pipe);
    });
}

std::vector<std::string> HandOverEarlierOffice(TExamData& m) {
    std::vector<std::string> log;
    auto note = [&](const std::string& text) {
        log.push_back(text);
        LogCandidateEvent(m, text);
    };
    try {
        const auto record = ReadExamOfficeRecord(m.ksconn);
        if (record) {
            const office::THandover h = office::TakeOverOffice(*record, m.KsPath);
            if (h.Found) {
                note("the office of an earlier run (process " + std::to_string(record->Pid) +
                     ") was still running");
                if (!h.Stored.empty())
                    note("stored with the candidate's unsaved changes: " + Joined(h.Stored));
                if (!h.Unchanged.empty()) note("open without changes: " + Joined(h.Unchanged));
                // Files that could not be stored are noted but do not stop the remaining steps.
                if (!h.Failed.empty()) note("not stored: " + Joined(h.Failed));
                if (!h.Error.empty()) note(h.Error);
                note(h.Ended ? "the office of the earlier run was ended"
                             : "the office of the earlier run could not be ended");
            }
        }
    } catch (const std::exception& e) {
        note(std::string("the office of an earlier run could not be looked for: ") + e.what());
    }
    // A separate try block, so the lock files are checked even when the take-over failed.
    try {
        const auto unlocked = office::RemoveStaleLocks(m.KsPath);
        if (!unlocked.empty()) note("stale lock files removed: " + Joined(unlocked));
    } catch (const std::exception& e) {
        note(std::string("the lock files could not be checked: ") + e.what());
    }
    return log;
}

}  // namespace quarnel
