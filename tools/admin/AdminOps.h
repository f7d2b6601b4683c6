// Set-up and review of an installation: what `quarnel-admin` does, callable from tests.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel::admin {

class AdminError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A new installation is a formal exam with the score kept on the server; a mock exam is asked for.
struct ExamConfig {
    std::string Name = "Quarnel一级考试";
    std::string Type = "正式考试";
    std::string DisplayScore = "服务器";
    std::string RetryPassword;     // empty: a random one
    std::string ContinuePassword;  // empty: a random one
    std::string Strategy;          // one strategy line per line
};

// A database error's message without the statement it quotes: the administrator is shown the cause.
std::string WithoutStatement(const std::string& message);

// A random text of letters and digits from the system's random source.
std::string RandomSecret(std::size_t length);

// The texts the client knows for the exam type (模拟考试, 正式考试) and for where the score is shown
// (客户端, 服务器); AdminError for any other.
void CheckExamType(const std::string& type);
void CheckDisplayScore(const std::string& display);

// Why an admission number cannot serve (it names the candidate's working folder): empty when it can.
// It must be 11 printable ASCII characters that make one plain folder name on Linux and on Windows.
std::string AdmissionNumberFault(const std::string& zkh);

// The proctor passwords; from InitInstallation, only those it made at random (the others empty).
struct ProctorPasswords {
    std::string Retry, Continue;
};

// A new installation in dir: settings file, system bank with sysconfig and the candidate database
// template in 附加文件 record 1, and the work root. Refuses to overwrite an existing settings file or bank.
// bankLocation empty: a file bank in dir. made, when given, receives the proctor passwords made at random.
// A server bank is reached with sslMode (empty: verify-full) against sslRootCert (empty: the
// installation's /etc/quarnel/bank-ca.crt), so its certificate is checked before the password is sent.
// Everything it makes is its owner's only: the settings file and the bank 0600, the folders 0700.
Settings InitInstallation(const std::string& dir, const ExamConfig& config,
                          const std::string& bankLocation = {}, const std::string& bankUser = {},
                          const std::string& bankPassword = {}, ProctorPasswords* made = nullptr,
                          const std::string& sslMode = {}, const std::string& sslRootCert = {});

// Opens the bank of an installation.
void ConnectBank(const Settings& s, db::Connection& conn);

// Registers a candidate: status and total enciphered as 0. A duplicate number, or one that
// AdmissionNumberFault refuses, is refused.
void AddCandidate(const Settings& s, db::Connection& bank, const std::string& zkh, const std::string& xm,
                  std::int32_t seconds = 5400);

// Every line of in through the cipher, one line out for each.
void EncodeLines(const Settings& s, std::istream& in, std::ostream& out);
void DecodeLines(const Settings& s, std::istream& in, std::ostream& out);

// A candidate's record, column by column, the enciphered ones decoded. An unknown number is an error.
std::vector<std::pair<std::string, std::string>> ShowCandidate(const Settings& s, db::Connection& bank,
                                                               const std::string& zkh);

// What `config` changes; an unset value stays as stored.
struct ConfigChange {
    std::optional<std::string> Name;
    std::optional<std::string> Type;
    std::optional<std::string> DisplayScore;
    std::optional<std::string> RetryPassword;
    std::optional<std::string> ContinuePassword;
    std::optional<std::string> Strategy;  // strategy lines, checked before anything is stored
};

// The exam's settings in sysconfig as they are stored, the enciphered ones decoded. Passwords are
// left out: nothing shows them.
struct StoredConfig {
    std::string Name, Type, DisplayScore;
    std::vector<std::string> Strategy;
};

// Checks every strategy line with the client's own parser; an error names the line at fault.
void CheckStrategy(const std::string& strategy);
void ConfigureExam(const Settings& s, db::Connection& bank, const ConfigChange& change);
StoredConfig ReadConfig(const Settings& s, db::Connection& bank);
// For the proctor who lets a candidate back in: the two passwords, deciphered.
ProctorPasswords ReadProctorPasswords(const Settings& s, db::Connection& bank);

// What a record of 附加文件 holds.
struct AttachedFile {
    std::string FileName;
    std::size_t Bytes = 0;
};

// Stores a task document in record guid of 附加文件 (replacing the file a record of that number holds).
// Record 1 is the candidate database template and is refused. Gives what the record held before, if any.
std::optional<AttachedFile> AttachFile(db::Connection& bank, std::int64_t guid, const std::string& path);

// Candidates from CSV text (admission number, name, optional time in seconds, default 5400), an optional
// header line. Every line is checked first; then all are stored in one transaction, or none.
// Returns the number of candidates stored.
std::size_t ImportCandidates(const Settings& s, db::Connection& bank, const std::string& csvText,
                             const std::string& sourceName);

// What ResetCandidate would wipe of the candidate's record, a line for each value, as it stands now.
// An unknown number is an error.
std::vector<std::string> DescribeReset(const Settings& s, db::Connection& bank, const std::string& zkh,
                                       std::int32_t seconds = 5400);

// Sets the candidate back to a first start: status 0, total 0, the section columns emptied and the
// exam time given. An unknown number is an error.
void ResetCandidate(const Settings& s, db::Connection& bank, const std::string& zkh,
                    std::int32_t seconds = 5400);

// One fault that would stop or spoil the exam, and what the administrator does about it.
struct Finding {
    std::string What;
    std::string ToDo;
};

// The pre-flight of an installation: the settings, sysconfig, the strategy against the questions of the
// bank, the task documents that instruction lines name, the candidate database template, and every
// admission number. Nothing is changed.
std::vector<Finding> CheckInstallation(const Settings& s, db::Connection& bank);

}  // namespace quarnel::admin
