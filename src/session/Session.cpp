#include "session/Session.h"

#include "common/GradeLines.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/ExamOfficeRecord.h"
#include "session/FinalGrading.h"
#include "session/RecordWrites.h"
#include "session/Room.h"
#include "session/SessionLease.h"
#include "session/SessionLog.h"
#include "session/WorkSeal.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

namespace quarnel {

namespace {

// Marks the session of the working folder complete: the status of the row that the build appended to the
// candidate database. Until it is there, the folder is a build that did not finish.
void MarkSessionComplete(TExamData& m) {
    db::Query mark(m.ksconn, "update 考生信息 set status = :v_status where zkh = :v_zkh");
    mark.SetParam("v_status", db::Value(m.Encode(std::to_string(m.ksStatus))));
    mark.SetParam("v_zkh", db::Value(m.kszkh));
    if (mark.ExecSQL() < 1) throw SessionError("the session of " + m.kszkh + " could not be marked complete");
}

// The record's resets and the status: all of them or none.
void ResetRecord(TExamData& m) {
    db::Connection& bank = m.sysconn;
    db::Transaction tx(bank);
    InitSectionScores(m);
    WriteTotalScore(m, 0);
    WriteExamStatus(m, m.ksStatus);
    tx.Commit();
}

// A retake makes the folder anew: an office of the earlier run is ended first, what it held stored and
// logged, so that nothing of it is lost without a word or writes into the new folder.
void HandOverBeforeRetake(TExamData& m) {
    const std::string folder = SessionWorkFolder(m);
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / Settings::CandidateDatabaseName()))
        return;
    m.SetKsConnection();
    try {
        m.ksconn.Connect();
        HandOverEarlierOffice(m);
    } catch (const db::DbError& e) {
        LogCandidateEvent(m,
                          std::string("the earlier run's candidate database could not be read: ") + e.what());
    }
    m.ksconn.Disconnect();
}

}  // namespace

void SetSysConfig(TExamData& m) {
    db::Query q(m.sysconn, "select * from sysconfig");
    q.Open();
    if (q.IsEmpty()) return;
    q.First();
    m.ksName = q.FieldByName("名称").AsString();
    m.ksType = m.Decode(q.FieldByName("类型").AsString());
    m.dispScore = m.Decode(q.FieldByName("显示成绩").AsString());
    m.RetryPwd = m.Decode(q.FieldByName("重考密码").AsString());
    m.ContPwd = m.Decode(q.FieldByName("续考密码").AsString());
}

