#include "session/Session.h"

#include "common/GradeLines.h"
#include "session/ExamData.h"
#include "session/ExamOfficeRecord.h"
#include "session/FinalGrading.h"
#include "session/RecordWrites.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>

namespace quarnel {

namespace {

// Marks the session of the working folder complete: the status of the row that the build appended to the
// candidate database. Until it is there, the folder is a build that did not finish.
void MarkSessionComplete() {
    db::Query mark(dm->ksconn, "update 考生信息 set status = :v_status where zkh = :v_zkh");
    mark.SetParam("v_status", db::Value(dm->Encode(std::to_string(dm->ksStatus))));
    mark.SetParam("v_zkh", db::Value(dm->kszkh));
    if (mark.ExecSQL() < 1)
        throw SessionError("the session of " + dm->kszkh + " could not be marked complete");
}

// The record's resets and the status: all of them or none.
void ResetRecord() {
    db::Connection& bank = dm->sysconn;
    bank.BeginTransaction();
    try {
        InitSectionScores();
        WriteTotalScore(0);
        WriteExamStatus(dm->ksStatus);
        bank.Commit();
    } catch (...) {
        try {
            bank.Rollback();
        } catch (const std::exception&) {
            // The first error is the one to report.
        }
        throw;
    }
}

std::string Blanked(std::string text) {
    const Settings& s = dm->Config();
    const std::string* secrets[] = {&s.BankPassword, &s.CandidatePassword, &s.FieldKey, &dm->RetryPwd,
                                    &dm->ContPwd};
    for (const std::string* secret : secrets) {
        if (secret->size() < 3) continue;  // too short to tell from ordinary text
        for (std::size_t p; (p = text.find(*secret)) != std::string::npos;)
            text.replace(p, secret->size(), "***");
    }
    return text;
}

std::string NowText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// A retake makes the folder anew: an office of the earlier run is ended first, what it held stored and
// logged, so that nothing of it is lost without a word or writes into the new folder.
void HandOverBeforeRetake() {
    const std::string folder = SessionWorkFolder();
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / Settings::CandidateDatabaseName()))
        return;
    dm->SetKsConnection();
    try {
        dm->ksconn.Connect();
        HandOverEarlierOffice(*dm);
    } catch (const db::DbError& e) {
        LogCandidateEvent(*dm,
                          std::string("the earlier run's candidate database could not be read: ") + e.what());
    }
    dm->ksconn.Disconnect();
}

}  // namespace

void SetSysConfig() {
    db::Query q(dm->sysconn, "select * from sysconfig");
    q.Open();
    if (q.IsEmpty()) return;
    q.First();
    dm->ksName = q.FieldByName("名称").AsString();
    dm->ksType = dm->Decode(q.FieldByName("类型").AsString());
    dm->dispScore = dm->Decode(q.FieldByName("显示成绩").AsString());
    dm->RetryPwd = dm->Decode(q.FieldByName("重考密码").AsString());
    dm->ContPwd = dm->Decode(q.FieldByName("续考密码").AsString());
}

bool SessionComplete() {
    const std::string folder = SessionWorkFolder();
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / Settings::CandidateDatabaseName()))
        return false;
    dm->SetKsConnection();
    try {
        dm->ksconn.Connect();
        const auto marks = dm->ksconn.Select("select status from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                             {{"v_zkh", db::Value(dm->kszkh)}}, nullptr);
        bool marked = false;
        for (const db::Row& r : marks) {
            try {
                marked = marked || StrToIntStrict(dm->Decode(r.Values.at(0).AsText())) >= 1;
            } catch (const std::exception&) {
                // Not a mark.
            }
        }
        const auto paper = dm->ksconn.Select("select count(*) from 考生试题", {}, nullptr);
        if (marked && !paper.empty() && paper[0].Values.at(0).AsInteger() > 0) return true;
    } catch (const db::DbError&) {
        // A candidate database cut short by the interruption is no session either.
    }
    dm->ksconn.Disconnect();
    return false;
}

void StartExamSession() {
    TExamData& m = *dm;
    if (m.ksStatus == -2) {
        // The interrupted session's candidate database, paper, answers and files are used as they are.
        if (!SessionComplete())
            throw IncompleteSessionError("the working folder of " + m.kszkh +
                                         " holds no completed session (its build was interrupted)");
        // The killed run's office keeps the candidate's unsaved work: stored before anything opens.
        HandOverEarlierOffice(m);
        m.TbKsxxk.Close();
        m.TbKsxxk.SetConnection(m.ksconn);
        m.TbKsxxk.Open();
        m.TbKsxxk.AppendRecord({db::Value(m.kszkh), db::Value(m.ksxm), db::Value(m.kssj)});
        m.ksStatus = 1;
        WriteExamStatus(m.ksStatus);
    } else {
        if (m.ksStatus == -1) HandOverBeforeRetake();
        BuildExamSession();
        SetupWindowsTask(m.KsPath);
        PrepareOfficeTask("E%");
        PrepareOfficeTask("F%");
        PrepareOfficeTask("G%");
        ResetRecord();
        // Last: a build cut short anywhere before has no mark, and is never continued.
        MarkSessionComplete();
    }
    ConfigureExamOffice(m);
    m.TbMainFile.Close();
    m.TbKsxxk.Close();
}

void LogSessionFailure(const std::string& cause) {
    std::string text;
    try {
        text = Blanked(cause);
    } catch (...) {
        text = "(the cause could not be read)";
    }
    std::cerr << "quarnel-client: the session of " << dm->kszkh << " could not be started: " << text
              << std::endl;
    try {
        if (dm->sysconn.Connected()) {
            try {
                dm->sysconn.Rollback();  // a transaction the failure left open
            } catch (const std::exception&) {
                // None was open.
            }
        }
        dm->sysconn.Execute(
            "insert into 考试日志 (zkh, sj, nr) values (:v_zkh, :v_sj, :v_nr)",
            {{"v_zkh", db::Value(dm->kszkh)}, {"v_sj", db::Value(NowText())}, {"v_nr", db::Value(text)}});
    } catch (const std::exception& e) {
        std::cerr << "quarnel-client: the cause could not be stored in the bank: " << Blanked(e.what())
                  << std::endl;
    }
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
