// Grading on the spot in an office with windows (under a private Xvfb): the workbook stays open and
// visible; grading with a progress window leaves nothing running.
#include "grading/uExcelGrade.h"

#include "OfficeTestSupport.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

namespace {

pid_t gXvfb = 0;

// Starts Xvfb on a display that the server itself picks and reports: choosing a number here races
// with the other test programs that start their own displays at the same time.
bool StartXvfb() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,  "-nolisten",
                                     "tcp",  "-screen",    "0", "1280x1024x24"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], fds[1]);  // clears close-on-exec for the child
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    // The number arrives once the server accepts connections; end of file means it failed.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty() || waitpid(pid, nullptr, WNOHANG) != 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    gXvfb = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");  // the office needs the X display, not an offscreen platform
    return true;
}

class TDisplayEnvironment : public TOfficeEnvironment {
  public:
    void TearDown() override {
        TOfficeEnvironment::TearDown();
        if (gXvfb > 0) {
            kill(gXvfb, SIGTERM);
            waitpid(gXvfb, nullptr, 0);
        }
    }
};
const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TDisplayEnvironment);

bool FrameVisible(const std::string& path) {
    for (auto& d : lo::Documents(lo::DocKind::Spreadsheet)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        if (lo::FromUrl(m->getURL()) != path) continue;
        Reference<awt::XWindow2> w(m->getCurrentController()->getFrame()->getContainerWindow(),
                                   UNO_QUERY_THROW);
        return w->isVisible();
    }
    return false;
}

TEST(ExcelVisible, OnTheSpotLeavesTheWorkbookOpenAndVisibleAndAProgressRunQuits) {
    ASSERT_TRUE(StartXvfb()) << "no X display could be started for the office's windows";
    UseOffice(false);
    const std::string path = TempDir() + "/Excelst.xls";
    {
        auto doc = NewWorkbook();
        SetText(doc, "A1", "可见");
        SaveXlsAndClose(doc, path);
    }
    lo::EndStartedOffice();  // the grader starts the office itself

    TStrings lines{"10~A1~可见~t~5~~0~"};
    TExcelGrade::ExcelGrade(lines, path, 0);
    EXPECT_EQ(lines[0], "10~A1~可见~t~5~可见~-1~");
    ASSERT_TRUE(lo::StartedHere());
    EXPECT_EQ(OpenCount(lo::DocKind::Spreadsheet), 1);
    EXPECT_TRUE(FrameVisible(path));

    TStrings again{"10~A1~可见~t~5~~0~"};
    TExcelGrade::ExcelGrade(again, path, 1);
    EXPECT_EQ(again[0], "10~A1~可见~t~5~可见~-1~");
    EXPECT_FALSE(lo::StartedHere());
}

}  // namespace
