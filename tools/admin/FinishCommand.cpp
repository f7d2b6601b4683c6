#include "admin/FinishCommand.h"

#include "admin/AdminOps.h"
#include "admin/GradeCommand.h"
#include "admin/RoomCommand.h"
#include "admin/ToolScopes.h"
#include "common/FieldCipher.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "common/Progress.h"
#include "platform/office/Automation.h"
#include "session/ExamData.h"
#include "session/ExamOfficeRecord.h"
#include "session/Sections.h"
#include "session/SessionLease.h"
#include "session/WorkSeal.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>

namespace quarnel::admin {

namespace {

// An empty status counts as not started, just as "0" does.
bool Started(const std::string& status) { return !status.empty() && status != "0"; }

// What the final grading's progress adds up to on this paper: each objective question's step, each
// graded point's points of the first task of an operation section (the one the grading takes).
std::int32_t FinalGradingSteps(db::Connection& paper) {
    std::int64_t steps = 0;
    for (int kind : FinalGradingKinds()) {
        const TSection& sec = SectionOf(kind);
        const auto rows = paper.Select("select st_da1 from 考生试题 where st_no like :v_stno",
                                       {{"v_stno", db::Value(std::string(sec.Prefix) + "%")}}, nullptr);
        if (!sec.IsOperation()) {
            steps += static_cast<std::int64_t>(rows.size()) * sec.ProgressStep;
            continue;
        }
        if (rows.empty()) continue;
        steps += ProgressSteps(static_cast<GradeKind>(kind), SplitLines(rows[0].Values[0].AsText()));
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(steps, INT32_MAX));
}

// The lease states of the bank's workstations by candidate; none on a bank without 考试机.
std::map<std::string, std::string> LeaseStates(db::Connection& bank) {
    std::map<std::string, std::string> states;
    try {
        for (const db::Row& row : bank.Select("select zkh, state from 考试机", {}, nullptr))
            states[row.Values.at(0).AsText()] = row.Values.at(1).IsNull() ? "" : row.Values.at(1).AsText();
    } catch (const std::exception&) {
        // a bank before the leases: the sections alone tell
    }
    return states;
}
}  // namespace

std::vector<std::string> CandidatesToFinish(const Settings& s, db::Connection& bank) {
    const text::Codepage cp(s.Codepage);
    // A continued session stores its sections again only at its own hand-in: until its lease says
    // handed in, the sections still shown are the earlier hand-in's.
    const std::map<std::string, std::string> leases = LeaseStates(bank);
    std::vector<std::string> columns{"zkh", "status"};
    for (int kind : FinalGradingKinds()) columns.push_back(SectionColumn(kind));
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
    std::vector<std::string> out;
    for (const db::Row& row : bank.Select("select " + list + " from 考生信息 order by zkh", {}, nullptr)) {
        try {
            if (!Started(DecodeField(row.Values.at(1).AsText(), s.FieldKey, cp))) continue;
            const auto lease = leases.find(row.Values.at(0).AsText());
            if (lease != leases.end() && lease->second != LeaseStateName(TLeaseState::HandedIn)) {
                out.push_back(row.Values.at(0).AsText());
                continue;
            }
            for (std::size_t i = 2; i < columns.size(); ++i)
                if (DecodeField(row.Values.at(i).AsText(), s.FieldKey, cp) == "NULL") {
                    out.push_back(row.Values.at(0).AsText());
                    break;
                }
        } catch (const std::exception&) {
            // A record that cannot be read is for `results` to name, not for grading.
        }
    }
    return out;
}

TFinalGradingResult FinishCandidate(const Settings& s, const std::string& zkh, std::ostream* progress,
                                    const std::string& by) {
    namespace fs = std::filesystem;
    TExamData m(s);
    m.kszkh = zkh;
    m.sysconn.Connect();
    {
        db::Query q(m.sysconn, "select zkh from 考生信息 where zkh=:v_zkh");
        q.SetParam("v_zkh", db::Value(zkh));
        q.Open();
        if (q.IsEmpty()) throw AdminError("no candidate " + zkh);
    }
    EndLease(m.sysconn, zkh);
    AppendAudit(m, "finish run (" + by + ")");
    // An office that a killed client left on this workstation holds the candidate's last work and locks its
    // documents: it is ended and its unsaved work kept in the working folder for review. The grading takes
    // the seal.
    try {
        m.KsPath = m.WorkFolderOf(zkh);
        std::error_code ec;
        if (fs::is_regular_file(m.KsPath + "/" + Settings::CandidateDatabaseName(), ec)) {
            m.SetKsConnection();
            m.ksconn.Connect();
            HandOverEarlierOffice(m);
            m.ksconn.Disconnect();
        }
    } catch (const std::exception& e) {
        AppendAudit(m, std::string("finish: the earlier office could not be handed over: ") + e.what());
    }
    // The latest seal, never the working folder, which the candidate's account can change at any time.
    const std::optional<TWorkSeal> seal = ReadWorkSeal(s, m.sysconn, zkh);
    if (!seal) throw AdminError("candidate " + zkh + " has no sealed work: nothing to grade");
    if (!seal->Find(Settings::CandidateDatabaseName()))
        throw AdminError("the seal of candidate " + zkh + " holds no candidate database");
    TSealedWorkScope sealed(m, *seal);
    // The final grading's hold on the office ends it.
    TPrivateOffice office(s, "quarnel-finish");
    TProgressScope scope(progress, FinalGradingSteps(m.ksconn));
    const TFinalGradingResult r = RunFinalGrading(m, scope.Handle());
    AuditGradingOutcome(m, r);
    // The session that the lease names is over: graded here.
    if (r.Complete()) {
        try {
            m.sysconn.Execute(
                "update 考试机 set state = :s where zkh = :z",
                {{"s", db::Value(LeaseStateName(TLeaseState::HandedIn))}, {"z", db::Value(zkh)}});
        } catch (const std::exception&) {
            // a bank before the leases has none to mark
        }
    }
    return r;
}

FinishCommand AddFinishCommand(CLI::App& app) {
    FinishCommand c;
    c.Command = app.add_subcommand(
        "finish",
        "the client's final grading for a candidate: every section graded and stored, and the total");
    auto* zkh = c.Command->add_option("ZKH", c.Zkh, "admission number");
    auto* all = c.Command->add_flag(
        "--all", c.All, "every candidate whose session started and whose grading never completed");
    c.Command->add_flag("--force", c.Force,
                        "also a candidate whose session is live (its client then stores nothing more)");
    zkh->excludes(all);
    all->excludes(zkh);
    // ZKH or --all, with or without --force.
    c.Command->require_option(1, 2);
    return c;
}

int RunFinishCommand(const FinishCommand& command, const Settings& s, std::ostream& out, std::ostream& err) {
    if (!command.All && command.Zkh.empty()) {
        err << "finish: give an admission number or --all\n";
        return 2;
    }
    std::vector<std::string> candidates;
    db::Connection bank;
    ConnectBank(s, bank);
    if (command.All) {
        candidates = CandidatesToFinish(s, bank);
    } else {
        candidates.push_back(command.Zkh);
    }
    int faults = 0;
    for (const std::string& zkh : candidates) {
        try {
            if (const auto refusal = LiveSessionRefusal(s, bank, zkh, command.Force, err)) {
                out << zkh << ": skipped, still sitting\n";
                err << "quarnel-admin: " << *refusal << "\n";
                ++faults;
                continue;
            }
            const TFinalGradingResult r = FinishCandidate(s, zkh, &err);
            if (r.Complete()) {
                out << zkh << ": total " << *r.Total << "\n";
                continue;
            }
            out << zkh << ": not finished\n";
            err << "quarnel-admin: candidate " << zkh << ":\n" << r.Faults();
        } catch (const std::exception& e) {
            err << "quarnel-admin: candidate " << zkh << ": " << e.what() << "\n";
        }
        ++faults;
    }
    if (command.All && candidates.empty()) out << "no candidate to finish\n";
    return faults ? 1 : 0;
}

}  // namespace quarnel::admin
