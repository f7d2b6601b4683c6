// 完成评分 from the proctor's window on the demo installation, its event loop running: the final grading of
// a candidate whose client died runs in a child quarnel-admin while the window goes on taking up the
// room; an office stopped in the middle of it fails its section with the cause shown in the row and the
// audit trail; a second finish of the same candidate is refused while one runs; and the finish run again
// grades every section and the row shows its total and the hand-in.
#include "ProctorTest.h"
#include "admin/AdminOps.h"
#include "proctor/ProctorWindow.h"
#include "session/Session.h"
#include "support/Installation.h"
#include "support/TempDir.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using proctor::TRoomModel;
using test::Cell;

constexpr const char* kDied = "01010000001";
constexpr const char* kLater = "01010000002";
constexpr int kNoContact = 3;

// The children of a process: those of each of its threads (the office starts from the office's thread).
std::vector<pid_t> Children(pid_t parent) {
    std::vector<pid_t> out;
    std::error_code ec;
    for (fs::directory_iterator task("/proc/" + std::to_string(parent) + "/task", ec), end;
         !ec && task != end; task.increment(ec)) {
        std::ifstream in(task->path() / "children");
        for (pid_t child = 0; in >> child;) out.push_back(child);
    }
    return out;
}

// Starts the finish of the selected candidate through the window's button and its confirmation; gives
// the texts of the boxes that came up.
std::vector<std::string> ClickFinish(proctor::TProctorWindow& w) {
    std::vector<std::string> said;
    test::DialogAnswers answers([&](QWidget* modal) {
        std::string text;
        if (!test::ClickYes(modal, &text)) return false;
        said.push_back(text);
        return true;
    });
    w.findChild<QPushButton*>("finish")->click();
    return said;
}

TEST(ProctorFinish, GradesOffTheWindowsThreadWhileTheRoomGoesOn) {
    test::TempDir dir;
    const std::string inst = dir.Path() + "/demo";
    test::BuildDemo(QUARNEL_ADMIN_BIN, inst);
    Settings s = Settings::Load(inst + "/quarnel.conf");
    s.NoContactAfter = kNoContact;
    // A stopped office holds the grading this long before it is ended.
    s.OfficeCallTimeout = 20;
    s.OfficeLoadTimeout = 30;
    const std::string conf = dir.Path() + "/room.conf";
    s.Save(conf);
    s = Settings::Load(conf);

    // A workstation builds the session (its seal) and dies.
    {
        test::RoomClient died(conf, kDied, "ws-01");
        died.Kill();
    }
    proctor::TProctorWindow w(s, 500);
    w.SetAdminProgram(QUARNEL_ADMIN_BIN);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_GE(test::UntilCell(w, kDied, TRoomModel::ColState, "失去联系", (kNoContact + 3) * 1000), 0);
    EXPECT_TRUE(Cell(w, kDied, TRoomModel::ColSeal).ends_with("（开考）"))
        << Cell(w, kDied, TRoomModel::ColSeal);

    test::SelectCandidate(w, kDied);
    const auto asked = ClickFinish(w);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(kDied), std::string::npos) << asked[0];
    const pid_t admin = static_cast<pid_t>(w.Finishes().ProcessId(kDied));
    ASSERT_GT(admin, 0);
    EXPECT_TRUE(Cell(w, kDied, TRoomModel::ColFinish).starts_with("评分中"))
        << Cell(w, kDied, TRoomModel::ColFinish);

    // A second finish of the same candidate while the first runs.
    const auto refused = ClickFinish(w);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("正在评分，不能再次开始"), std::string::npos) << refused[0];
    EXPECT_EQ(w.Finishes().ProcessId(kDied), admin);
    EXPECT_EQ(w.Finishes().BusyCount(), 1);

    // The office stopped when the spreadsheet section begins (as the row's progress says).
    bool stopped = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (Cell(w, kDied, TRoomModel::ColFinish, Qt::ToolTipRole).find("Excel") == std::string::npos)
                return !w.Finishes().Busy(kDied);
            for (pid_t child : Children(admin)) stopped = ::kill(-child, SIGSTOP) == 0 || stopped;
            return stopped;
        },
        240000));
    ASSERT_TRUE(stopped) << Cell(w, kDied, TRoomModel::ColFinish);
    EXPECT_TRUE(Cell(w, kDied, TRoomModel::ColFinish).starts_with("评分中 "))
        << Cell(w, kDied, TRoomModel::ColFinish);

    // Meanwhile another candidate starts: the window shows it within the refresh bound.
    test::RoomClient later(conf, kLater, "ws-02");
    EXPECT_GE(test::UntilCell(w, kLater, TRoomModel::ColState, "考试中", 2000), 0);
    EXPECT_TRUE(w.Finishes().Busy(kDied)) << "the finish ended before the room was seen to change";

    // The office is ended by its bound; the section fails with the cause, the rest is graded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Finishes().Busy(kDied); }, 300000));
    const std::string failed = Cell(w, kDied, TRoomModel::ColFinish);
    const std::string cause = Cell(w, kDied, TRoomModel::ColFinish, Qt::ToolTipRole);
    EXPECT_TRUE(failed.starts_with("未完成：")) << failed;
    EXPECT_NE(cause.find("Excel"), std::string::npos) << cause;
    EXPECT_NE(cause.find(" s and was ended"), std::string::npos) << cause;
    db::Connection bank;
    admin::ConnectBank(s, bank);
    int logged = 0;
    for (const auto& e : ReadSessionLog(bank, kDied))
        if (e.Text.find("quarnel-proctor] finish from the proctor's window not finished: ") !=
                std::string::npos &&
            e.Text.find(" s and was ended") != std::string::npos)
            ++logged;
    EXPECT_EQ(logged, 1);

    // Run again with the office left alone: every section graded, the total in the row, and the room
    // shows the candidate handed in.
    test::SelectCandidate(w, kDied);
    ASSERT_EQ(ClickFinish(w).size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Finishes().Busy(kDied); }, 300000));
    const std::string done = Cell(w, kDied, TRoomModel::ColFinish);
    EXPECT_TRUE(done.starts_with("完成：总分 ")) << done << "\n"
                                                 << Cell(w, kDied, TRoomModel::ColFinish, Qt::ToolTipRole);
    EXPECT_GE(test::UntilCell(w, kDied, TRoomModel::ColState, "已交卷", 2000), 0);
    EXPECT_EQ("完成：总分 " + Cell(w, kDied, TRoomModel::ColTotal), done);
}

}  // namespace
}  // namespace quarnel
