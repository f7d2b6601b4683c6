// Set-up and review of an installation: what `quarnel-admin` does, callable from tests.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"

#include <cstdint>
#include <iosfwd>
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
Settings InitInstallation(const std::string& dir, const ExamConfig& config, const std::string& bankLocation = {},
                          const std::string& bankUser = {}, const std::string& bankPassword = {});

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

}  // namespace quarnel::admin
