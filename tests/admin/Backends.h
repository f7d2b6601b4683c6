// An installation with its system bank in a file or on the test server: the admin suites run on both.
#pragma once

#include "support/Installation.h"
#include "support/PgServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace quarnel::test {

enum class Backend { File, Server };

// Owns one of the two kinds of installation and forwards to it, so a suite parameterised by
// Backend needs no branches of its own.
class AnyInstallation {
  public:
    explicit AnyInstallation(Backend backend, admin::ExamConfig config = Installation::DefaultConfig()) {
        if (backend == Backend::Server)
            FServer = std::make_unique<ServerInstallation>(config);
        else
            FFile = std::make_unique<Installation>(config);
    }
    // The constructor fills exactly one pointer, so an empty FServer means FFile is set; the other
    // accessors rely on the same rule.
    const Settings& Config() const { return FServer ? FServer->Config() : FFile->Config(); }
    db::Connection& Bank() { return FServer ? FServer->Bank() : FFile->Bank(); }
    void AddCandidate(const std::string& zkh, const std::string& xm, std::int32_t seconds = 5400) {
        FServer ? FServer->AddCandidate(zkh, xm, seconds) : FFile->AddCandidate(zkh, xm, seconds);
    }

  private:
    std::unique_ptr<Installation> FFile;
    std::unique_ptr<ServerInstallation> FServer;
};

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Server ? "Server" : "File";
}

// Expand this inside namespace quarnel, because test:: is looked up from there. Suite must be a
// fixture parameterised by Backend; its tests then run as Banks/Suite.Name/File and
// Banks/Suite.Name/Server.
#define QUARNEL_ON_BOTH_BACKENDS(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Banks, Suite, ::testing::Values(test::Backend::File, test::Backend::Server), \
                             test::BackendName)

}  // namespace quarnel::test
