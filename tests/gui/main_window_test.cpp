#include "FormsTest.h"
#include "gui/ExamClock.h"
#include "gui/MainWindow.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/toolkit/Windows.h"
#include "gui/workspaces/ObjectiveWindow.h"
#include "gui/workspaces/TypingWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace quarnel {
namespace {

using test::TBoxScript;

// A workspace window standing in for the later ones: it records what the main window and the clock ask.
class TTestWorkspace : public TWorkspace {
  public:
    TTestWorkspace() {
        stTime = new QLabel(&FWindow);
        stTime->setObjectName("stTime");
        stTime1 = new QLabel(&FWindow);
        stTime1->setObjectName("stTime1");
    }
    QWidget* Window() override { return &FWindow; }
    void ShowModal() override {
        ++Shown;
        if (InLoop) QTimer::singleShot(0, InLoop);
        FWindow.ShowModal();
    }
    void ForcedExit() override {
        ++Exits;
        if (QWidget* main = ui::MainWindow()) main->show();  // leaving a workspace shows the main window
        FWindow.CloseModal(-1);
    }

    ui::TFixedDialog FWindow;
    QLabel* stTime;
    QLabel* stTime1;
    std::function<void()> InLoop;  // runs inside the workspace's modal loop
    int Shown = 0;
    int Exits = 0;
};

class MainWindow : public test::FormsTest {
  protected:
    MainWindow() {
        Inst().AddCandidate("0101A000001", "张三", 5400);
        Data().kszkh = "0101A000001";
        Data().ksxm = "张三";
        Data().kssj = 5400;
        MakeCandidateDatabase();
        // The count follows this clock; a tick driven by the test is one second of it.
        SetExamClockSource([this] { return FNow; });
        form = new TMainWindow(Data());
    }
    ~MainWindow() override {
        SetExamClockSource({});
        Workspaces() = TExamWorkspaces{};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete form.data();
    }
    void Show() {
        form->show();
        // Real ticks would race the test's own; the tests drive the tick directly.
        Data().Timer1.stop();
    }
    std::int32_t SavedTime() { return std::stoi(BankColumn("0101A000001", "zsj", false)); }
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            FNow += std::chrono::seconds(1);
            Timer1Timer(Data());
        }
        // What the tick left to be shown after it.
        QCoreApplication::processEvents();
    }

    QPointer<TMainWindow> form;
    std::chrono::steady_clock::time_point FNow{};
};

TEST_F(MainWindow, ShowsTheCandidateAndStartsTheClock) {
    EXPECT_EQ(form->windowTitle(), "Halvarn：Quarnel");
    EXPECT_FALSE(form->windowFlags() & Qt::WindowSystemMenuHint);
    form->show();
    EXPECT_TRUE(Data().Timer1.isActive());
    Data().Timer1.stop();
    EXPECT_EQ(form->findChild<QLabel*>("stUserName")->text(), "张三");
    EXPECT_EQ(form->findChild<QLabel*>("stUserID")->text(), "0101A000001");
    EXPECT_EQ(form->findChild<QLabel*>("stTime")->text(), "90");
    EXPECT_EQ(form->findChild<QLabel*>("Label3")->text(), "准考号：     ");
    EXPECT_TRUE(Data().TbKsStk.Active());
    // Workspaces that do not exist yet cannot be entered.
    EXPECT_FALSE(form->findChild<QAbstractButton*>("btnKGT")->isEnabled());
    EXPECT_FALSE(form->findChild<QAbstractButton*>("btnCZT")->isEnabled());
    EXPECT_FALSE(form->findChild<QAbstractButton*>("btnDZT")->isEnabled());
    EXPECT_TRUE(form->findChild<QAbstractButton*>("btnJJ")->isEnabled());
}

