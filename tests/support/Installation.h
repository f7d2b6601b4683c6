#pragma once

#include "admin/AdminOps.h"
#include "support/TempDir.h"

#include <memory>

namespace quarnel::test {

// Where the system bank of a test installation lives: a file, or a new database on the test server.
enum class Backend { File, Server };

// A complete temporary installation: settings, system bank with sysconfig and template, work root.
class Installation {
  public:
    explicit Installation(admin::ExamConfig config = DefaultConfig(), Backend backend = Backend::File);
    explicit Installation(Backend backend) : Installation(DefaultConfig(), backend) {}
    static admin::ExamConfig DefaultConfig();

    const Settings& Config() const { return FSettings; }
    const std::string& Dir() const { return FDir.Path(); }
    // An open connection to the bank.
    db::Connection& Bank();
    void AddCandidate(const std::string& zkh, const std::string& xm, std::int32_t seconds = 5400);

  private:
    TempDir FDir;
    Settings FSettings;
    std::unique_ptr<db::Connection> FBank;
};

// Builds the demo installation into folder (which must not exist yet) with the tool's program, by the
// demo's own script; the script's output is kept in folder + ".log" and is the error when it fails.
// Gives folder.
std::string BuildDemo(const std::string& adminProgram, const std::string& folder);

}  // namespace quarnel::test
