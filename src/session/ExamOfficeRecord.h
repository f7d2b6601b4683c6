// The exam office of a candidate's run, as the candidate database keeps it (the candidate cannot
// edit that database), and the hand-over of an office that an earlier run left behind.
#pragma once

#include "platform/db/Database.h"
#include "platform/office/ExamOffice.h"

#include <optional>
#include <string>
#include <vector>

namespace quarnel {

class TExamData;

// Keeps the record of the office this run started, in place of an earlier one.
void KeepExamOfficeRecord(db::Connection& ks, const office::TOfficeRecord& record);
// The record kept last; none when no run started an office yet.
std::optional<office::TOfficeRecord> ReadExamOfficeRecord(db::Connection& ks);

// The office of this run: a profile of its own with the exam office's settings for the working
// folder, and every office it starts recorded in the candidate database.
void ConfigureExamOffice(TExamData& m);
// The data module is going: the office-start handler that ConfigureExamOffice set for it is removed.
void ForgetExamOffice(TExamData& m);

// Before a continue, a retake or a final grading outside the client: the office of an earlier run, when
// its process still matches the record, has its task documents stored and is ended; then the stale lock
// files of the working folder's documents are removed. Every step goes to the candidate's log (考试日志).
// Needs ksconn connected. Gives the log lines; raises nothing.
std::vector<std::string> HandOverEarlierOffice(TExamData& m);

}  // namespace quarnel