TEST(ExamTime, IsMinutesAndSecondsOfAtLeastTwoDigits) {
    const std::pair<int, const char*> cases[] = {{5400, "90:00"}, {5399, "89:59"}, {299, "04:59"},
                                                 {60, "01:00"},   {0, "00:00"},    {6000, "100:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatExamTime(seconds), text) << seconds;
}

TEST_F(MainWindow, TheClockCountsDownAndSavesEveryFifteenSeconds) {
    Show();
    std::vector<std::int32_t> saved;
    for (int i = 0; i < 185; ++i) {
        Tick();
        if (const std::int32_t z = SavedTime(); saved.empty() ? z != 5400 : z != saved.back())
            saved.push_back(z);
    }
    std::vector<std::int32_t> due;
    for (std::int32_t z = 5385; z >= 5220; z -= 15) due.push_back(z);
    EXPECT_EQ(saved, due);
    EXPECT_EQ(Data().kssj, 5215);
    EXPECT_EQ(form->stTime->text(), "86:55");
}

TEST_F(MainWindow, WarnsOnceAtFiveMinutesAboveTopmostWindows) {
    Show();
    QWidget topmost(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    topmost.show();
    Data().kssj = 302;
    TBoxScript boxes;
    bool suspended = false;
    boxes.OnBox = [&](const ui::TBoxRequest&) {
        suspended = !(topmost.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        return ui::mrOk;
    };
    Tick(4);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "还有5分钟考试结束，请保存好文档");
    EXPECT_EQ(boxes.Seen()[0].Caption, "警告");
    EXPECT_TRUE(suspended);
    EXPECT_EQ(form->stTime->text(), "04:58");
}

TEST_F(MainWindow, AStartAtZeroOrLessEndsTheExamOnTheFirstTick) {
    for (const std::int32_t start : {0, -7}) {
        SCOPED_TRACE(start);
        if (!form) form = new TMainWindow(Data());
        Show();
        Data().kssj = start;
        Data().Timer1.start();
        TBoxScript boxes;
        Tick();
        EXPECT_FALSE(Data().Timer1.isActive());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Finished(), 1);
        EXPECT_FALSE(form->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());  // released
        EXPECT_TRUE(boxes.Seen().empty());
    }
}

TEST_F(MainWindow, SavesZeroAtTheTimeOut) {
    Show();
    Data().kssj = 1;
    Tick();
    EXPECT_EQ(SavedTime(), 0);
    EXPECT_EQ(form->stTime->text(), "00:00");
}

TEST_F(MainWindow, RefusesCloseRequestsWithoutTheMark) {
    Show();
    EXPECT_FALSE(form->close());
    QTest::keyClick(form, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CloseCount(), 0);
    EXPECT_EQ(form->Finished(), 0);
}

TEST_F(MainWindow, HandInAsksFirstAndClosesOnce) {
    Show();
    TBoxScript boxes;
    boxes.Then(ui::mrNo);
    QTest::mouseClick(form->btnJJ, Qt::LeftButton);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "你真的要交卷吗？");
    EXPECT_EQ(boxes.Seen()[0].Caption, "提示：");
    EXPECT_EQ(boxes.Seen()[0].Buttons, ui::TButtons::YesNo);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->CloseMark());

    boxes.Then(ui::mrYes);
    QTest::mouseClick(form->btnJJ, Qt::LeftButton);
    EXPECT_EQ(form->Finished(), 1);
    EXPECT_FALSE(form->isVisible());
    // After the hand-in the clock is over: a later time-out neither closes nor asks again.
    Data().kssj = 1;
    Tick();
    EXPECT_EQ(form->Finished(), 1);
    EXPECT_EQ(form->CloseCount(), 1);
}

TEST_F(MainWindow, ATimeOutInsideTheHandInQuestionClosesOnce) {
    Show();
    TBoxScript boxes;
    boxes.OnBox = [&](const ui::TBoxRequest&) {
        Data().kssj = 1;
        Tick();  // the clock's tick arriving while the question is open
        return ui::mrYes;
    };
    form->btnJJClick();
    EXPECT_EQ(form->Finished(), 1);
    EXPECT_EQ(form->CloseCount(), 2);
}

TEST_F(MainWindow, ATimeOutInsideAWorkspaceLeavesItAndClosesEverythingOnce) {
    TTestWorkspace tasks;
    Workspaces().FloatWindow = &tasks;
    Show();
    ASSERT_TRUE(form->btnCZT->isEnabled());
    std::string texts;
    tasks.InLoop = [&] {
        EXPECT_FALSE(form->isVisible());  // hidden while the workspace is open
        Data().kssj = 1;
        Tick();
        texts = tasks.stTime->text().toStdString() + "|" + tasks.stTime1->text().toStdString();
    };
    QTest::mouseClick(form->btnCZT, Qt::LeftButton);
    EXPECT_EQ(tasks.Shown, 1);
    EXPECT_EQ(tasks.Exits, 1);
    EXPECT_FALSE(tasks.FWindow.isVisible());
    EXPECT_EQ(texts, "00:00|时间：00:00");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Finished(), 1);
    EXPECT_FALSE(form->isVisible());
    // The exit showed the main window again; the clock must stay stopped all the same.
    EXPECT_FALSE(Data().Timer1.isActive());
}

// A real workspace behind the main window's button, with work done inside its modal loop.
template <class Form, void (Form::*Exit)()>
class TLoopWorkspace : public TFormWorkspace<Form, Exit> {
  public:
    using TFormWorkspace<Form, Exit>::TFormWorkspace;
    void ShowModal() override {
        if (InLoop) QTimer::singleShot(0, InLoop);
        TFormWorkspace<Form, Exit>::ShowModal();
    }
    std::function<void()> InLoop;
};

