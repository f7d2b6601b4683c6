/*
 * Runs the queries behind the typing and operation tasks. Pattern reads go through OpenQuestions,
 * which reuses the one FilterQuery that the objective questions also load from, so its position
 * lasts only until the next user reopens it. QuestionNote and StoreTypingAnswer use queries of
 * their own and leave that position alone. The typing budget makes a round trip through st_da:
 * StoreTypingAnswer writes it, TypingTimeLeft tests it.
 */
#include "exam/PaperAccess.h"

#include "common/GradeLines.h"
#include "session/ExamData.h"
#include "session/RecordWrites.h"

#include <stdexcept>

namespace quarnel {

namespace {
// The shared question query on a pattern, at its first row.
db::Query& OpenQuestions(TExamData& m, const std::string& pattern) {
    db::Query& q = m.FilterQuery;
    q.Close();
    q.SetParam("v_stno", db::Value(pattern));
    q.Open();
    q.First();
    return q;
}
}  // namespace

std::optional<std::string> QuestionNote(TExamData& m, const std::string& stNo) {
    db::Query q(m.ksconn, "select st_no,st_da1 from 考生试题 where st_no=:vstno");
    q.SetParam("vstno", db::Value(stNo));
    q.Open();
    // A question whose note is empty still returns a string; nullopt is kept for a missing row.
    if (q.IsEmpty()) return std::nullopt;
    q.First();
    return q.FieldByName("st_da1").AsString();
}

TTypingQuestion ReadTypingQuestion(TExamData& m) {
    db::Query& q = OpenQuestions(m, "C%");
    if (q.Eof()) throw std::runtime_error("试卷中没有打字题");
    TTypingQuestion t{q.FieldByName("st_no").AsString(), q.FieldByName("st_lr").AsString(),
                      q.FieldByName("st_hj").AsString(), q.FieldByName("st_da").AsString()};
    return t;
}

bool TypingTimeLeft(TExamData& m) {
    db::Query& q = OpenQuestions(m, "C%");
    // The typing test keeps its remaining budget in st_da of its row; under 5 seconds it is spent.
    const std::string left = q.Eof() ? std::string() : q.FieldByName("st_da").AsString();
    // The empty test must come first, because StrToIntStrict raises on an empty text. A stored "5"
    // still lets the candidate in, "4" does not, and a paper without a typing question gives true.
    return left.empty() || StrToIntStrict(left) >= 5;
}

void StoreTypingAnswer(TExamData& m, const std::string& stNo, const std::string& typed, std::int32_t left,
                       const std::string& scoreLine) {
    db::Query store(m.ksconn, "update 考生试题 set st_hj = :v_hj, st_da = :v_da where st_no = :v_stno");
    store.SetParam("v_hj", db::Value(typed));
    store.SetParam("v_da", db::Value(std::to_string(left)));
    store.SetParam("v_stno", db::Value(stNo));
    // An update that matches no row is no error in SQL, so the row count is what reveals it.
    if (store.ExecSQL() < 1) throw std::runtime_error("打字题 " + stNo + " 没有保存");
    WriteSectionScore(m, section::Typing, scoreLine);
}

TOperationTask LoadOperationTask(TExamData& m, const std::string& pattern) {
    db::Query& q = OpenQuestions(m, pattern);
    TOperationTask t;
    // Only the first matching row is read; with no match the default task goes back, with Exists
    // false.
    if (!q.Eof())
        t = {true, q.FieldByName("st_lr").AsString(), SplitLines(q.FieldByName("st_da1").AsString())};
    return t;
}

void RefreshPaper(TExamData& m) {
    if (m.TbKsStk.Active())
        m.TbKsStk.Refresh();
    else
        m.TbKsStk.Open();
}

}  // namespace quarnel