bool SessionComplete(TExamData& m) {
    const std::string folder = SessionWorkFolder(m);
    if (!shell::RegularFileIn(folder, Settings::CandidateDatabaseName())) return false;
    m.SetKsConnection();
    try {
        m.ksconn.Connect();
        const auto marks = m.ksconn.Select("select status from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                           {{"v_zkh", db::Value(m.kszkh)}}, nullptr);
        bool marked = false;
        for (const db::Row& r : marks) {
            try {
                marked = marked || StrToIntStrict(m.Decode(r.Values.at(0).AsText())) >= 1;
            } catch (const std::exception&) {
                // Not a mark.
            }
        }
        const auto paper = m.ksconn.Select("select count(*) from 考生试题", {}, nullptr);
        if (marked && !paper.empty() && paper[0].Values.at(0).AsInteger() > 0) return true;
    } catch (const db::DbError&) {
        // A candidate database cut short by the interruption is no session either.
    }
    m.ksconn.Disconnect();
    return false;
}

void StartExamSession(TExamData& m) {
    // Before anything of the working folder or the record changes.
    ClaimSession(m);
    const char* const done = m.ksStatus == -2   ? "session continued"
                             : m.ksStatus == -1 ? "session built (retake)"
                                                : "session built";
    if (m.ksStatus == -2) {
        // The interrupted session's candidate database, paper, answers and files are used as they are.
        if (!SessionComplete(m))
            throw IncompleteSessionError("the working folder of " + m.kszkh +
                                         " holds no completed session (its build was interrupted)");
        // The killed run's office keeps the candidate's unsaved work: stored before anything opens.
        HandOverEarlierOffice(m);
        m.TbKsxxk.Close();
        m.TbKsxxk.SetConnection(m.ksconn);
        m.TbKsxxk.Open();
        m.TbKsxxk.AppendRecord({db::Value(m.kszkh), db::Value(m.ksxm), db::Value(m.kssj)});
        m.ksStatus = 1;
        WriteExamStatus(m, m.ksStatus);
    } else {
        if (m.ksStatus == -1) HandOverBeforeRetake(m);
        BuildExamSession(m);
        SetupWindowsTask(m, m.KsPath);
        PrepareOfficeTask(m, "E%");
        PrepareOfficeTask(m, "F%");
        PrepareOfficeTask(m, "G%");
        ResetRecord(m);
        // Every session has a seal: the untouched task documents.
        SealWork(m, TSealEvent::Build);
        // Last: a build cut short anywhere before has no mark, and is never continued.
        MarkSessionComplete(m);
    }
    ConfigureExamOffice(m);
    m.TbMainFile.Close();
    m.TbKsxxk.Close();
    AppendAudit(m, done);
    RecordWorkstation(m);
}

void RecordWorkstation(TExamData& m) {
    if (m.Config().BankIsServer()) return;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return;
    try {
        m.sysconn.Execute(
            "create table if not exists 工作站 (主机 text not null, 工作目录 text not null, "
            "时间 text, primary key (主机, 工作目录))");
        m.sysconn.Execute(
            "insert or replace into 工作站 (主机, 工作目录, 时间) values (:v_host, :v_root, :v_sj)",
            {{"v_host", db::Value(std::string(host))},
             {"v_root", db::Value(m.Config().WorkRoot)},
             {"v_sj", db::Value(NowText())}});
    } catch (const std::exception&) {
        // Only a note for the administrator's check.
    }
}

std::vector<std::string> BankWorkstations(db::Connection& bank) {
    std::vector<std::string> out;
    try {
        bank.TableColumns("工作站");
    } catch (const db::DbError&) {
        return out;
    }
    for (const db::Row& r :
         bank.Select("select 主机, 工作目录 from 工作站 order by 主机, 工作目录", {}, nullptr))
        out.push_back(r.Values.at(0).AsText() + ":" + r.Values.at(1).AsText());
    return out;
}

void LogSessionFailure(TExamData& m, const std::string& cause) {
    std::string text;
    try {
        text = BlankSecrets(m, cause);
    } catch (...) {
        text = "(the cause could not be read)";
    }
    std::cerr << "quarnel-client: the session of " << m.kszkh << " could not be started: " << text
              << std::endl;
    LogSessionEvent(m, text);
}

void LogSessionEvent(TExamData& m, const std::string& text) {
    try {
        if (m.sysconn.Connected()) {
            try {
                m.sysconn.Rollback();  // a transaction a failure left open
            } catch (const std::exception&) {
                // None was open.
            }
        }
        StoreLogEntry(m, text);
    } catch (const std::exception& e) {
        std::cerr << "quarnel-client: the log line could not be stored in the bank: "
                  << BlankSecrets(m, e.what()) << std::endl;
    }
}

bool LocateCandidate(TExamData& m, const std::string& number) {
    if (!m.TbKsxxk.Active()) m.TbKsxxk.Open();
    return m.TbKsxxk.Locate("zkh", number);
}

void TakeLocatedCandidate(TExamData& m) {
    db::Table& t = m.TbKsxxk;
    m.kszkh = t.FieldByName("zkh").AsString();
    m.ksxm = t.FieldByName("xm").AsString();
    m.kssj = t.FieldByName("zsj").AsInteger();
    m.KsPath = m.WorkFolderOf(m.kszkh);
    m.Lease.LoginStatus = t.FieldByName("status").AsString();
    m.ksStatus = StrToIntStrict(m.Decode(m.Lease.LoginStatus));
    SetSysConfig(m);
}

TResumeFacts ReadResumeFacts(TExamData& m) {
    TResumeFacts f;
    f.CanContinue = std::filesystem::is_directory(std::filesystem::path(m.KsPath));
    const std::int32_t zf = StrToIntStrict(m.Decode(m.TbKsxxk.FieldByName("zf").AsString()));
    const std::int32_t zsj = m.TbKsxxk.FieldByName("zsj").AsInteger();
    f.TakenBefore = zf > 0 || zsj < 300;
    return f;
}

void OpenPaper(TExamData& m) {
    if (!m.TbKsStk.Active()) m.TbKsStk.Open();
}

std::vector<TSessionLogEntry> ReadSessionLog(db::Connection& bank, const std::string& zkh) {
    std::vector<TSessionLogEntry> out;
    std::vector<db::Row> rows;
    try {
        bank.TableColumns("考试日志");
    } catch (const db::DbError&) {
        return out;  // a bank made before the log existed
    }
    for (const db::Row& r : bank.Select("select sj, nr from 考试日志 where lower(zkh) = lower(:v_zkh)",
                                        {{"v_zkh", db::Value(zkh)}}, nullptr))
        out.push_back({r.Values.at(0).AsText(), r.Values.at(1).AsText()});
    return out;
}

std::string FormatExamTime(std::int32_t seconds) {
    auto two = [](std::int32_t v) {
        std::string s = std::to_string(v);
        if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
        return s;
    };
    return two(seconds / 60) + ":" + two(seconds % 60);
}

std::string RemainingTimeText(std::int32_t seconds) {
    return "考试剩余时间：" + FormatExamTime(std::max(seconds, 0));
}

}  // namespace quarnel
