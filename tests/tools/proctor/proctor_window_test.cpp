// The proctor's window on a live room: real client sessions (room_client, the client's session code and
// exam clock) on a bank file and on the private server, the window's event loop running. Each change a
// client makes must show within two seconds; a killed client must turn "no contact" once the bound has
// passed; extra minutes given in the window must reach the client's clock; and `finish --all` must leave
// the sitting candidate alone.
#include "ProctorTest.h"
#include "proctor/ProctorWindow.h"
#include "session/Session.h"
#include "support/Installation.h"
#include "tools/admin/AdminRun.h"
#include "tools/admin/Backends.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace quarnel {
namespace {

constexpr const char* kSitting = "0101R000001";
constexpr const char* kHandIn = "0101R000002";
constexpr const char* kIdle = "0101R000003";
constexpr int kNoContact = 3;

using test::Cell;
using Client = test::RoomClient;

class ProctorWindow : public ::testing::TestWithParam<test::Backend> {
  protected:
    ProctorWindow() : inst(GetParam()) {
        inst.AddCandidate(kSitting, "张一", 5400);
        inst.AddCandidate(kHandIn, "李二", 5400);
        inst.AddCandidate(kIdle, "王三", 5400);
        // The one question that the installation's strategy draws.
        inst.Bank().Execute("insert into 试题 (st_no, st_lr, st_da) values ('A00001', '题目', '1')");
        settings = inst.Config();
        settings.NoContactAfter = kNoContact;
        settingsFile = inst.Dir() + "/room.conf";
        settings.Save(settingsFile);
        settings = Settings::Load(settingsFile);
    }

    static int TimeLeft(proctor::TProctorWindow& w, const std::string& zkh) {
        for (const TRoomRow& r : w.Model().Room().Rows)
            if (r.Zkh == zkh) return w.Model().ShownTimeLeft(r);
        return -1;
    }
    static qint64 UntilState(proctor::TProctorWindow& w, const std::string& zkh, const std::string& text,
                             int ms) {
        return test::UntilCell(w, zkh, proctor::TRoomModel::ColState, text, ms);
    }

    test::Installation inst;
    Settings settings;
    std::string settingsFile;
};

TEST_P(ProctorWindow, ShowsEachChangeOfALiveRoomWithinTwoSeconds) {
    proctor::TProctorWindow w(settings, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(Cell(w, kSitting, proctor::TRoomModel::ColState), "未开始");

    Client sitting(settingsFile, kSitting, "ws-01");
    EXPECT_GE(UntilState(w, kSitting, "考试中（打字题）", 2000), 0);
    EXPECT_EQ(Cell(w, kSitting, proctor::TRoomModel::ColHost), "ws-01");
    Client handIn(settingsFile, kHandIn, "ws-02");
    EXPECT_GE(UntilState(w, kHandIn, "考试中", 2000), 0);

    // The time left follows the client's clock (which runs 60 times faster: a margin of two seconds of
    // the window's reading is two minutes of the client's).
    QTest::qWait(1500);
    EXPECT_NEAR(TimeLeft(w, kSitting), sitting.Time(), 150);

    ASSERT_EQ(handIn.HandIn(), "handed in");
    EXPECT_GE(UntilState(w, kHandIn, "已交卷", 2000), 0);

    // The tool leaves the sitting candidate alone, and says so.
    const test::AdminRun finish = test::Admin(test::ConfigArg(settingsFile) + " finish --all");
    EXPECT_EQ(finish.Status, 1) << finish.Out << finish.Err;
    EXPECT_NE(finish.Out.find(std::string(kSitting) + ": skipped, still sitting"), std::string::npos)
        << finish.Out;
    EXPECT_NE(finish.Err.find("ws-01"), std::string::npos) << finish.Err;
    EXPECT_EQ(Cell(w, kSitting, proctor::TRoomModel::ColState), "考试中（打字题）");

    // Ten extra minutes through the window's own dialogs.
    const int before = sitting.Time();
    w.Table()->selectRow(0);
    ASSERT_EQ(w.Selected(), std::vector<std::string>{kSitting});
    QTimer answer;
    int answered = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            input->setIntValue(10);
            input->accept();
            ++answered;
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
            ++answered;
        }
    });
    answer.start(50);
    w.findChild<QPushButton*>("extend")->click();
    answer.stop();
    EXPECT_EQ(answered, 2);
    // The client takes them up at its next minute save: its clock goes up, never down, by ten minutes.
    int after = -1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (after = sitting.Time()) > before; }, 5000));
    EXPECT_GT(after, before + 600 - 300) << before << " -> " << after;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(TimeLeft(w, kSitting) - sitting.Time()) < 150; }, 2000));

    // A crash: no heartbeat any more, and "no contact" once the bound has passed.
    QElapsedTimer killed;
    sitting.Kill();
    killed.start();
    EXPECT_GE(UntilState(w, kSitting, "失去联系", (kNoContact + 3) * 1000), 0);
    EXPECT_GE(killed.elapsed(), (kNoContact - 1) * 1000);
    EXPECT_NE(Cell(w, kSitting, proctor::TRoomModel::ColContact).find("无联系"), std::string::npos);

    const TRoomCounts c = w.Model().ShownCounts();
    EXPECT_EQ(c.NotStarted, 1);
    EXPECT_EQ(c.Sitting, 0);
    EXPECT_EQ(c.HandedIn, 1);
    EXPECT_EQ(c.NoContact, 1);
    EXPECT_EQ(Cell(w, kIdle, proctor::TRoomModel::ColState), "未开始");
}

