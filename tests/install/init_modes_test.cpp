// What init makes holds the installation's secrets: it is its owner's only, whatever the umask.
#include "admin/AdminOps.h"
#include "support/Installation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace quarnel {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

TEST(InitModes, TheSettingsTheBankAndTheFoldersAreTheOwnersOnly) {
    test::TempDir dir;
    const mode_t old = ::umask(022);
    const fs::path inst = fs::path(dir.Path()) / "inst";
    const Settings s = admin::InitInstallation(inst.string(), test::Installation::DefaultConfig());
    const mode_t after = ::umask(old);
    EXPECT_EQ(after, mode_t{022}) << "the caller's umask was not given back";
    EXPECT_EQ(ModeOf(s.File), 0600);
    EXPECT_EQ(ModeOf(s.BankLocation), 0600);
    EXPECT_EQ(ModeOf(inst), 0700);
    EXPECT_EQ(ModeOf(s.WorkRoot), 0700);
}

}  // namespace
}  // namespace quarnel
