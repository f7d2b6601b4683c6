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

struct ExamConfig {
    std::string Name = "Quarnel一级考试";
    std::string Type = "模拟考试";
    std::string DisplayScore = "客户端";
    std::string RetryPassword;     // empty: a random one
    std::string ContinuePassword;  // empty: a random one
    std::string Strategy;          // one strategy line per line
};

// A random text of letters and digits from the system's random source.
std::string RandomSecret(std::size_t length);

// A new installation in dir: settings file, system bank with sysconfig and the candidate database
// template in 附加文件 record 1, and the work root. Refuses to overwrite an existing settings file or bank.
// bankLocation empty: a file bank in dir.
Settings InitInstallation(const std::string& dir, const ExamConfig& config,
                          const std::string& bankLocation = {}, const std::string& bankUser = {},
                          const std::string& bankPassword = {});

// Opens the bank of an installation.
void ConnectBank(const Settings& s, db::Connection& conn);

// Registers a candidate: status and total enciphered as 0. A duplicate number is refused.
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

// Stores a task document in record guid of 附加文件 (replacing the file a record of that number holds).
// Record 1 is the candidate database template and is refused.
void AttachFile(db::Connection& bank, std::int64_t guid, const std::string& path);

// Candidates from CSV text (admission number, name, optional time in seconds, default 5400), an optional
// header line. Every line is checked first; then all are stored in one transaction, or none.
// Returns the number of candidates stored.
std::size_t ImportCandidates(const Settings& s, db::Connection& bank, const std::string& csvText,
                             const std::string& sourceName);

// Sets the candidate back to a first start: status 0, total 0, the section columns emptied and the
// exam time given. An unknown number is an error.
void ResetCandidate(const Settings& s, db::Connection& bank, const std::string& zkh,
                    std::int32_t seconds = 5400);

}  // namespace quarnel::admin