// The latest seal of each candidate in its column, taken up within the refresh bound; the sealed work of
// the selected candidates exported through the window's dialogs into a folder each, a folder already
// written never written over, and a candidate without a seal refused; each export in the audit trail.
TEST_P(ProctorWindow, ShowsTheLatestSealAndExportsTheSealedWork) {
    namespace fs = std::filesystem;
    proctor::TProctorWindow w(settings, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const int seal = proctor::TRoomModel::ColSeal;
    EXPECT_EQ(Cell(w, kSitting, seal), "-");

    // The session build seals the untouched work.
    Client sitting(settingsFile, kSitting, "ws-01");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(w, kSitting, seal).ends_with("（开考）"); }, 2000))
        << Cell(w, kSitting, seal);
    EXPECT_NE(Cell(w, kSitting, seal, Qt::ToolTipRole).find(" build"), std::string::npos);
    EXPECT_EQ(Cell(w, kIdle, seal), "-");

    const std::string to = inst.Dir() + "/review";
    fs::create_directory(to);
    std::vector<std::string> said;
    auto exportSelected = [&] {
        said.clear();
        test::DialogAnswers answers([&](QWidget* modal) {
            if (auto* pick = qobject_cast<QFileDialog*>(modal)) {
                pick->setDirectory(QString::fromStdString(to));
                QMetaObject::invokeMethod(pick, "accept");
                return true;
            }
            std::string text;
            if (!test::ClickYes(modal, &text)) return false;
            said.push_back(text);
            return true;
        });
        w.findChild<QPushButton*>("exportWork")->click();
        return answers.Answered();
    };

    test::SelectCandidate(w, kSitting);
    ASSERT_EQ(exportSelected(), 3);  // the folder, the confirmation, what was done
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find(kSitting), std::string::npos) << said[0];
    const fs::path out = fs::path(to) / kSitting;
    EXPECT_NE(said[1].find("已导出到：\n" + out.string()), std::string::npos) << said[1];
    EXPECT_TRUE(fs::is_regular_file(out / Settings::CandidateDatabaseName()));
    std::ifstream listIn(out / "封存清单.txt");
    std::stringstream list;
    list << listIn.rdbuf();
    EXPECT_NE(list.str().find(std::string("准考证号: ") + kSitting), std::string::npos) << list.str();
    EXPECT_NE(list.str().find("考生答案"), std::string::npos) << list.str();
    const auto written = fs::last_write_time(out / "封存清单.txt");

    // Again into the same folder: refused, and what was written stays.
    ASSERT_EQ(exportSelected(), 3);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[1].find("未能导出：\n" + std::string(kSitting) + "：" + out.string() +
                           " exists and is not an empty folder"),
              std::string::npos)
        << said[1];
    EXPECT_EQ(fs::last_write_time(out / "封存清单.txt"), written);
    EXPECT_EQ(list.str().size(), fs::file_size(out / "封存清单.txt"));

    // A candidate without a seal.
    test::SelectCandidate(w, kIdle);
    ASSERT_EQ(exportSelected(), 3);
    EXPECT_NE(said.back().find("has no sealed work"), std::string::npos) << said.back();
    EXPECT_FALSE(fs::exists(fs::path(to) / kIdle));

    int exported = 0;
    for (const auto& e : ReadSessionLog(inst.Bank(), kSitting))
        if (e.Text.find("quarnel-proctor] sealed work exported to " + out.string()) != std::string::npos)
            ++exported;
    EXPECT_EQ(exported, 1);
}

