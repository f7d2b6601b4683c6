/*
 * Turns the values of one candidate's record into statements on 考生信息 and reads them back. The
 * section, status and total writes all go through WriteColumn, which enciphers the text and reuses
 * the data module's one update query; the remaining time has a query of its own and is stored as a
 * plain number.
 */
#include "session/RecordWrites.h"

#include "session/ExamData.h"

namespace quarnel {

namespace {
// Sets the text, binds and executes without yielding in between, so two writes never interleave.
void WriteColumn(TExamData& m, const std::string& sql, const std::string& plain) {
    db::Query& q = m.UpdateScoreQuery;
    q.Close();
    q.ClearSql();
    q.SetSql(sql);
    // An empty statement has no parameters to bind, so execution is left to report the failure.
    if (!sql.empty()) {
        q.SetParam("v_df", m.Encode(plain));
        q.SetParam("v_zkh", m.kszkh);
    }
    q.ExecSQL();
}

std::string ColumnWrite(const std::string& column) {
    // A parameter cannot stand for a column name, so the name is joined into the text; the values
    // stay bound.
    return "update 考生信息 set " + column + " = :v_df where zkh=:v_zkh";
}
}  // namespace

void WriteSectionScore(TExamData& m, int kind, const std::string& text) {
    const std::string column = SectionColumn(kind);
    // An unknown kind leaves the text empty, and executing it fails.
    WriteColumn(m, column.empty() ? std::string{} : ColumnWrite(column), text);
}

void WriteExamStatus(TExamData& m, std::int32_t status) {
    WriteColumn(m, ColumnWrite("status"), std::to_string(status));
}

void WriteTotalScore(TExamData& m, std::int32_t total) {
    WriteColumn(m, ColumnWrite("zf"), std::to_string(total));
}

std::vector<std::string> CandidateRecordStatements(const TExamData& m) {
    std::vector<std::string> out;
    for (const std::string& c : SectionColumns()) out.push_back(ColumnWrite(c));
    out.push_back(ColumnWrite("status"));
    out.push_back(ColumnWrite("zf"));
    out.push_back(m.TimeUpdateQuery.Sql());
    out.push_back(m.ScoreQuery.Sql());
    return out;
}

void InitSectionScores(TExamData& m) {
    // The initial "NULL" is what the room later reads as a section not yet graded.
    for (const TSection& s : Sections()) WriteSectionScore(m, s.Kind, s.InitialText);
}

void WriteRemainingTime(TExamData& m, std::int32_t seconds) {
    db::Query& q = m.TimeUpdateQuery;
    q.SetParam("vTime", db::Value(seconds));
    q.SetParam("vZkh", db::Value(m.kszkh));
    q.ExecSQL();
}

std::optional<TSectionTexts> ReadSectionTexts(TExamData& m) {
    // A query of its own with ScoreQuery's text leaves that shared query's parameters and cursor
    // alone.
    db::Query q(m.sysconn, m.ScoreQuery.Sql());
    q.SetParam("v_zkh", db::Value(m.kszkh));
    q.Open();
    q.First();
    if (q.Eof()) return std::nullopt;
    TSectionTexts out;
    for (int kind = 0; kind < section::kCount; ++kind)
        out[static_cast<std::size_t>(kind)] = m.Decode(q.FieldByName(SectionColumn(kind)).AsString());
    return out;
}

}  // namespace quarnel
