// An office stopped (SIGSTOP) while the spreadsheet section is graded, on the demo installation: the
// client's final grading and `quarnel-admin finish` both end within the office bound, the spreadsheet
// section failed with the cause named, and the sections after it graded in a fresh office.
#include "GuiTest.h"
#include "OfficeTestSupport.h"
#include "common/Progress.h"
#include "gui/LoginWindow.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/Sections.h"
#include "session/SessionLease.h"
#include "support/Installation.h"
#include "support/TempDir.h"
#include "tools/admin/AdminRun.h"

#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
namespace ot = office::test;
using Clock = std::chrono::steady_clock;

constexpr const char* kZkh = "01010000001";
constexpr const char* kExcelText = "准备对　Excel操作题　评分！";
constexpr const char* kPowerPointText = "正在对　PowerPoint操作题　评分！";

// A progress display that stops the office when the spreadsheet section begins.
class TStopAtExcel : public TMemoryProgress {
  public:
    explicit TStopAtExcel(pid_t* stopped) : FStopped(stopped) {}
    void SetInfo(const std::string& info) override {
        TMemoryProgress::SetInfo(info);
        if (*FStopped == 0 && info.find("Excel操作题") != std::string::npos) {
            const pid_t office = office::lo::StartedPid();
            if (office > 0 && ::kill(-office, SIGSTOP) == 0) *FStopped = office;
        }
    }

  private:
    pid_t* FStopped;
};

// The children of a process, from /proc.
std::vector<pid_t> Children(pid_t parent) {
    std::vector<pid_t> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class StoppedOffice : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ot::UseOffice(true); }
    static void TearDownTestSuite() { ot::EndOffice(); }
    test::TempDir dir;
};

TEST_F(StoppedOffice, TheClientsGradingAndFinishEndInTheBoundWithTheSpreadsheetSectionFailed) {
    const std::string inst = dir.Path() + "/demo";
    test::BuildDemo(QUARNEL_ADMIN_BIN, inst);
    Settings s = Settings::Load(inst + "/quarnel.conf");
    TExamData m(s);
    {
        test::TBoxScript boxes;
        boxes.OnBox = [](const ui::TBoxRequest&) { return ui::mrYes; };
        TLoginWindow login{m};
        login.show();
        QTest::keyClicks(login.userId, kZkh);
        QTest::keyClick(login.userId, Qt::Key_Return);
        QTest::mouseClick(login.BtSubmit, Qt::LeftButton);
        ASSERT_EQ(login.result(), ui::mrOk);
    }

    // The client: its own office, stopped at the spreadsheet section.
    office::TOfficeConfig c = office::Configuration();
    c.CallTimeoutMs = 3000;
    c.LoadTimeoutMs = 20000;
    office::Configure(c);
    pid_t stopped = 0;
    const TProgressViewFactory old =
        TProcessManager::SetViewFactory([&stopped] { return std::make_unique<TStopAtExcel>(&stopped); });
    const std::int32_t handle = TProcessManager::BeginProcess("", 0, 100, -1);
    const auto began = Clock::now();
    const TFinalGradingResult r = RunFinalGrading(m, handle);
    const double took = std::chrono::duration<double>(Clock::now() - began).count();
    TProcessManager::EndProcess(handle);
    TProcessManager::SetViewFactory(old);
    // The hand-in marks its lease so; finish then takes the candidate without --force.
    SetLeaseState(m, r.Complete() ? TLeaseState::HandedIn : TLeaseState::GradingFailed);
    ASSERT_GT(stopped, 0) << "no office ran when the spreadsheet section began";
    EXPECT_LT(took, 300.0);
    ASSERT_EQ(r.Failures.size(), 1u) << r.Faults();
    EXPECT_EQ(r.Failures[0].Kind, section::Excel);
    EXPECT_NE(r.Failures[0].Error.find("did not answer within 3 s and was ended"), std::string::npos)
        << r.Failures[0].Error;
    EXPECT_FALSE(r.Total.has_value());
    EXPECT_NE(::kill(stopped, 0), 0) << "the stopped office is still there";

    // `finish`: the tool's own office, stopped the same way from outside.
    s.OfficeCallTimeout = 3;
    s.OfficeLoadTimeout = 20;
    const std::string conf = dir.Path() + "/bounded.conf", err = dir.Path() + "/finish.err",
                      out = dir.Path() + "/finish.out";
    s.Save(conf);
    const pid_t admin = ::fork();
    ASSERT_GE(admin, 0);
    if (admin == 0) {
        const std::string cmd = std::string("exec '") + QUARNEL_ADMIN_BIN + "' " + test::ConfigArg(conf) +
                                " finish " + kZkh + " >'" + out + "' 2>'" + err + "'";
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto started = Clock::now();
    bool stoppedTool = false;
    int status = 0;
    bool ended = false;
    while (!ended && Clock::now() - started < std::chrono::seconds(400)) {
        if (!stoppedTool && Slurp(err).find(kExcelText) != std::string::npos)
            for (pid_t child : Children(admin)) stoppedTool = ::kill(-child, SIGSTOP) == 0 || stoppedTool;
        ended = ::waitpid(admin, &status, WNOHANG) == admin;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(stoppedTool ? 50 : 2));
    }
    if (!ended) {
        ::kill(admin, SIGKILL);
        ::waitpid(admin, &status, 0);
    }
    ASSERT_TRUE(ended) << "finish did not end";
    EXPECT_TRUE(stoppedTool) << Slurp(err);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = Slurp(err);
    EXPECT_EQ(Slurp(out), std::string(kZkh) + ": not finished\n");
    // Stopped from outside, the office may be in a read (3 s) or in opening the workbook (20 s).
    EXPECT_NE(said.find("Excel操作题评分失败"), std::string::npos) << said;
    EXPECT_NE(said.find(" s and was ended"), std::string::npos) << said;
    // The section after it was graded.
    EXPECT_NE(said.find(kPowerPointText, said.find(kExcelText)), std::string::npos) << said;
    EXPECT_EQ(said.find("PowerPoint操作题评分失败"), std::string::npos) << said;
}

}  // namespace
}  // namespace quarnel
