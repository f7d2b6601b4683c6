#include "RecordWrites.h"

#include "session/udmExam.h"

namespace quarnel {

std::string SectionColumn(int kind) {
    static const char* const kColumns[] = {"xz1_fs", "pd_fs", "dz_fs", "win_fs", "word_fs", "excel_fs", "ppt_fs"};
    if (kind < 0 || kind > 6) return {};
    return kColumns[kind];
}

namespace {
// Sets the text, binds and executes without yielding in between, so two writes never interleave.
void WriteColumn(const std::string& sql, const std::string& plain) {
    db::Query& q = dm->UpdateScoreQuery;
    q.Close();
    q.ClearSql();
    q.SetSql(sql);
    if (!sql.empty()) {
        q.SetParam("v_df", dm->Encode(plain));
        q.SetParam("v_zkh", dm->kszkh);
    }
    q.ExecSQL();
}
}  // namespace

void WriteSectionScore(int kind, const std::string& text) {
    const std::string column = SectionColumn(kind);
    // An unknown kind leaves the text empty, and executing it fails.
    WriteColumn(column.empty() ? std::string{} : "update 考生信息 set " + column + " = :v_df where zkh=:v_zkh",
                text);
}

void WriteExamStatus(std::int32_t status) {
    WriteColumn("update 考生信息 set status = :v_df where zkh=:v_zkh", std::to_string(status));
}

void WriteTotalScore(std::int32_t total) {
    WriteColumn("update 考生信息 set zf = :v_df where zkh=:v_zkh", std::to_string(total));
}

void InitSectionScores() {
    for (int kind = 0; kind <= 6; ++kind) WriteSectionScore(kind, kind == 2 ? "C0,1,type,0,,-1," : "NULL");
}

}  // namespace quarnel
