// The typing window entered from the real main window, as the client wires them.
#include "GuiTest.h"
#include "common/CandidateKey.h"
#include "gui/MainWindow.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/workspaces/TypingWindow.h"
#include "session/ExamData.h"
#include "support/Installation.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace quarnel {
namespace {

// The typing window as the client's entry registers it.
using TTypeWorkspace = TFormWorkspace<TTypingWindow, &TTypingWindow::ExitBitBtnClick>;

// The main window creates the typing window itself through the factory in the global registry, so
// these tests enter it by a real button click and not by constructing it.
class TypingFromMainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        inst.AddCandidate("T0000000009", "赵六", 5400);
        m = std::make_unique<TExamData>(inst.Config());
        m->kszkh = "T0000000009";
        m->ksxm = "赵六";
        m->kssj = 5400;
        m->KsPath = m->WorkFolderOf(m->kszkh);
        std::filesystem::create_directories(m->KsPath);
        m->sysconn.Connect();
        m->TbMainFile.Open();
        ASSERT_TRUE(m->TbMainFile.Locate("Guid", "1"));
        m->TbMainFile.FieldByName("Filestream").SaveToFile(m->KsPath + "/考生题库.dat");
        KeyCandidateDatabase(m->Config(), m->KsPath);
        m->TbMainFile.Close();
        m->SetKsConnection();
        m->ksconn.Connect();
        // st_da holds the typing budget in seconds, here 6, and 'abc' is the text to type.
        m->ksconn.Execute("insert into 考生试题 (st_no, st_lr, st_da) values ('C0001', 'abc', '6')");
        // The factory captures this fixture, yet the registry outlives it; TearDown therefore puts
        // an empty registry back.
        Workspaces().MakeTypeForm = [this] {
            return std::make_unique<TTypeWorkspace>(std::make_unique<TTypingWindow>(*m));
        };
        // QPointer does not own the window but turns null if it is deleted elsewhere, so the
        // delete in TearDown cannot hit it twice.
        main = new TMainWindow(*m);
        main->show();
        m->Timer1.stop();  // the test drives the typing clock itself
    }
    void TearDown() override {
        Workspaces() = TExamWorkspaces{};
        delete main.data();
        EXPECT_EQ(boxes.Unexpected(), 0);
    }
    // Reads the database itself, so it shows what was really stored and not what a window still
    // holds.
    std::string Budget() {
        return m->ksconn.Select("select st_da from 考生试题 where st_no = 'C0001'", {}, nullptr)
            .at(0)
            .Values.at(0)
            .AsText();
    }

    test::TBoxScript boxes;
    test::Installation inst;
    std::unique_ptr<TExamData> m;
    QPointer<TMainWindow> main;
};

TEST_F(TypingFromMainWindow, ASpentBudgetIsStoredAsMinusOneAndTheTestCannotBeEnteredAgain) {
    int visits = 0;
    test::WhenModal<TTypingWindow>([&](TTypingWindow& f) {
        ++visits;
        EXPECT_FALSE(main->isVisible());
        EXPECT_EQ(f.Time(), 6);
        QTest::keyClicks(f.findChild<QPlainTextEdit*>("targetRich"), "ab");
        // Six ticks only bring the clock to 0; the seventh spends the budget.
        for (int i = 0; i < 7; ++i) f.Timer1Timer();  // 5 .. 0, then -1
    });
    // The answer is queued before the click, because the box opens and waits inside it.
    boxes.Then(ui::mrOk);
    QTest::mouseClick(main->btnDZT, Qt::LeftButton);
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"打字时间已用完，系统自动返回主界面！"});
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Workspaces().TypeForm, nullptr);
    EXPECT_EQ(Budget(), "-1");

    // -1, and any budget of 1 to 4 seconds, is refused by the main window.
    for (const char* left : {"-1", "1", "4"}) {
        m->ksconn.Execute("update 考生试题 set st_da = :d", {{"d", db::Value(left)}});
        boxes.Then(ui::mrOk);
        QTest::mouseClick(main->btnDZT, Qt::LeftButton);
        // Earlier boxes stay in the list, so the newest text is the one to compare.
        EXPECT_EQ(boxes.Texts().back(), "打字时间已用完，你不能进入！") << left;
        EXPECT_TRUE(main->isVisible()) << left;
    }
    EXPECT_EQ(visits, 1);
}

TEST_F(TypingFromMainWindow, LeavingByTheButtonShowsTheMainWindowAgain) {
    // Replaces the 6 from SetUp. No tick is driven here, so the same 300 must still be stored
    // after leaving.
    m->ksconn.Execute("update 考生试题 set st_da = '300'");
    test::WhenModal<TTypingWindow>([&](TTypingWindow& f) {
        QTest::keyClicks(f.findChild<QPlainTextEdit*>("targetRich"), "abc");
        QTest::mouseClick(f.findChild<QPushButton*>("ExitBitBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(main->btnDZT, Qt::LeftButton);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Budget(), "300");
    const auto rows = inst.Bank().Select("select dz_fs from 考生信息 where zkh = 'T0000000009'", {}, nullptr);
    // The bank holds the result encoded, so the session decodes it before the comparison.
    EXPECT_EQ(m->Decode(rows.at(0).Values.at(0).AsText()), "C0001,1,type,10,,-1,");
}

}  // namespace
}  // namespace quarnel
