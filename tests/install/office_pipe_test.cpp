// The graders reach only the office that this process started: an office that another process put on
// the pipe first is refused with an error, and one of our own is used.
#include "platform/office/Automation.h"
#include "platform/office/uno/UnoBridge.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace quarnel::office {
namespace {

TOfficeConfig OwnOnly(const std::string& pipe, const std::string& profileDir) {
    TOfficeConfig c;
    c.Pipe = pipe;
    c.ProfileUrl = "file://" + profileDir;
    c.Headless = true;
    c.StartTimeoutMs = 180000;
    c.OwnOfficeOnly = true;
    return c;
}

std::string UniquePipe(const char* what) {
    return std::string("quarnel-pipe-test-") + what + "-" + std::to_string(::getpid());
}

TEST(OfficePipe, AnOfficeOfThisProcessIsUsed) {
    test::TempDir dir;
    Configure(OwnOnly(UniquePipe("own"), dir.Path() + "/profile"));
    EXPECT_TRUE(lo::Desktop(true).is());
    EXPECT_TRUE(lo::StartedHere());
    lo::EndStartedOffice();
}

TEST(OfficePipe, AnOfficeThatAnotherProcessPutOnThePipeIsAnError) {
    test::TempDir dir;
    const std::string pipe = UniquePipe("foreign");
    // Started past the library, as a candidate would start one: it holds the pipe first.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::setpgid(0, 0);
        const std::string accept = "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext";
        const std::string profile = "-env:UserInstallation=file://" + dir.Path() + "/other-profile";
        ::execlp("soffice", "soffice", accept.c_str(), profile.c_str(), "--headless", "--invisible",
                 "--norestore", "--nologo", "--nodefault", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string socket = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipe;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the socket is there before it accepts

    Configure(OwnOnly(pipe, dir.Path() + "/profile"));
    try {
        lo::Desktop(true);
        ADD_FAILURE() << "the office of another process was used";
    } catch (const AutomationError& e) {
        EXPECT_NE(std::string(e.what()).find("did not start"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(lo::StartedHere());

    ::kill(-other, SIGKILL);
    ::waitpid(other, nullptr, 0);
}

}  // namespace
}  // namespace quarnel::office
