// The data module: session state, both connections, every table and query, and the exam clock.
// The program entry makes one for the whole run and passes it to every window and function that needs it.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"
#include "platform/text/Codepage.h"
#include "session/SessionLease.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

namespace quarnel {

class TExamData {
  public:
    explicit TExamData(Settings settings);
    ~TExamData();
    TExamData(const TExamData&) = delete;
    TExamData& operator=(const TExamData&) = delete;

    // Session state.
    std::string ksName;     // exam name (sysconfig 名称)
    std::string ksType;     // "模拟考试" or "正式考试"
    std::string dispScore;  // "客户端" shows the score on this client
    std::string RetryPwd;
    std::string ContPwd;
    std::string ksxm;
    std::string kszkh;
    std::string KsPath;  // work root + "/" + kszkh
    std::int32_t kssj = 0;
    std::int32_t ksStatus = 0;
    // This run's claim on the candidate (考试机).
    TLease Lease = NewLease();

    db::Connection sysconn;
    db::Connection ksconn;

    db::Table TbKsxxk;     // 考生信息
    db::Table TbKsStk;     // 考生试题
    db::Table TbMainFile;  // 附加文件
    db::Query FilterQuery;
    db::Query TimeUpdateQuery;
    db::Query UpdateScoreQuery;
    db::Query ScoreQuery;
    db::Query tkscQuery;

    // The exam clock: 1000 ms, disabled until the main window first shows.
    QTimer Timer1;
    // The clock's tick handler, installed by the main window.
    std::function<void()> OnTimer1;

    const Settings& Config() const { return FSettings; }
    const text::Codepage& Codepage() const { return FCodepage; }

    // The field cipher with the installation's key and code page.
    std::string Encode(const std::string& plain) const;
    std::string Decode(const std::string& cipher) const;

    // The working folder of an admission number; a SessionError when the number is no plain folder name.
    std::string WorkFolderOf(const std::string& zkh) const;
    // Points ksconn at the candidate database of KsPath (not connected).
    void SetKsConnection();

    // The aids of a mock exam shown on this client.
    bool IsMockOnClient() const { return ksType == "模拟考试" && dispScore == "客户端"; }

  private:
    Settings FSettings;
    text::Codepage FCodepage;
};

// Field lists that the datasets require of whatever database they open.
namespace fields {
extern const std::vector<std::string> CandidateInfo;  // TbKsxxk
extern const std::vector<std::string> Paper;          // TbKsStk, FilterQuery
extern const std::vector<std::string> Files;          // TbMainFile
extern const std::vector<std::string> BankQuestion;   // tkscQuery
}  // namespace fields

}  // namespace quarnel
