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
#include "session/Sections.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <ostream>

namespace quarnel::admin {

namespace {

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

}  // namespace

std::vector<std::string> CandidatesToFinish(const Settings& s, db::Connection& bank) {
    const text::Codepage cp(s.Codepage);
    std::vector<std::string> columns{"zkh", "status"};
    for (int kind : FinalGradingKinds()) columns.push_back(SectionColumn(kind));
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
    std::vector<std::string> out;
    for (const db::Row& row : bank.Select("select " + list + " from 考生信息 order by zkh", {}, nullptr)) {
        try {
            if (!Started(DecodeField(row.Values.at(1).AsText(), s.FieldKey, cp))) continue;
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
    try {
        m.KsPath = m.WorkFolderOf(zkh);
    } catch (const std::exception& e) {
        throw AdminError(e.what());
    }
    std::error_code ec;
    const std::string database = m.KsPath + "/" + Settings::CandidateDatabaseName();
    if (!fs::is_regular_file(database, ec))
        throw AdminError("the working folder " + m.KsPath + " holds no candidate database");
    m.SetKsConnection();
    m.ksconn.Connect();
    EndLease(m.sysconn, zkh);
    AppendAudit(m, "finish run (" + by + ")");
    // The final grading's hold on the office ends it.
    TPrivateOffice office(s, "quarnel-finish");
    TProgressScope scope(progress, FinalGradingSteps(m.ksconn));
    const TFinalGradingResult r = RunFinalGrading(m, scope.Handle());
    AuditGradingOutcome(m, r);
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
    c.Command->require_option(1);
    return c;
}

int RunFinishCommand(const FinishCommand& command, const Settings& s, std::ostream& out, std::ostream& err) {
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