// The main window, which holds the clock, is hidden while a workspace is open: the workspace shows the
// exam's remaining time itself, tick by tick.
TEST_F(MainWindow, TheObjectiveAndTypingWindowsShowTheExamsRemainingTime) {
    Data().TbKsStk.Open();
    Data().TbKsStk.AppendRecord({db::Value("C0001"), db::Value("abc"), {}, {}, {}, {}, {}, {}, {}, {}});
    const auto shownInside = [this](QWidget* window) {
        auto* label = window->findChild<QLabel*>("stExamTime");
        if (!label || !label->isVisible()) return std::string("no visible stExamTime");
        const std::string before = label->text().toStdString();
        Tick();
        return before + "|" + label->text().toStdString();
    };
    std::string objective, typed;
    TLoopWorkspace<TObjectiveWindow, &TObjectiveWindow::ForcedReturn> select(
        std::make_unique<TObjectiveWindow>(Data()));
    select.InLoop = [&] {
        objective = shownInside(&select.Dialog());
        select.ForcedExit();
    };
    Workspaces().SelectForm = &select;
    // The typing window is made anew on every entry.
    Workspaces().MakeTypeForm = [&]() -> std::unique_ptr<TWorkspace> {
        auto w = std::make_unique<TLoopWorkspace<TTypingWindow, &TTypingWindow::ExitBitBtnClick>>(
            std::make_unique<TTypingWindow>(Data()));
        w->InLoop = [&, raw = w.get()] {
            typed = shownInside(&raw->Dialog());
            raw->ForcedExit();
        };
        return w;
    };
    Show();
    QTest::mouseClick(form->btnKGT, Qt::LeftButton);
    EXPECT_EQ(objective, "考试剩余时间：90:00|考试剩余时间：89:59");
    QTest::mouseClick(form->btnDZT, Qt::LeftButton);
    EXPECT_EQ(typed, "考试剩余时间：89:59|考试剩余时间：89:58");
    Workspaces() = TExamWorkspaces{};
}

TEST_F(MainWindow, AFailedSaveIsReportedOnceAfterTheTickWhichGoesOnAndTheNextIntervalSavesAgain) {
    Show();
    InstallExamClock(Data());
    Data().kssj = 241;
    Tick();
    ASSERT_EQ(SavedTime(), 240);
    // The bank becomes unreachable.
    const std::string bank = Data().sysconn.Params().ToText();
    Data().sysconn.Disconnect();
    Data().sysconn.SetConnectionText("Provider=sqlcipher;Data Source=" + Inst().Dir() +
                                     "/gone/bank.db;Password=x");
    TBoxScript boxes;
    std::string shownBehindTheBox;
    boxes.OnBox = [&](const ui::TBoxRequest&) {
        // The candidate leaves the box open for a minute; the clock goes on behind it, and the next
        // minute's failed save opens no second box.
        Tick(61);
        shownBehindTheBox = form->stTime->text().toStdString();
        return ui::mrOk;
    };
    Tick(60);  // 180: the save fails
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Kind, ui::TBoxKind::Error);
    EXPECT_EQ(shownBehindTheBox, "01:59");
    EXPECT_EQ(SavedTime(), 240);

    // Back again: the next interval's save goes through.
    Data().sysconn.SetConnectionText(bank);
    Tick(59);
    EXPECT_EQ(SavedTime(), 60);
    EXPECT_EQ(boxes.Seen().size(), 1u);
}

TEST_F(MainWindow, ALateTickLosesNoSecondAndGainsNone) {
    Show();
    Data().kssj = 125;
    Tick();  // 124
    // The window thread stood for seven seconds (a bank that did not answer): one tick, seven seconds.
    FNow += std::chrono::seconds(6);
    Tick();
    EXPECT_EQ(Data().kssj, 117);
    EXPECT_EQ(SavedTime(), 117) << "the save interval passed inside the jump is saved";
    EXPECT_EQ(form->stTime->text(), "01:57");
    // A tick that comes early counts nothing.
    FNow -= std::chrono::milliseconds(700);
    Timer1Timer(Data());
    EXPECT_EQ(Data().kssj, 117);
    FNow += std::chrono::milliseconds(700);
    Tick();
    EXPECT_EQ(Data().kssj, 116);
}

