// What init makes holds the installation's secrets: it is its owner's only, whatever the umask.
#include "admin/AdminOps.h"
#include "session/ExamData.h"
#include "session/Session.h"
#include "support/Installation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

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

// A file bank that a second workstation starts sessions on is named by check: one stopped client would
// stall the other.
TEST(FileBankSharing, CheckWarnsOnceASecondWorkstationHasStartedSessions) {
    test::Installation inst;
    // A new connection each time, as each run of the tool has.
    auto fresh = [&] {
        auto c = std::make_unique<db::Connection>();
        c->SetConnectionText(inst.Config().BankConnectionText());
        c->Connect();
        return c;
    };
    auto sharing = [&] {
        std::vector<std::string> found;
        for (const admin::Finding& f : admin::CheckInstallation(inst.Config(), *fresh()))
            if (f.What.find("shared by") != std::string::npos) found.push_back(f.What);
        return found;
    };
    auto startOn = [&](const std::string& workRoot) {
        Settings s = inst.Config();
        s.WorkRoot = workRoot;
        TExamData data(s);
        data.sysconn.Connect();
        RecordWorkstation(data);
        RecordWorkstation(data);  // the same workstation again is no other
        data.sysconn.Disconnect();
    };
    EXPECT_TRUE(sharing().empty());
    startOn(inst.Config().WorkRoot);
    EXPECT_EQ(BankWorkstations(*fresh()).size(), 1u);
    EXPECT_TRUE(sharing().empty());
    startOn(inst.Dir() + "/K2");
    const auto found = sharing();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("2 workstations"), std::string::npos) << found[0];
}

}  // namespace
}  // namespace quarnel
