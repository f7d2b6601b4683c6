/*
 * Gives tests a throwaway installation in a temporary folder. Init puts the bank in a file, or in
 * a new database with its own new account on the shared PostgreSQL server, and the settings it
 * returns drive everything after that. The bank connection is opened on first use and then reused,
 * also for adding candidates.
 */
#include "support/Installation.h"

#include "support/PgServer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quarnel::test {

admin::ExamConfig Installation::DefaultConfig() {
    admin::ExamConfig c;
    c.Name = "测试考试";
    c.Type = "模拟考试";
    c.DisplayScore = "客户端";
    c.RetryPassword = "retry-pw";
    c.ContinuePassword = "cont-pw";
    c.Strategy = "1,单选,1,1,A%,2,\r\n";
    return c;
}

namespace {
Settings Init(const std::string& dir, const admin::ExamConfig& config, Backend backend) {
    if (backend == Backend::File) return admin::InitInstallation(dir, config);
    PgServer& server = PgServer::Shared();
    const auto account = server.NewAccount(admin::RandomSecret(20));
    return admin::InitInstallation(dir, config, server.NewDatabase(account), account.User, account.Password);
}
}  // namespace

// Init reads FDir, so FDir must stay declared before FSettings: members are initialised in
// declaration order, not in the order written here.
Installation::Installation(admin::ExamConfig config, Backend backend)
    : FSettings(Init(FDir.Path() + "/inst", config, backend)) {}

db::Connection& Installation::Bank() {
    if (!FBank) {
        FBank = std::make_unique<db::Connection>();
        admin::ConnectBank(FSettings, *FBank);
    }
    return *FBank;
}

void Installation::AddCandidate(const std::string& zkh, const std::string& xm, std::int32_t seconds) {
    admin::AddCandidate(FSettings, Bank(), zkh, xm, seconds);
}

std::string BuildDemo(const std::string& adminProgram, const std::string& folder) {
    const std::string log = folder + ".log";
    const std::string cmd = std::string("bash '") + QUARNEL_SOURCE_TREE + "/demo/build-demo.sh' '" +
                            adminProgram + "' '" + folder + "' >'" + log + "' 2>&1";
    // The script's output went to the log file, so a nonzero status is reported by reading that
    // file back.
    if (std::system(cmd.c_str()) != 0) {
        std::ostringstream out;
        out << std::ifstream(log).rdbuf();
        throw std::runtime_error("the demo installation could not be built: " + out.str());
    }
    return folder;
}

}  // namespace quarnel::test
