/*
 * Builds the table definitions of the system bank and the candidate database as plain values, and
 * creates the tables from them. One function describes each table; SystemBank and
 * CandidateTemplate gather these into lists, and the create and upgrade functions walk a list
 * inside one transaction. 考生信息 is in both lists, so a change to CandidateInfo reaches both
 * databases.
 */
#include "session/ExamSchema.h"

#include "session/Sections.h"

namespace quarnel::schema {

using db::ColumnType;

namespace {
db::ColumnDef Text(const char* name, int width) { return {name, ColumnType::Text, width}; }
db::ColumnDef Memo(const char* name) { return {name, ColumnType::Memo, 0}; }
db::ColumnDef Int(const char* name) { return {name, ColumnType::Integer, 0}; }
db::ColumnDef Blob(const char* name) { return {name, ColumnType::Bytes, 0}; }
}  // namespace

db::TableDef CandidateInfo() {
    std::vector<db::ColumnDef> columns = {Text("zkh", 11), Text("xm", 8), Int("zsj"), Text("status", 10)};
    // The section columns come from Sections(), which InitSectionScores also walks, so their names
    // are not repeated here.
    for (const TSection& s : Sections()) columns.push_back(Memo(s.Column));
    for (const char* c : {"ie_fs", "Outlook_fs"}) columns.push_back(Memo(c));
    columns.push_back(Text("zf", 10));
    // The login locates the number in any letter case (lower(zkh)); every write selects the record by
    // zkh as stored, which needs an index of its own.
    return {
        "考生信息", std::move(columns), {{"考生信息_zkh", "zkh", true}, {"考生信息_zkh_key", "zkh", false}}};
}

db::TableDef Questions() {
    return {"试题",
            {Text("st_no", 6), Memo("st_lr"), Text("st_item1", 120), Text("st_item2", 120),
             Text("st_item3", 120), Text("st_item4", 120), Text("st_da", 4), Text("ksda", 4), Memo("st_hj"),
             Memo("st_da1"), Memo("st_comment")},
            {{"试题_st_no", "st_no", false}}};
}

db::TableDef AttachedFiles() {
    // Guid is a number that the database counts up, whatever its name suggests.
    return {"附加文件", {{"Guid", ColumnType::AutoInc, 0}, Text("FileName", 100), Blob("Filestream")}, {}};
}

db::TableDef SysConfig() {
    return {"sysconfig",
            {Text("名称", 100), Memo("类型"), Memo("显示成绩"), Memo("重考密码"), Memo("续考密码"),
             Memo("试题策略")},
            {}};
}

db::TableDef CandidatePaper() {
    return {"考生试题",
            {Text("st_no", 6), Memo("st_lr"), Text("st_item1", 120), Text("st_item2", 120),
             Text("st_item3", 120), Text("st_item4", 120), Blob("st_tx"), Text("st_da", 4), Text("ksda", 4),
             Memo("st_hj"), Memo("st_da1")},
            {}};
}

db::TableDef Workstations() {
    // ReadRoom and LiveSessionOf take a contact of 0 as no heartbeat yet; otherwise they measure
    // its age in seconds against the bank's clock.
    return {"考试机",
            {Text("zkh", 11), Text("host", 64), Text("session_id", 32), Int("contact"), Text("state", 16),
             Int("remaining")},
            {{"考试机_zkh", "zkh", false, true}}};
}

db::TableDef ExtraTime() {
    // TakeExtraTime deletes by id and counts a grant only when its own delete removed the row, so
    // each grant needs its own id. sj holds the log's time text, such as "2027-01-02 09:30:00",
    // which is exactly 19 characters.
    return {"加时",
            {{"id", ColumnType::AutoInc, 0}, Text("zkh", 11), Int("seconds"), Text("sj", 19)},
            {{"加时_zkh", "zkh", false}}};
}

// The exam time each candidate was registered with, which a retake starts from.
db::TableDef RegisteredTimes() {
    return {"考生时长", {Text("zkh", 11), Int("sj")}, {{"考生时长_zkh", "zkh", false, true}}};
}

db::TableDef WorkSeal() {
    // Per candidate and item (a task document, the candidate database, the folder) its latest seal:
    // data is the item enciphered, bound to zkh, item, sj and event.
    return {"作业封存",
            {Text("zkh", 11), Text("item", 40), Text("sj", 23), Text("event", 16), Blob("data")},
            {{"作业封存_zkh", "zkh", false}}};
}

db::TableDef SessionLog() { return {"考试日志", {Text("zkh", 11), Text("sj", 19), Memo("nr")}, {}}; }

// Both CreateSystemBank and UpgradeSystemBank work from this list: a new table has to be added
// here to be made by either.
std::vector<db::TableDef> SystemBank() {
    return {CandidateInfo(), Questions(),       AttachedFiles(), SysConfig(), SessionLog(),
            Workstations(),  RegisteredTimes(), ExtraTime(),     WorkSeal()};
}

std::vector<std::string> UpgradeSystemBank(db::Connection& conn) {
    std::vector<std::string> done;
    db::Transaction tx(conn);
    for (const db::TableDef& d : SystemBank()) {
        // TableColumns serves as the test for existence, its DbError meaning that the table is
        // absent. A table already there is skipped whatever its columns are, so a second run
        // creates nothing and gives an empty list.
        try {
            conn.TableColumns(d.Name);
            continue;
        } catch (const db::DbError&) {
            // Not there: this step makes it.
        }
        conn.CreateTable(d);
        done.push_back("table " + d.Name + " created");
    }
    tx.Commit();
    return done;
}
std::vector<db::TableDef> CandidateTemplate() { return {CandidatePaper(), CandidateInfo()}; }

namespace {
// The commit comes after the last table, so a failure on the way passes to the caller with nothing
// committed.
void CreateAll(db::Connection& conn, const std::vector<db::TableDef>& defs) {
    db::Transaction tx(conn);
    for (const auto& d : defs) conn.CreateTable(d);
    tx.Commit();
}
}  // namespace

void CreateSystemBank(db::Connection& conn) { CreateAll(conn, SystemBank()); }
void CreateCandidateTemplate(db::Connection& conn) { CreateAll(conn, CandidateTemplate()); }

}  // namespace quarnel::schema
