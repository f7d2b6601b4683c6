/*
 * Drives the login window with key presses and clicks, then checks the data module, bank record,
 * session log and working folder. A confirmed number loads the candidate's record; a status above
 * 0 first opens the resume dialog, whose choice lands in ksStatus as -1 for a retake, -2 for a
 * continue and -3 for an exit. The start button builds or reopens the session, and the window's
 * result tells how it went: mrOk when started, -1 when the run ends, 0 while the login stays.
 * Boxes and dialogs run inside the key press, so their answers must be queued beforehand.
 */
#include "FormsTest.h"
#include "gui/LoginWindow.h"
#include "gui/ResumeDialog.h"
#include "session/Session.h"
#include "session/SessionLease.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace quarnel {
namespace {

using test::TBoxScript;

class Login : public test::FormsTest {
  protected:
    Login() {
        Inst().AddCandidate("0101A000001", "张三", 4200);
        Inst().AddCandidate("0101A000002", "李四", 3000);
        form.show();
    }
    // Types a number into the box and presses Enter, as the candidate does.
    void Enter(const QString& number) {
        // The box takes no more than eleven characters, so a second number typed behind a complete
        // first one would be dropped.
        form.userId->clear();
        QTest::keyClicks(form.userId, number);
        QTest::keyClick(form.userId, Qt::Key_Return);
    }
    // The same with the resume dialog answered by action.
    void EnterWithResume(const QString& number, std::function<void(TResumeDialog&)> action) {
        // Registered first, because the Enter key does not return until the dialog has closed;
        // action therefore has to close it, or the test hangs.
        test::WhenModal<TResumeDialog>(std::move(action));
        Enter(number);
    }
    // Static, so that lambdas without a capture can call it. A click on a disabled button has no
    // effect, which some tests rely on.
    static void Password(TResumeDialog& d, const QString& pw, QPushButton* button) {
        d.edtPw->setText(pw);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Built on the data module that exists at construction. Restart() replaces that module, so
    // tests that restart open a login window of their own.
    TLoginWindow form{Data()};
};

TEST_F(Login, ShowsItsControlsAndTakesOnlyElevenCharacters) {
    EXPECT_EQ(form.windowTitle(), "考生登录：");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.findChild<QPushButton*>("BtSubmit")->text(), "开始考试");
    EXPECT_EQ(form.findChild<QPushButton*>("BtCancel")->text(), "退　　出");
    EXPECT_EQ(form.findChild<QLabel*>("Label2")->text(), "请输入准考证号：       ");
    EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "输入后按Enter键确认！　　　");
    EXPECT_FALSE(form.BtSubmit->isEnabled());
    // Twelve characters are typed; the last one, the 2, is dropped and the first eleven remain.
    QTest::keyClicks(form.userId, "0101A0000012");
    EXPECT_EQ(form.userId->text(), "0101A000001");
}

TEST_F(Login, EnterWithTenCharactersDoesNothing) {
    TBoxScript boxes;
    Enter("0101A00000");
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(Data().kszkh, "");
    // The record table was not even opened: a number that is too short is turned away before any
    // lookup.
    EXPECT_FALSE(Data().TbKsxxk.Active());
    EXPECT_FALSE(form.BtSubmit->isEnabled());
}

TEST_F(Login, ANumberInOtherCaseIsFoundAndConfirmedWithCarriageReturns) {
    TBoxScript boxes;
    boxes.Then(ui::mrYes);
    Enter("0101a000001");
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "你的姓名：张三\r\r准考证号：0101A000001\r");
    EXPECT_EQ(boxes.Seen()[0].Caption, "请确认:");
    EXPECT_EQ(boxes.Seen()[0].Buttons, ui::TButtons::YesNo);
    // The number is kept as the bank spells it, with a capital A, not as it was typed. The working
    // folder's name is built from that spelling too.
    EXPECT_EQ(Data().kszkh, "0101A000001");
    EXPECT_EQ(Data().ksxm, "张三");
    EXPECT_EQ(Data().kssj, 4200);
    EXPECT_EQ(Data().KsPath, Inst().Config().WorkRoot + "/0101A000001");
    EXPECT_EQ(Data().ksStatus, 1);  // status 0 or less goes straight to a new session
    EXPECT_TRUE(form.BtSubmit->isEnabled());
    // The exam configuration came with it.
    EXPECT_EQ(Data().ksName, "测试考试");
    EXPECT_EQ(Data().ksType, "模拟考试");
    EXPECT_EQ(Data().dispScore, "客户端");
    EXPECT_EQ(Data().RetryPwd, "retry-pw");
    EXPECT_EQ(Data().ContPwd, "cont-pw");
}