// A finish that cannot grade ends in the row with its cause, as the tool gave it, and in the audit trail:
// a live session, a candidate without a seal, a grading program that does not start.
TEST_P(ProctorWindow, AFinishThatCannotGradeShowsItsCause) {
    proctor::TProctorWindow w(settings, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Client sitting(settingsFile, kSitting, "ws-01");
    ASSERT_GE(UntilState(w, kSitting, "考试中", 2000), 0);
    struct Case {
        const char* Zkh;
        std::string Program;
        const char* Shown;
        const char* Cause;
    } cases[] = {
        {kSitting, QUARNEL_ADMIN_BIN, "未完成：仍在考试，未评分", "is still sitting (workstation ws-01"},
        {kIdle, QUARNEL_ADMIN_BIN, "未完成：candidate 0101R000003 has no sealed work: nothing to grade",
         "has no sealed work"},
        {kIdle, inst.Dir() + "/no-such-program", "未完成：无法启动 ", "no-such-program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Program + " finish " + c.Zkh);
        w.SetAdminProgram(c.Program);
        test::SelectCandidate(w, c.Zkh);
        test::DialogAnswers yes([](QWidget* modal) { return test::ClickYes(modal); });
        w.findChild<QPushButton*>("finish")->click();
        EXPECT_EQ(yes.Answered(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Finishes().Busy(c.Zkh); }, 60000));
        const int column = proctor::TRoomModel::ColFinish;
        EXPECT_TRUE(Cell(w, c.Zkh, column).starts_with(c.Shown)) << Cell(w, c.Zkh, column);
        EXPECT_NE(Cell(w, c.Zkh, column, Qt::ToolTipRole).find(c.Cause), std::string::npos)
            << Cell(w, c.Zkh, column, Qt::ToolTipRole);
        bool logged = false;
        for (const auto& e : ReadSessionLog(inst.Bank(), c.Zkh))
            logged = logged ||
                     (e.Text.find("finish from the proctor's window not finished") != std::string::npos &&
                      e.Text.find(c.Cause) != std::string::npos);
        EXPECT_TRUE(logged);
    }
    // Three at once: two children grade, the third waits for one of them.
    w.SetAdminProgram(QUARNEL_ADMIN_BIN);
    w.Table()->selectAll();
    {
        test::DialogAnswers yes([](QWidget* modal) { return test::ClickYes(modal); });
        w.findChild<QPushButton*>("finish")->click();
        EXPECT_EQ(yes.Answered(), 1);
    }
    const int column = proctor::TRoomModel::ColFinish;
    EXPECT_EQ(Cell(w, kSitting, column), "评分中");
    EXPECT_EQ(Cell(w, kHandIn, column), "评分中");
    EXPECT_EQ(Cell(w, kIdle, column), "等待评分");
    EXPECT_EQ(w.Finishes().BusyCount(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Finishes().BusyCount() == 0; }, 60000));
    for (const char* zkh : {kSitting, kHandIn, kIdle})
        EXPECT_TRUE(Cell(w, zkh, column).starts_with("未完成：")) << zkh << " " << Cell(w, zkh, column);

    // The live session was left alone.
    EXPECT_EQ(Cell(w, kSitting, proctor::TRoomModel::ColState), "考试中（打字题）");
    EXPECT_GT(sitting.Time(), 0);
}

QUARNEL_ON_BOTH_BACKENDS(ProctorWindow);

}  // namespace
}  // namespace quarnel
