#include "session/FinalGrading.h"

#include "platform/office/ExamOffice.h"

#include "common/GradeLines.h"
#include "common/Progress.h"
#include "grading/Grader.h"
#include "platform/office/Automation.h"
#include "platform/office/ExamOffice.h"
#include "platform/office/Services.h"
#include "session/ExamData.h"
#include "session/RecordWrites.h"
#include "session/Sections.h"
#include "session/SessionLease.h"
#include "session/SessionLog.h"
#include "session/Totals.h"

#include <array>
#include <iostream>

namespace quarnel {

namespace {

// The questions of one kind: st_no and the two answers, or st_no and the key's grade lines.
db::Query& OpenFilter(TExamData& m, const std::string& prefix) {
    db::Query& q = m.FilterQuery;
    q.Close();
    q.SetParam("v_stno", db::Value(prefix + "%"));
    q.Open();
    q.First();
    return q;
}

// The score lines of an objective section, not stored.
std::string ObjectiveLines(TExamData& m, int kind, std::int32_t pbHandle) {
    const TSection& s = SectionOf(kind);
    db::Query& q = OpenFilter(m, s.Prefix);
    TStrings lines;
    while (!q.Eof()) {
        const std::string stNo = q.FieldByName("st_no").AsString();
        const std::string a = q.FieldByName("st_da").AsString();
        const std::string k =
            q.FieldByName("ksda").AsString();  // an unanswered question: Null, the empty text
        lines.push_back(stNo + ",0,,0," + k + (a == k ? ",-1," : ",1,"));
        q.Next();
        TProcessManager::OnProcess(pbHandle, s.ProgressText, s.ProgressStep, false);
    }
    return JoinLines(lines);
}

// The score lines of an operation section, not stored.
std::string OperationLines(TExamData& m, int kind, std::int32_t pbHandle) {
    const TSection& s = SectionOf(kind);
    TStrings scoreLines;
    {
        db::Query q(m.ksconn, "select * from 考生试题 where st_no like :v_stno");
        q.SetParam("v_stno", db::Value(std::string(s.Prefix) + "%"));
        q.Open();
        q.First();
        if (!q.Eof()) {
            const std::string stNo = q.FieldByName("st_no").AsString();
            TStrings lines = SplitLines(q.FieldByName("st_da1").AsString());
            q.Close();
            // A grader that cannot reach the office grades nothing: the section fails, never "all wrong".
            if (*s.Document) office::RequireOffice();
            GradeSection(kind, lines, SectionTarget(kind, m.KsPath), pbHandle, TGradeContext{m.Codepage()});
            // A grader that ends quietly still failed the section.
            if (const std::exception_ptr failed = TakeQuietFailure()) std::rethrow_exception(failed);
            std::optional<TStrings> made = MakeScoreLines(stNo, lines, s.Separator);
            if (!made) throw ParseError("a graded line of " + stNo + " is no grade line");
            scoreLines = std::move(*made);
        }
    }
    return JoinLines(scoreLines);
}

std::string SectionLines(TExamData& m, int kind, std::int32_t pbHandle) {
    switch (kind) {
        case section::SingleChoice:
        case section::MultipleChoice:
            return ObjectiveLines(m, kind, pbHandle);
        case section::Windows:
        case section::Word:
        case section::Excel:
        case section::PowerPoint:
            return OperationLines(m, kind, pbHandle);
        default:
            throw std::out_of_range("the final grading has no section of kind " + std::to_string(kind));
    }
}

// The record's section columns, deciphered.
TSectionTexts StoredSections(TExamData& m) {
    const std::optional<TSectionTexts> decoded = ReadSectionTexts(m);
    if (!decoded) throw db::DbError("no record of candidate " + m.kszkh + " in 考生信息");
    return *decoded;
}

// The titles stand in kind order because the kind is the index; a kind outside the range gives an
// empty title.
const char* SectionTitle(int kind) {
    static constexpr std::array<const char*, section::kCount> titles{
        "单项选择题", "多项选择题",  "打字题",          "Windows操作题",
        "Word操作题", "Excel操作题", "PowerPoint操作题"};
    return kind >= 0 && kind < section::kCount ? titles[static_cast<std::size_t>(kind)] : "";
}

// Only a paper with office tasks can have documents open in the exam office.
bool HasOfficeTasks(TExamData& m) {
    for (const TSection& s : Sections()) {
        if (!s.NeedsOffice()) continue;
        db::Query q(m.ksconn, "select * from 考生试题 where st_no like :v_stno");
        q.SetParam("v_stno", db::Value(std::string(s.Prefix) + "%"));
        q.Open();
        if (!q.IsEmpty()) return true;
    }
    return false;
}

}  // namespace

std::optional<TStrings> MakeScoreLines(const std::string& stNo, const TStrings& lines, char separator) {
    TStrings out;
    out.reserve(lines.size());
    for (const std::string& line : lines) {
        TGradeInfo g;
        try {
            g = ParseGradeInfo(line, separator);
        } catch (const std::exception&) {
            // One bad line discards the lines already converted. GradeOperation turns the empty
            // result into an error, so a partial list is never stored.
            return std::nullopt;
        }
        out.push_back(
            FormatScoreInfo({stNo, g.ID, g.EQText, g.Points, g.ExamineValue, g.IsRight}, separator));
    }
    return out;
}

void GradeSingleChoice(TExamData& m, std::int32_t pbHandle) {
    GradeExamSection(m, section::SingleChoice, pbHandle);
}
void GradeMultipleChoice(TExamData& m, std::int32_t pbHandle) {
    GradeExamSection(m, section::MultipleChoice, pbHandle);
}
void GradeWindowsSection(TExamData& m, std::int32_t pbHandle) {
    GradeExamSection(m, section::Windows, pbHandle);
}
void GradeWordSection(TExamData& m, std::int32_t pbHandle) { GradeExamSection(m, section::Word, pbHandle); }
void GradeExcelSection(TExamData& m, std::int32_t pbHandle) { GradeExamSection(m, section::Excel, pbHandle); }
void GradePptSection(TExamData& m, std::int32_t pbHandle) {
    GradeExamSection(m, section::PowerPoint, pbHandle);
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<int>& FinalGradingKinds() {
    static const std::vector<int> kinds{section::SingleChoice, section::MultipleChoice, section::Windows,
                                        section::Word,         section::Excel,          section::PowerPoint};
    return kinds;
}

void GradeExamSection(TExamData& m, int kind, std::int32_t pbHandle) {
    WriteSectionScore(m, kind, SectionLines(m, kind, pbHandle));
}

std::int32_t ComputeTotalScore(TExamData& m) {
    const std::int32_t total = ComputeTotal(StoredSections(m));
    WriteTotalScore(m, total);
    return total;
}

std::int32_t StoredTotalScore(TExamData& m) {
    db::Query& q = m.ScoreQuery;
    q.Close();
    q.SetParam("v_zkh", db::Value(m.kszkh));
    q.Open();
    q.First();
    if (q.Eof()) throw db::DbError("no record of candidate " + m.kszkh + " in 考生信息");
    const std::string zf = m.Decode(q.FieldByName("zf").AsString());
    q.Close();
    return StrToIntStrict(zf);
}

// Lists the faults in the order in which the grading meets them and gives an empty text when there
// are none. A failed section yields two lines, its own and the one for the missing total.
std::string TFinalGradingResult::Faults() const {
    std::string out;
    if (!SaveError.empty()) out += std::string("保存文档失败：") + SaveError + "\n";
    for (const TSectionFailure& f : Failures)
        out += std::string(SectionTitle(f.Kind)) + "评分失败：" + f.Error + "\n";
    if (!TotalError.empty()) out += "总分未能计算：" + TotalError + "\n";
    return out;
}

void LogCandidateEvent(TExamData& m, const std::string& text) {
    const std::string line = BlankSecrets(m, text);
    std::cerr << "quarnel: candidate " << m.kszkh << ": " << line << std::endl;
    try {
        StoreLogEntry(m, line);
    } catch (const std::exception& e) {
        std::cerr << "quarnel: the entry could not be stored in the bank: " << BlankSecrets(m, e.what())
                  << std::endl;
    }
}

TFinalGradingResult RunFinalGrading(TExamData& m, std::int32_t pbHandle) {
    TFinalGradingResult r;
    // One office for every section: the graders' quitting leaves it up until the end of the grading.
    office::TOfficeKeepAlive office;
    try {
        // What the candidate left open is saved, never discarded; the graders then read it from disk.
        if (HasOfficeTasks(m)) office::CloseOfficeDocuments();
    } catch (const std::exception& e) {
        r.SaveError = e.what();
        LogCandidateEvent(m, "final grading: the open documents could not be saved: " + r.SaveError);
    }
    // Every section is graded before anything is stored.
    std::vector<std::pair<int, std::string>> graded;
    for (int kind : FinalGradingKinds()) {
        try {
            graded.emplace_back(kind, SectionLines(m, kind, pbHandle));
        } catch (const std::exception& e) {
            r.Failures.push_back({kind, e.what()});
            LogCandidateEvent(m, std::string("final grading: the ") + SectionOf(kind).Name +
                                     " section was not graded: " + e.what());
        }
    }
    // The total of what will be stored: the typing test's own lines from the record, the rest as graded.
    std::optional<std::int32_t> total;
    if (!r.Failures.empty()) {
        r.TotalError = "not every section was graded";
    } else {
        try {
            TSectionTexts lines = StoredSections(m);
            for (const auto& [kind, text] : graded) lines[static_cast<std::size_t>(kind)] = text;
            total = ComputeTotal(lines);
        } catch (const std::exception& e) {
            r.TotalError = e.what();
            LogCandidateEvent(m, std::string("final grading: the total was not stored: ") + e.what());
        }
    }
    // One transaction: the sections, the total and the hand-in mark replace the earlier ones together, or
    // (a kill, a lost bank) the record stays as it was and `quarnel-admin finish` grades it again.
    db::Connection& bank = m.sysconn;
    try {
        db::Transaction tx(bank);
        for (const auto& [kind, text] : graded) WriteSectionScore(m, kind, text);
        if (total) WriteTotalScore(m, *total);
        if (total && m.Lease.Held) {
            m.Lease.State = TLeaseState::HandedIn;
            if (!RenewLease(m)) throw db::DbError("the session's claim on " + m.kszkh + " was lost");
        }
        tx.Commit();
        r.Total = total;
    } catch (const std::exception& e) {
        for (const auto& [kind, text] : graded)
            r.Failures.push_back({kind, std::string("not stored: ") + e.what()});
        r.TotalError = std::string("nothing was stored: ") + e.what();
        LogCandidateEvent(m, std::string("final grading: nothing was stored: ") + e.what());
    }
    return r;
}

}  // namespace quarnel