TEST_F(Login, NoRefusesAndAWrongNumberLeavesTheEarlierCandidateConfirmed) {
    TBoxScript boxes;
    boxes.Then(ui::mrNo);
    Enter("0101A000002");
    EXPECT_FALSE(form.BtSubmit->isEnabled());

    boxes.Then(ui::mrYes);
    Enter("0101A000001");
    ASSERT_TRUE(form.BtSubmit->isEnabled());
    boxes.Then(ui::mrOk);
    // The fixture registers only the numbers ending in 1 and 2, so this one is not found. The
    // failed lookup must not touch kszkh or ksStatus, because the button stays enabled and would
    // start whoever they name.
    Enter("0101A000009");
    EXPECT_EQ(boxes.Seen().back().Text, "你的准考证号有误，请重新输入！");
    EXPECT_EQ(boxes.Seen().back().Caption, "请确认:");
    EXPECT_EQ(boxes.Seen().back().Buttons, ui::TButtons::Ok);
    EXPECT_TRUE(form.BtSubmit->isEnabled());
    EXPECT_EQ(Data().kszkh, "0101A000001");
    EXPECT_EQ(Data().ksStatus, 1);
}

TEST_F(Login, AStatusThatIsNoNumberReportsTheErrorAndDisablesTheStart) {
    TBoxScript boxes;
    boxes.Then(ui::mrYes);
    // Confirming a good candidate first turns the button on. Without this, the check at the end
    // would pass even if the error path never switched the button off.
    Enter("0101A000001");
    ASSERT_TRUE(form.BtSubmit->isEnabled());
    // Written directly instead of through SetBankColumn, which would encipher the value first.
    Bank().Execute("update 考生信息 set status = 'zz' where zkh = '0101A000002'");
    boxes.Then(ui::mrOk);
    Enter("0101A000002");
    ASSERT_EQ(boxes.Seen().size(), 2u);  // the error box, no confirmation
    EXPECT_EQ(boxes.Seen()[1].Kind, ui::TBoxKind::Error);
    // Left enabled it would start the second candidate's exam unconfirmed.
    EXPECT_FALSE(form.BtSubmit->isEnabled());
    EXPECT_TRUE(form.isVisible());
}

// One choice in the dialog: button is the object name that findChild looks up, password is what
// gets typed before the click. The last three fields are what ksStatus, kssj and the start button
// must show afterwards.
struct ResumeCase {
    const char* name;
    const char* button;
    const char* password;
    bool makeFolder;
    std::int32_t status;
    std::int32_t seconds;
    bool startEnabled;
};

