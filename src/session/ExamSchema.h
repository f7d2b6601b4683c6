// The tables of the system question bank and of the candidate database template.
// Only tools and tests create them; the client never creates or repairs a table.
#pragma once

#include "platform/db/Database.h"

#include <string>
#include <vector>

namespace quarnel::schema {

db::TableDef CandidateInfo();    // 考生信息, in the bank and in the candidate database
db::TableDef Questions();        // 试题
db::TableDef AttachedFiles();    // 附加文件
db::TableDef SysConfig();        // sysconfig
db::TableDef CandidatePaper();   // 考生试题
db::TableDef SessionLog();       // 考试日志: why a session could not be started (time, cause)
db::TableDef RegisteredTimes();  // 考生时长: the exam time each candidate was registered with
db::TableDef ExtraTime();        // 加时: extra time given to a started session, until its client takes it
db::TableDef Workstations();     // 考试机: each candidate's claim and heartbeat (see SessionLease.h)
db::TableDef WorkSeal();         // 作业封存: the candidates' sealed work

std::vector<db::TableDef> SystemBank();
std::vector<db::TableDef> CandidateTemplate();

void CreateSystemBank(db::Connection& conn);
// Brings a bank made by an earlier version up to the current tables, all steps or none; gives what it
// did, one line a step (none when it was current).
std::vector<std::string> UpgradeSystemBank(db::Connection& conn);
void CreateCandidateTemplate(db::Connection& conn);

}  // namespace quarnel::schema
