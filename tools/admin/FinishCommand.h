// The final grading of a candidate without the client: for a workstation whose client died at hand-in,
// or to grade again after a key was corrected. It runs the client's own final grading on the candidate's
// latest seal, unpacked into a private temporary folder, on any machine with the settings, and stores
// the same enciphered lines and total.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"
#include "session/FinalGrading.h"

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace quarnel::admin {

// Candidates whose session started (status not 0) but whose final grading never stored every section
// (one of the graded sections still holds its initial "NULL"), in admission number order.
std::vector<std::string> CandidatesToFinish(const Settings& s, db::Connection& bank);

// The final grading of one candidate. Progress goes to progress (nullptr: nowhere); the office tasks run
// in an office of this call's own, without windows, ended afterwards. A candidate without a record or
// without a seal raises AdminError; a section's failure is in the result. Any session still holding the
// candidate is ended first (it stores nothing more), and the run and its outcome go into the audit trail
// with by.
TFinalGradingResult FinishCandidate(const Settings& s, const std::string& zkh, std::ostream* progress,
                                    const std::string& by = "quarnel-admin finish");

// `finish ZKH` / `finish --all` on the tool's command line.
struct FinishCommand {
    CLI::App* Command = nullptr;
    std::string Zkh;
    bool All = false;
    bool Force = false;  // also a candidate whose session is live
};
FinishCommand AddFinishCommand(CLI::App& app);
// Runs the parsed command; gives the exit status (1 when a candidate could not be finished, or was
// skipped because its session is live).
int RunFinishCommand(const FinishCommand& command, const Settings& s, std::ostream& out, std::ostream& err);

}  // namespace quarnel::admin