class Resume : public Login, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(Resume, TheDialogsChoiceSetsStatusTimeAndTheStartButton) {
    const ResumeCase& c = GetParam();
    // Any status above 0 would do here; it is what makes the login ask through the dialog instead
    // of going straight to a new session.
    SetBankColumn("0101A000001", "status", "2");
    // The clock has counted the registered 4200 s down: a continue goes on from what is left, a retake
    // starts again from the registered time.
    Bank().Execute("update 考生信息 set zsj = 1234 where zkh = '0101A000001'");
    // The continue button is enabled only when the working folder exists, so the row that clicks
    // it needs one. The other two rows show that retake and exit work without it.
    if (c.makeFolder) std::filesystem::create_directories(Inst().Config().WorkRoot + "/0101A000001");
    TBoxScript boxes;
    boxes.Then(ui::mrYes);
    bool shown = false;
    EnterWithResume("0101A000001", [&](TResumeDialog& d) {
        shown = true;
        Password(d, QString::fromUtf8(c.password), d.findChild<QPushButton*>(c.button));
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(Data().ksStatus, c.status);
    EXPECT_EQ(Data().kssj, c.seconds);
    EXPECT_EQ(form.BtSubmit->isEnabled(), c.startEnabled);
}

// The blanks and the tab around retry-pw show that the password is trimmed before it is compared.
// Retake gets back the registered 4200 s, while continue keeps the 1234 s that were left. Exit has
// loaded the 1234 s as well, but leaves the start button off.
INSTANTIATE_TEST_SUITE_P(
    Choices, Resume,
    ::testing::Values(ResumeCase{"Retake", "btRetry", "  retry-pw\t", false, -1, 4200, true},
                      ResumeCase{"Continue", "btContinue", "cont-pw", true, -2, 1234, true},
                      ResumeCase{"Exit", "btExit", "", false, -3, 1234, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Login, AWrongPasswordKeepsTheDialogOpenAndContinueNeedsTheWorkingFolder) {
    SetBankColumn("0101A000001", "status", "1");
    TBoxScript boxes;
    boxes.Then(ui::mrYes);
    QString afterWrong, continueTip;
    bool continueEnabled = true, stillOpen = false;
    EnterWithResume("0101A000001", [&](TResumeDialog& d) {
        continueEnabled = d.btContinue->isEnabled();
        continueTip = d.Label3->text();
        Password(d, "cont-pw", d.btContinue);  // disabled: nothing happens
        Password(d, "wrong", d.btRetry);
        afterWrong = d.Label4->text();
        stillOpen = d.isVisible();
        // Only the exit click further down may end the loop. stillOpen combines both looks at the
        // dialog, after the wrong password and after the refused close, so either one failing
        // shows up in the check.
        d.close();  // a close request without the mark is refused
        stillOpen = stillOpen && d.isVisible();
        Password(d, "", d.btExit);
    });
    EXPECT_FALSE(continueEnabled);
    // Without a working folder the hint consists of eighteen full-width blanks, where a folder
    // would bring the sentence about continuing the interrupted exam.
    EXPECT_EQ(continueTip, QString(18, QChar(0x3000)));
    EXPECT_EQ(afterWrong, "密码错误！    ");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Data().ksStatus, -3);
}

// A wrong try makes the buttons wait, twice as long each time, while the loop goes on (the exam clock
// ticks); every try is in the candidate's log with its time, and none holds what was typed.
TEST_F(Login, WrongPasswordsWaitLongerEachTimeWithoutStoppingTheLoopAndEveryTryIsLogged) {
    SetBankColumn("0101A000001", "status", "1");
    TBoxScript boxes;
    boxes.Then(ui::mrYes);
    std::vector<qint64> waits;
    int ticks = 0;
    bool refusedWhileWaiting = true;
    EnterWithResume("0101A000001", [&](TResumeDialog& d) {
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
        clock.start(100);
        for (int i = 0; i < 2; ++i) {
            // Timed from before the try: the wait's timer starts inside it and may fire up to 5 %
            // early (a coarse timer), so timing from after it could come out a millisecond short.
            QElapsedTimer waited;
            waited.start();
            Password(d, "wrong-try", d.btRetry);
            // The right password is now in the box, so the running wait is the only reason left
            // for the next click to be refused.
            d.edtPw->setText("retry-pw");
            d.btRetryClick();  // a click that the disabled button would not pass on: still refused
            refusedWhileWaiting = refusedWhileWaiting && d.isVisible();
            // qWaitFor keeps processing events, which lets both the dialog's own timer and the
            // clock above fire. Its limit of 5 s leaves room for the longer, second wait of about
            // 2 s.
            const bool back = QTest::qWaitFor([&] { return d.btRetry->isEnabled(); }, 5000);
            refusedWhileWaiting = refusedWhileWaiting && back;
            waits.push_back(waited.elapsed());
        }
        Password(d, "retry-pw", d.btRetry);
    });
    // Stops here if the dialog never came up, since the checks below index into waits.
    ASSERT_EQ(waits.size(), 2u);
    // The waits last about 1 s and 2 s; 5 % early makes that 950 and 1900 ms, which the lower
    // bounds still accept. The first must stay under 1900 and the second must reach it, and this
    // proves that the wait grew.
    EXPECT_GE(waits[0], 900);
    EXPECT_LT(waits[0], 1900);
    EXPECT_GE(waits[1], 1900);
    // A 100 ms clock ticks about 30 times during the 3 s of both waits together; 20 leaves slack
    // for a slow machine, yet a blocked loop would stay far below it.
    EXPECT_GE(ticks, 20) << "the loop stood still during the waits";
    EXPECT_TRUE(refusedWhileWaiting);
    EXPECT_EQ(Data().ksStatus, -1);
    std::vector<std::string> log;
    for (const TSessionLogEntry& e : ReadSessionLog(Data().sysconn, "0101A000001")) {
        EXPECT_FALSE(e.Time.empty());
        EXPECT_EQ(e.Text.find("wrong-try"), std::string::npos);
        // Each entry names its workstation first.
        ASSERT_TRUE(e.Text.starts_with("[")) << e.Text;
        // Cuts off the workstation prefix: in "[w] abc" the "] " is found at 2, so the text from 4
        // on, "abc", is kept.
        log.push_back(e.Text.substr(e.Text.find("] ") + 2));
    }
    // The two calls made during the waits leave no entry. A refused click is not a password try,
    // although the right password stood in the box.
    EXPECT_EQ(log, (std::vector<std::string>{"login: the candidate confirmed (status 1)", "重考密码错误",
                                             "重考密码错误", "重考密码正确"}));
}

TEST_F(Login, AnEmptyRetakePasswordAcceptsBlanks) {
    SetBankColumn("0101A000001", "status", "1");
    Bank().Execute("update sysconfig set 重考密码 = :p", {{"p", db::Value(Data().Encode(""))}});
    TBoxScript boxes;
    boxes.Then(ui::mrYes);
    EnterWithResume("0101A000001", [&](TResumeDialog& d) { Password(d, "   ", d.btRetry); });
    EXPECT_EQ(Data().ksStatus, -1);
    EXPECT_TRUE(form.BtSubmit->isEnabled());
}

// A stored score and remaining time, with finished telling whether the dialog must congratulate
// the candidate on a completed exam.
struct ShowCase {
    const char* zf;
    std::int32_t zsj;
    bool finished;
};

class ResumeTexts : public Login, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ResumeTexts, TellAFinishedExamFromAnInterruptedOne) {
    const ShowCase& c = GetParam();
    SetBankColumn("0101A000001", "zf", c.zf);
    Bank().Execute("update 考生信息 set zsj = :s where zkh = '0101A000001'", {{"s", db::Value(c.zsj)}});
    // The dialog is tested without a login, so the steps a login takes first are done by hand:
    // KsPath, the folder, and the table standing on the candidate's record. kszkh stays unset.
    Data().KsPath = Inst().Config().WorkRoot + "/0101A000001";
    std::filesystem::create_directories(Data().KsPath);
    Data().TbKsxxk.Open();
    ASSERT_TRUE(Data().TbKsxxk.Locate("zkh", "0101A000001"));
    TResumeDialog d{Data()};
    // Called directly to fill in the texts; no modal loop is entered, so nothing has to close the
    // dialog.
    d.FormShow();
    EXPECT_EQ(d.Label2->text(), c.finished ? QString("你已成功完成了一次考试！　　　") : QString(30, ' '));
    EXPECT_EQ(d.Label3->text(), "你可以继续上次中断的考试！　　");
    EXPECT_TRUE(d.btContinue->isEnabled());
}

// A zf of 35 counts as finished even with 3000 s left. With a zf of 0 the time decides: 299 s
// counts as finished, 300 s as interrupted. The negative zf with plenty of time left counts as
// interrupted too.
INSTANTIATE_TEST_SUITE_P(Records, ResumeTexts,
                         ::testing::Values(ShowCase{"35", 3000, true}, ShowCase{"0", 299, true},
                                           ShowCase{"0", 300, false}, ShowCase{"-2", 5400, false}));

TEST_F(Login, AZfThatIsNoNumberFailsTheDialogBeforeItShows) {
    SetBankColumn("0101A000001", "status", "1");
    SetBankColumn("0101A000001", "zf", "x");
    TBoxScript boxes;
    // Yes goes to the confirmation and Ok to the error box. No action is registered for the
    // dialog, so if it did open, nothing would close it and the test would hang.
    boxes.Then(ui::mrYes).Then(ui::mrOk);
    Enter("0101A000001");
    ASSERT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(boxes.Seen()[1].Kind, ui::TBoxKind::Error);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(form.BtSubmit->isEnabled());
}

TEST_F(Login, StartingANewSessionBuildsItWritesScoresAndStatusAndClosesWithOk) {
    AddQuestion("A00001");
    AddQuestion("A00002");
    TBoxScript boxes;
    boxes.Then(ui::mrYes);
    Enter("0101A000001");
    // After 是 the start button has the focus, so Enter starts the exam.
    ASSERT_EQ(form.focusWidget(), form.BtSubmit);
    QTest::keyClick(form.focusWidget(), Qt::Key_Return);
    // Still just the confirmation: starting a new session asks nothing more.
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(form.result(), ui::mrOk);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(BankColumn("0101A000001", "status"), "1");
    EXPECT_EQ(BankColumn("0101A000001", "dz_fs"), "C0,1,type,0,,-1,");
    EXPECT_EQ(BankColumn("0101A000001", "xz1_fs"), "NULL");
    EXPECT_FALSE(Data().TbKsxxk.Active());
    EXPECT_FALSE(Data().TbMainFile.Active());
    EXPECT_TRUE(std::filesystem::exists(Data().KsPath + "/考生题库.dat"));
}

TEST_F(Login, ContinuingReopensTheInterruptedSessionWithTheTimeLastSaved) {
    AddQuestion("A00001");
    AddQuestion("A00002");
    {
        // The block ends this script before the next one is made, so each of them restores the
        // hook it found.
        TBoxScript boxes;
        boxes.Then(ui::mrYes);
        Enter("0101A000001");
        form.StartExam();
        ASSERT_EQ(form.result(), ui::mrOk);
    }
    Restart();
    // Stands for the time saved while the exam was running. It differs from the registered 4200 s,
    // so the checks below can tell which of the two a continue takes.
    Bank().Execute("update 考生信息 set zsj = 1800 where zkh = '0101A000001'");
    // A later run on the same workstation.
    TLoginWindow again{Data()};
    again.show();
    TBoxScript boxes;
    boxes.Then(ui::mrYes);
    test::WhenModal<TResumeDialog>([](TResumeDialog& d) { Password(d, "cont-pw", d.btContinue); });
    QTest::keyClicks(again.userId, "0101A000001");
    QTest::keyClick(again.userId, Qt::Key_Return);
    ASSERT_EQ(Data().ksStatus, -2);
    QTest::mouseClick(again.BtSubmit, Qt::LeftButton);
    EXPECT_EQ(again.result(), ui::mrOk);
    EXPECT_EQ(Data().ksStatus, 1);
    EXPECT_EQ(Data().kssj, 1800);
    EXPECT_EQ(BankColumn("0101A000001", "status"), "1");
    // The candidate database got a second session row; the paper is the one drawn before.
    const auto rows = Data().ksconn.Select("select zsj from 考生信息 order by rowid", {}, nullptr);
    // Rows come in the order of insertion, so rows[1] belongs to the continued session and must
    // carry the 1800 s.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Values[0].AsInteger(), 1800);
    // Two tasks, as at the first start; drawing the paper again on top of the old one would make
    // it four.
    EXPECT_EQ(Data().ksconn.Select("select st_no from 考生试题", {}, nullptr).size(), 2u);
}

// Work done in the folder while no client ran: the proctor who typed the continue password sees it
// against the latest seal and it is logged; "no" stops the continue with nothing written, "yes" goes on
// with the folder as it is.
TEST_F(Login, AContinueShowsWhatChangedSinceTheSealAndTheProctorDecides) {
    AddQuestion("A00001");
    {
        TBoxScript boxes;
        boxes.Then(ui::mrYes);
        Enter("0101A000001");
        form.StartExam();
        ASSERT_EQ(form.result(), ui::mrOk);
    }
    // Copied now, because Restart() replaces the data module and the new one has no KsPath until a
    // candidate is looked up.
    const std::string work = Data().KsPath;
    std::ofstream(work + "/新文件.txt") << "written while no client ran";
    // The refusal has to come first: it leaves the folder and its seal alone, so the second round
    // meets the same difference again.
    for (const ui::TModalResult answer : {ui::mrNo, ui::mrYes}) {
        SCOPED_TRACE(answer == ui::mrNo ? "no" : "yes");
        Restart();
        SetBankColumn("0101A000001", "status", "1");
        TLoginWindow again{Data()};
        again.show();
        TBoxScript boxes;
        boxes.Then(ui::mrYes).Then(answer);
        test::WhenModal<TResumeDialog>([](TResumeDialog& d) { Password(d, "cont-pw", d.btContinue); });
        QTest::keyClicks(again.userId, "0101A000001");
        QTest::keyClick(again.userId, Qt::Key_Return);
        ASSERT_EQ(Data().ksStatus, -2);
        QTest::mouseClick(again.BtSubmit, Qt::LeftButton);
        ASSERT_EQ(boxes.Seen().size(), 2u);
        EXPECT_NE(boxes.Seen()[1].Text.find("新增  新文件.txt"), std::string::npos) << boxes.Seen()[1].Text;
        EXPECT_EQ(boxes.Seen()[1].Buttons, ui::TButtons::YesNo);
        EXPECT_EQ(Data().ksStatus, answer == ui::mrNo ? -3 : 1);
        EXPECT_EQ(again.result(), answer == ui::mrNo ? 0 : ui::mrOk);
        // Two booleans that must differ: after "no" the button is off, after "yes" it is still on.
        EXPECT_NE(again.BtSubmit->isEnabled(), answer == ui::mrNo);
        EXPECT_TRUE(std::filesystem::exists(work + "/新文件.txt"));
    }
    std::vector<std::string> differences;
    for (const auto& e : ReadSessionLog(Bank(), "0101A000001"))
        if (e.Text.find("differs from the latest seal") != std::string::npos) differences.push_back(e.Text);
    // One entry for each round, so the difference is logged whatever the proctor answers.
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_NE(differences[0].find("新文件.txt"), std::string::npos) << differences[0];
}

TEST_F(Login, ANumberThatClimbsOutOfTheWorkRootIsRefusedAtTheLookup) {
    const std::string climbing = "../../etc/x";  // 11 characters, found like any other number
    // Stored past quarnel-admin, which refuses such a number, as another tool might store it.
    Bank().Execute("insert into 考生信息 (zkh, xm, zsj, status, zf) values (:z, :x, 3000, :s, :f)",
                   {{"z", db::Value(climbing)},
                    {"x", db::Value("王五")},
                    {"s", db::Value(Data().Encode("1"))},
                    {"f", db::Value(Data().Encode("0"))}});
    TBoxScript boxes;
    boxes.Then(ui::mrOk);
    Enter(QString::fromStdString(climbing));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Kind, ui::TBoxKind::Error);
    EXPECT_FALSE(form.BtSubmit->isEnabled());
    // The refusal comes before the confirmation box, and no candidate database has been opened by
    // then. The record keeps the status it was inserted with.
    EXPECT_FALSE(Data().ksconn.Connected());
    EXPECT_EQ(BankColumn(climbing, "status"), "1");
}

// A session whose build was cut short: the folder is there, the session is not.
TEST_F(Login, AContinueOfABuildThatDidNotCompleteTellsTheCandidateToRetakeAndChangesNothing) {
    AddQuestion("A00001");
    // Each leave function brings the working folder into the state of a build that stopped at a
    // later point, from an empty folder to a paper that lacks only the mark of completion.
    const struct Case {
        const char* what;
        std::function<void()> leave;
    } cases[] = {
        {"a folder without the candidate database", [] {}},
        {"the template unpacked, no paper", [this] { MakeCandidateDatabase(); }},
        {"a paper without the mark",
         [this] {
             MakeCandidateDatabase();
             Data().ksconn.Execute("insert into 考生试题 (st_no) values ('A00001')");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // Set by hand because the fresh module knows no candidate yet, while the folder below and
        // MakeCandidateDatabase() both depend on the number.
        Data().kszkh = "0101A000001";
        // Clears what the previous case left, so that no case inherits a database or a paper.
        std::filesystem::remove_all(Data().WorkFolderOf(Data().kszkh));
        std::filesystem::create_directories(Data().WorkFolderOf(Data().kszkh));
        c.leave();
        // The login has to start as in a later run, without a connection left open by the
        // preparation.
        Data().ksconn.Disconnect();
        SetBankColumn("0101A000001", "status", "1");
        // A recognisable value: a start that reset the record before checking the session would
        // overwrite it.
        SetBankColumn("0101A000001", "xz1_fs", "earlier lines");
        TLoginWindow again{Data()};
        again.show();
        TBoxScript boxes;
        boxes.Then(ui::mrYes).Then(ui::mrOk);
        test::WhenModal<TResumeDialog>([](TResumeDialog& d) { Password(d, "cont-pw", d.btContinue); });
        QTest::keyClicks(again.userId, "0101A000001");
        QTest::keyClick(again.userId, Qt::Key_Return);
        ASSERT_EQ(Data().ksStatus, -2);
        again.BtSubmitClick();
        ASSERT_EQ(boxes.Seen().size(), 2u);
        EXPECT_EQ(boxes.Seen()[1].Text, "上次的考试环境没有完整生成，不能续考，请向监考老师申请重考！");
        EXPECT_EQ(again.result(), 0);  // the login stays for the retake
        // A continue that is turned down is not a failed start. The result stays 0 instead of -1,
        // and the candidate can enter the number again for a retake.
        EXPECT_FALSE(again.SessionFailed());
        EXPECT_FALSE(again.BtSubmit->isEnabled());
        EXPECT_EQ(BankColumn("0101A000001", "status"), "1");
        EXPECT_EQ(BankColumn("0101A000001", "xz1_fs"), "earlier lines");
    }
}

TEST_F(Login, ABuildThatFailsMidwayCannotBeContinuedButRetaken) {
    AddQuestion("A00001");
    AddQuestion("F00001");
    // The task refers to a record 99 that is not in the bank, so the build breaks off when it gets
    // to this file. The strategy set next includes F% so that the task is drawn at all.
    Bank().Execute("update 试题 set st_hj = 'file,99,,,Excelst.xls,' where st_no = 'F00001'");
    Bank().Execute("update sysconfig set 试题策略 = :s", {{"s", db::Value("1,a,2,1,A%,1,1,F%,1,")}});
    {
        TBoxScript boxes;
        boxes.Then(ui::mrYes).Then(ui::mrOk);
        Enter("0101A000001");
        // The failing start writes its cause to stderr. The capture is ended right after the
        // click, before any check that could leave the test early.
        testing::internal::CaptureStderr();
        form.BtSubmitClick();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(form.result(), -1);
        EXPECT_TRUE(form.SessionFailed());
        EXPECT_NE(log.find("record 99"), std::string::npos) << log;
        EXPECT_EQ(log.find(Inst().Config().BankPassword), std::string::npos);
    }
    // The cause is in the bank, for the proctor.
    // After the login's own entry.
    const auto entries = ReadSessionLog(Bank(), "0101A000001");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[0].Text.find("login: the candidate confirmed"), std::string::npos) << entries[0].Text;
    EXPECT_NE(entries[1].Text.find("record 99"), std::string::npos) << entries[1].Text;
    // The failed build has not raised the status, so on its own it would lead to a new session and
    // never to the dialog. That is why the status is set by hand below.
    EXPECT_EQ(BankColumn("0101A000001", "status"), "0");

    // The task document is attached now; the candidate comes back with a status of 1 (an earlier session).
    Bank().Execute("update 试题 set st_hj = '' where st_no = 'F00001'");
    SetBankColumn("0101A000001", "status", "1");
    Restart();
    TLoginWindow again{Data()};
    again.show();
    TBoxScript boxes;
    boxes.Then(ui::mrYes).Then(ui::mrOk);
    test::WhenModal<TResumeDialog>([](TResumeDialog& d) { Password(d, "cont-pw", d.btContinue); });
    QTest::keyClicks(again.userId, "0101A000001");
    QTest::keyClick(again.userId, Qt::Key_Return);
    again.BtSubmitClick();
    EXPECT_EQ(boxes.Seen().back().Text, "上次的考试环境没有完整生成，不能续考，请向监考老师申请重考！");
    // The retake builds it anew.
    boxes.Then(ui::mrYes);
    test::WhenModal<TResumeDialog>([](TResumeDialog& d) { Password(d, "retry-pw", d.btRetry); });
    // The number is still in the box, so Enter alone repeats the lookup, this time with the retake
    // password waiting for the dialog.
    QTest::keyClick(again.userId, Qt::Key_Return);
    ASSERT_EQ(Data().ksStatus, -1);
    again.BtSubmitClick();
    EXPECT_EQ(again.result(), ui::mrOk);
    EXPECT_TRUE(SessionComplete(Data()));
    // The audit trail: which password was tried with its result, never the password itself.
    std::string trail;
    for (const auto& e : ReadSessionLog(Bank(), "0101A000001")) trail += e.Text + "\n";
    for (const char* entry : {"续考密码正确", "重考密码正确", "session built (retake)"})
        EXPECT_NE(trail.find(entry), std::string::npos) << entry << "\n" << trail;
    EXPECT_EQ(trail.find("cont-pw"), std::string::npos) << trail;
    EXPECT_EQ(trail.find("retry-pw"), std::string::npos) << trail;
}

TEST_F(Login, TheRetakesResetsOfTheRecordAreAllOrNothing) {
    AddQuestion("A00001");
    SetBankColumn("0101A000001", "status", "1");
    SetBankColumn("0101A000001", "xz1_fs", "earlier lines");
    SetBankColumn("0101A000001", "zf", "57");
    // The status cannot be written: the lines written before it in the same step must not stay.
    Bank().Execute(
        "create trigger refuse before update of status on 考生信息 begin select raise(abort, 'refused'); "
        "end");
    // Takes the window as a parameter so that both rounds go through exactly the same steps. The
    // queued Ok is meant for the message that a failing start shows.
    auto retake = [this](TLoginWindow& f) {
        TBoxScript boxes;
        boxes.Then(ui::mrYes).Then(ui::mrOk);
        test::WhenModal<TResumeDialog>([](TResumeDialog& d) { Password(d, "retry-pw", d.btRetry); });
        QTest::keyClicks(f.userId, "0101A000001");
        QTest::keyClick(f.userId, Qt::Key_Return);
        f.BtSubmitClick();
    };
    // Captured only to keep the expected error out of the test's output; the text is dropped.
    testing::internal::CaptureStderr();
    retake(form);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(form.result(), -1);
    // In SQLite, raise(abort) undoes only the statement that met the trigger. Values written
    // earlier in the same step come back only if the whole step is one transaction that is rolled
    // back.
    EXPECT_EQ(BankColumn("0101A000001", "xz1_fs"), "earlier lines");
    EXPECT_EQ(BankColumn("0101A000001", "zf"), "57");

    Bank().Execute("drop trigger refuse");
    Restart();
    TLoginWindow again{Data()};
    again.show();
    retake(again);
    ASSERT_EQ(again.result(), ui::mrOk);
    // With the trigger gone the same steps go through, which shows that it was the trigger that
    // held back all three columns before.
    EXPECT_EQ(BankColumn("0101A000001", "xz1_fs"), "NULL");
    EXPECT_EQ(BankColumn("0101A000001", "zf"), "0");
    EXPECT_EQ(BankColumn("0101A000001", "status"), "1");
}

TEST_F(Login, AFailingStartShowsTheMessageEndsTheRunAndWritesNoStatus) {
    Bank().Execute("update sysconfig set 试题策略 = 'not a strategy line'");
    TBoxScript boxes;
    boxes.Then(ui::mrYes).Then(ui::mrOk);
    Enter("0101A000001");
    form.BtSubmitClick();
    ASSERT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(boxes.Seen()[1].Text, "生成考试环境出现问题，请重新进入系统");
    EXPECT_EQ(boxes.Seen()[1].Caption, "提示:");
    EXPECT_EQ(form.result(), -1);
    // The status is raised only after a successful build, so the candidate can start afresh after
    // the failure.
    EXPECT_EQ(BankColumn("0101A000001", "status"), "0");
}

TEST_F(Login, ACandidateSittingAtAnotherWorkstationIsRefusedThereAndTheTryIsLogged) {
    AddQuestion("A00001");
    // Another workstation claimed the candidate a moment ago and is in the operation tasks.
    Bank().Execute(
        "insert into 考试机 (zkh, host, session_id, contact, state, remaining) values "
        "('0101A000001', 'ws-other', 'f00d', " +
        BankNowExpr(Bank()) + ", 'operation', 3000)");
    TBoxScript boxes;
    boxes.Then(ui::mrYes).Then(ui::mrOk);
    Enter("0101A000001");
    form.BtSubmitClick();
    ASSERT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(boxes.Seen()[1].Text, kSessionTakenMessage);
    // The login stays for the next candidate; nothing of the record or the working folder changed.
    EXPECT_TRUE(form.isVisible());
    // Unlike a failing start, this does not end the run. The button goes off, so a second click
    // cannot repeat the try without a new lookup.
    EXPECT_FALSE(form.BtSubmit->isEnabled());
    EXPECT_EQ(BankColumn("0101A000001", "status"), "0");
    // KsPath was already set when the candidate was confirmed, so this tests a real path: the
    // claim is checked before the folder is made.
    EXPECT_FALSE(std::filesystem::exists(Data().KsPath));
    // After the login's own entry.
    const auto entries = ReadSessionLog(Bank(), "0101A000001");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[1].Text.find("ws-other"), std::string::npos) << entries[1].Text;
}

TEST_F(Login, CancelEndsWithMinusOneAndTheCloseBoxWithCancel) {
    QTest::mouseClick(form.BtCancel, Qt::LeftButton);
    EXPECT_EQ(form.result(), -1);
    // A second window is needed because the first one already has its result. Closing gives
    // mrCancel, which stays distinct from the -1 of the exit button.
    TLoginWindow other{Data()};
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);  // Escape is not a way out
    EXPECT_TRUE(other.isVisible());
    other.close();
    EXPECT_EQ(other.result(), ui::mrCancel);
}

}  // namespace
}  // namespace quarnel