// A real loop with the real timer: the box stays open while the candidate works on, as a person's would.
TEST_F(MainWindow, TheClockCountsSavesAndEndsTheExamBehindAnOpenWarning) {
    const auto start = std::chrono::steady_clock::now();
    // A hundred exam seconds to the real second, so the last five minutes pass in three.
    SetExamClockSource([start] { return start + (std::chrono::steady_clock::now() - start) * 100; });
    InstallExamClock(Data());
    Data().kssj = 303;
    Data().Timer1.setInterval(10);
    TBoxScript boxes;
    std::vector<std::int32_t> saved;
    bool endedBehindTheBox = false;
    boxes.OnBox = [&](const ui::TBoxRequest& r) {
        EXPECT_EQ(r.Text, "还有5分钟考试结束，请保存好文档");
        QElapsedTimer waited;
        waited.start();
        while (Data().Timer1.isActive() && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (const std::int32_t z = SavedTime(); z != 5400 && (saved.empty() || saved.back() != z))
                saved.push_back(z);
        }
        endedBehindTheBox = !Data().Timer1.isActive() && Data().kssj <= 0;
        return ui::mrOk;
    };
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Seen().size() == 1u; }, 10000));
    EXPECT_TRUE(endedBehindTheBox);
    auto* main = dynamic_cast<TMainWindow*>(ui::MainWindow());
    EXPECT_EQ(main ? main->Finished() : 1, 1);
    // 300 (the tick of the warning), 285, 270, ... 15 and 0, or the second that a late tick reached.
    ASSERT_EQ(saved.size(), 21u);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const int due = 300 - 15 * static_cast<int>(i);
        EXPECT_TRUE(saved[i] <= due && saved[i] > due - 10) << saved[i];
    }
}

// A hand-in with a little over five minutes left: from the hand-in on, the running clock neither warns
// nor saves, so nothing waits for an OK and nothing is written beside the grading.
TEST_F(MainWindow, AHandInJustBeforeTheWarningEndsTheClocksBoxesAndSaves) {
    const auto start = std::chrono::steady_clock::now();
    SetExamClockSource([start] { return start + (std::chrono::steady_clock::now() - start) * 100; });
    InstallExamClock(Data());
    Data().kssj = 303;
    Data().Timer1.setInterval(10);
    TBoxScript boxes;
    boxes.Then(ui::mrYes);
    form->show();
    ASSERT_TRUE(Data().Timer1.isActive());
    QTest::mouseClick(form->btnJJ, Qt::LeftButton);
    ASSERT_EQ(form->Finished(), 1);
    const std::int32_t savedAtHandIn = SavedTime();
    // Five exam minutes of a running event loop.
    QTest::qWait(3500);
    EXPECT_FALSE(Data().Timer1.isActive());
    for (const auto& b : boxes.Seen()) EXPECT_NE(b.Text, "还有5分钟考试结束，请保存好文档");
    EXPECT_EQ(SavedTime(), savedAtHandIn);
    // A show of the main window cannot start it again.
    StartExamClock(Data());
    EXPECT_FALSE(Data().Timer1.isActive());
}

TEST_F(MainWindow, BoxesPostedWhileHeldWaitAndOpenInOrderWhenTheHoldEnds) {
    TBoxScript boxes;
    boxes.Then(ui::mrOk).Then(ui::mrOk);
    {
        ui::TBoxHold hold;
        ui::PostError("held-a", "first");
        ui::PostMessageBox("held-b", "second", "提示：", ui::TBoxKind::Warning);
        ui::PostError("held-a", "first again");  // one box a key, as without a hold
        QTest::qWait(100);
        EXPECT_TRUE(boxes.Seen().empty());
        EXPECT_TRUE(ui::BoxPending("held-a"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Seen().size() == 2u; }, 5000));
    EXPECT_EQ(boxes.Seen()[0].Text, "first");
    EXPECT_EQ(boxes.Seen()[1].Text, "second");
    QTest::qWait(50);
    EXPECT_FALSE(ui::BoxPending("held-a"));
    EXPECT_EQ(boxes.Seen().size(), 2u);
}

TEST_F(MainWindow, TheTypingTestIsRefusedOnceItsBudgetIsSpent) {
    struct Case {
        const char* left;
        bool enters;
    };
    for (const Case c :
         {Case{"", true}, Case{"5", true}, Case{"900", true}, Case{"4", false}, Case{"0", false}}) {
        SCOPED_TRACE(c.left);
        Data().ksconn.Execute("delete from 考生试题");
        Data().ksconn.Execute("insert into 考生试题 (st_no, st_da) values ('C00001', :d)",
                              {{"d", db::Value(c.left)}});
        int made = 0, shown = 0;
        Workspaces().MakeTypeForm = [&] {
            ++made;
            auto w = std::make_unique<TTestWorkspace>();
            w->InLoop = [&shown, raw = w.get()] {
                ++shown;
                EXPECT_EQ(Workspaces().TypeForm, raw);
                raw->FWindow.CloseModal(1);
            };
            return w;
        };
        Show();
        TBoxScript boxes;
        QTest::mouseClick(form->btnDZT, Qt::LeftButton);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(shown, c.enters ? 1 : 0);
        EXPECT_EQ(Workspaces().TypeForm, nullptr);
        if (c.enters) {
            EXPECT_TRUE(boxes.Seen().empty());
        } else {
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"打字时间已用完，你不能进入！"});
            EXPECT_TRUE(form->isVisible());
        }
    }
}

}  // namespace
}  // namespace quarnel
