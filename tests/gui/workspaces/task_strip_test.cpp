// The operation-task window offscreen on a real candidate database: tabs and their tasks, the return
// and the way back, the mock exam's grading, shrinking, opening, and leaving with the office's
// documents, on the in-memory object model where the office is only asked.
#include "GuiTest.h"
#include "common/CandidateKey.h"
#include "gui/toolkit/Windows.h"
#include "gui/workspaces/AnswerViewer.h"
#include "gui/workspaces/TaskStrip.h"
#include "platform/office/Automation.h"
#include "session/ExamData.h"
#include "support/Installation.h"
#include "support/MemoryObject.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using namespace quarnel::office;
using test::TBoxScript;

// Every test starts from the same built session and strip, and may call Start again for other
// settings. Modal runs a scripted action inside the strip's own loop; Memo and CurrentTask read
// what the candidate sees and what the shared query stands on, which must agree.
class FloatForm : public ::testing::Test {
  protected:
    FloatForm() {
        // An office pipe that nobody serves: no office runs unless a test puts one in.
        TOfficeConfig office;
        // The process id keeps test processes running side by side off each other's pipe.
        office.Pipe = "quarnel-floatform-" + std::to_string(getpid());
        office.Headless = true;
        Configure(office);
        FInst.AddCandidate("01010000001", "张小明", 5400);
        Start(FInst.Config());
    }
    // Factories set by the tests capture the test body's locals by reference, and those are gone
    // when this destructor runs, so the factory is cleared first. The strip goes before the
    // session it was built on, and the toolkit drops its pointer to FMain before that member dies.
    ~FloatForm() override {
        SetAttachFactory({});
        Strip.reset();
        ui::SetMainWindow(nullptr);
        FDm.reset();
    }

    // A built session of the candidate: the candidate database from the template, one task per kind.
    void Start(Settings settings, const char* type = "模拟考试", const char* display = "客户端") {
        // On a repeated Start the old strip holds a reference to the old session, so it must go
        // before the next line replaces that session.
        Strip.reset();
        FDm = std::make_unique<TExamData>(std::move(settings));
        FDm->kszkh = "01010000001";
        FDm->kssj = 5400;
        FDm->ksType = type;
        FDm->dispScore = display;
        FDm->KsPath = FDm->WorkFolderOf(FDm->kszkh);
        fs::create_directories(FDm->KsPath);
        FDm->sysconn.Connect();
        FDm->TbMainFile.Open();
        // A failed check returns from Start only, before a strip exists. When the constructor made
        // the call, gtest then skips the test body.
        ASSERT_TRUE(FDm->TbMainFile.Locate("Guid", "1"));
        // The order is fixed from here: the template is written into the candidate's folder, the
        // file there is keyed, and only then is the candidate connection set up and opened on it.
        FDm->TbMainFile.FieldByName("Filestream")
            .SaveToFile(FDm->KsPath + "/" + Settings::CandidateDatabaseName());
        KeyCandidateDatabase(FDm->Config(), FDm->KsPath);
        FDm->TbMainFile.Close();
        FDm->SetKsConnection();
        FDm->ksconn.Connect();
        // The template's own rows would mix with the five below, and the tests count on one task
        // per first letter.
        FDm->ksconn.Execute("delete from 考生试题");
        // D, E, F and G belong to tabs 0 to 3. The A row is for the tests that let another window
        // run the shared query with "A%". The D answer holds two checks, one per CRLF-ended
        // record, for the grading test to split into one right and one wrong.
        const std::pair<const char*, const char*> tasks[] = {
            {"A00001", ""},
            {"D00001",
             "2,练习\\成绩,-1,新建文件夹“成绩”,20,,0,\r\n1,练习\\旧文件.txt,1,删除文件“旧文件.txt”,20,,0,"
             "\r\n"},
            {"E00001", "11,计算机的发展,黑体,标题字体为黑体,10,,0,\r\n"},
            {"F00001", "10~D3~165~张三的总分~10~~0~\r\n"},
            {"G00001", "90,1-1,计算机基础,第一张幻灯片的标题,10,,0,\r\n"}};
        // The task text carries the number, so the memo alone tells which row is shown: F00001
        // reads 题目F00001.
        for (const auto& [no, da1] : tasks)
            FDm->ksconn.Execute(
                "insert into 考生试题 (st_no, st_lr, st_da1, ksda) values (:n, :l, :d, '')",
                {{"n", db::Value(no)}, {"l", db::Value(std::string("题目") + no)}, {"d", db::Value(da1)}});
        // Opened after the inserts, so the paper table holds the new rows when the strip is built.
        FDm->TbKsStk.Open();
        ui::SetMainWindow(&FMain);
        Strip = std::make_unique<TTaskStrip>(*FDm);
    }
    // The strip shown modally, with action run inside its loop.
    void Modal(std::function<void(TTaskStrip&)> action) {
        // Hidden first, so that a visible FMain afterwards proves that leaving the strip showed
        // it.
        FMain.hide();
        test::WhenModal<TTaskStrip>([action](TTaskStrip& w) {
            action(w);
            // A failed check inside must not leave the test waiting in the modal loop.
            if (::testing::Test::HasFatalFailure() && w.isVisible()) w.CloseModal(-1);
        });
        // Returns only when the strip closes, which is why the action had to be registered
        // beforehand.
        Strip->ShowModal();
    }
    std::string Memo() const { return Strip->stlrMemo->toPlainText().toStdString(); }
    // Reads the shared query's current row, not the strip's selected tab, so it shows when another
    // window has moved the query away.
    std::string CurrentTask() const { return FDm->FilterQuery.FieldByName("st_no").AsString(); }

    test::Installation FInst;
    std::unique_ptr<TExamData> FDm;
    QWidget FMain;  // stands for the main exam window
    // Declared last and so destroyed first, ahead of the session it refers to.
    std::unique_ptr<TTaskStrip> Strip;
};

TEST_F(FloatForm, EachTabShowsItsTaskAndItsOpenCaption) {
    EXPECT_EQ(Strip->windowTitle(), "操作题试题：");
    EXPECT_TRUE(Strip->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(Strip->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(Strip->size(), QSize(681, 145));
    // The caption before the first show; the loop below finds each tab's own caption in its place.
    EXPECT_EQ(Strip->OpenBitBtn->text(), "   启  动");
    Strip->show();
    EXPECT_EQ(Strip->TabIndex(), 0);
    const struct {
        const char* text;
        const char* caption;
        const char* task;
    } tabs[] = {{"1、Windows  ", "打开资源管理器", "D00001"},
                {"2、Word     ", "打开Word文档", "E00001"},
                {"3、Excel    ", "打开Excel文档", "F00001"},
                {"4、PowerPoint", "打开PowerPoint文档", "G00001"}};
    // Tab 0 is already current, so setting it again emits no change signal, and the first round
    // checks what showing the strip has set up by itself. The others go forward, back, and to tab
    // 2 a second time.
    for (int i : {0, 2, 1, 3, 2}) {
        SCOPED_TRACE(i);
        Strip->Tc1Tabs->setCurrentIndex(i);
        EXPECT_EQ(Strip->Tc1Tabs->tabText(i).toStdString(), tabs[i].text);
        EXPECT_EQ(Strip->OpenBitBtn->text().toStdString(), tabs[i].caption);
        EXPECT_EQ(Memo(), std::string("题目") + tabs[i].task);
        EXPECT_EQ(CurrentTask(), tabs[i].task);
    }
}

TEST_F(FloatForm, LeavingShowsTheMainWindowAndComingBackRerunsTheSelectedTabsQuery) {
    TBoxScript boxes;
    Modal([](TTaskStrip& w) {
        // Tab 2 is the spreadsheet tab, so F00001 is what the second visit has to bring back.
        w.Tc1Tabs->setCurrentIndex(2);
        QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(Strip->isVisible());
    EXPECT_TRUE(FMain.isVisible());
    // Meanwhile another window runs the shared query for its own questions, and the paper changes.
    FDm->FilterQuery.Close();
    // Leaves the query on the A00001 row, so a strip that merely kept its old state would report
    // the wrong task.
    FDm->FilterQuery.SetParam("v_stno", db::Value("A%"));
    FDm->FilterQuery.Open();
    const std::string row = FDm->TbKsStk.FieldByName("st_no").AsString();
    // The update goes through the connection, past the already open paper table. That table can
    // show 'x' only if the strip reads it again on its return.
    FDm->ksconn.Execute("update 考生试题 set ksda = 'x' where st_no = :n", {{"n", db::Value(row)}});
    std::string task, memo, ksda;
    Modal([&](TTaskStrip& w) {
        // Values are taken while the strip is still open and compared after the loop has ended, so
        // a mismatch cannot hold up the exit click.
        task = CurrentTask();
        memo = Memo();
        ksda = FDm->TbKsStk.FieldByName("ksda").AsString();
        QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
    });
    EXPECT_EQ(task, "F00001");
    EXPECT_EQ(memo, "题目F00001");
    EXPECT_EQ(ksda, "x") << "the paper table was not read again";
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(FloatForm, EveryActivationSetsTheSharedQueryBackToItsTab) {
    Strip->show();
    Strip->Tc1Tabs->setCurrentIndex(3);
    // The strip must really be active first, and then really lose that to FMain; otherwise the
    // later activateWindow would be no change and bring no activation event.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Strip.get()));
    // The candidate works in another window, and something there runs the shared query.
    FMain.show();
    FMain.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&FMain));
    FDm->FilterQuery.Close();
    FDm->FilterQuery.SetParam("v_stno", db::Value("A%"));
    FDm->FilterQuery.Open();
    Strip->activateWindow();
    // The activation arrives through the event loop.
    (void)QTest::qWaitFor([&] { return CurrentTask() == "G00001"; }, 5000);
    // The result of the wait is dropped because this check fails with the actual task number if
    // the time runs out.
    EXPECT_EQ(CurrentTask(), "G00001");
    EXPECT_EQ(Memo(), "题目G00001");
}

TEST_F(FloatForm, OnlyAMockExamShownOnTheClientGradesOnTheSpot) {
    // All four pairings of exam type and display place, so that neither condition can pass for
    // both.
    const struct {
        const char* type;
        const char* display;
        bool grades;
    } cases[] = {{"模拟考试", "客户端", true},
                 {"正式考试", "客户端", false},
                 {"模拟考试", "服务器", false},
                 {"正式考试", "服务器", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + c.display);
        // The session is rebuilt for each case, because Start sets type and display before it
        // constructs the strip.
        Start(FInst.Config(), c.type, c.display);
        Strip->show();
        EXPECT_EQ(Strip->btnGrade->isVisible(), c.grades);
        EXPECT_EQ(Strip->btnGrade->text(), "评分");
    }
}

TEST_F(FloatForm, GradesTheFileTaskOnTheSpotAndStoresNothing) {
    // The new folder exists, which meets the first record of the D answer; the old file is still
    // there, which fails the second.
    fs::create_directories(fs::path(FDm->KsPath) / "练习" / "成绩");
    std::ofstream(FDm->KsPath + "/练习/旧文件.txt") << "x";  // not deleted yet
    Strip->show();
    std::vector<std::string> shown;
    // Registered before the click, since the viewer's modal loop runs inside that click and has to
    // be closed from within.
    test::WhenModal<TAnswerViewer>([&](TAnswerViewer& v) {
        // Row 0 is the heading, so results start at row 1; column 2 holds the verdict. The total
        // from the label is added last, giving 正确, 错, 2.0分.
        for (int r = 1; r < v.grdAnswer->rowCount(); ++r) shown.push_back(v.Cell(2, r).toStdString());
        shown.push_back(v.lblAnswer->text().toStdString());
        v.btnClose->click();
    });
    QTest::mouseClick(Strip->btnGrade, Qt::LeftButton);
    EXPECT_EQ(shown, (std::vector<std::string>{"正确", "错", "2.0分"}));
    const auto stored = FDm->ksconn.Select("select st_da1 from 考生试题 where st_no = 'D00001'", {}, nullptr);
    // The answer still begins with "2," and still has the ",,0," that Start inserted, so grading
    // wrote no result back into the paper.
    EXPECT_EQ(stored.at(0).Values.at(0).AsText().substr(0, 2), "2,");
    EXPECT_NE(stored.at(0).Values.at(0).AsText().find(",,0,"), std::string::npos);
    const auto bank =
        FInst.Bank().Select("select win_fs from 考生信息 where zkh = '01010000001'", {}, nullptr);
    // An untouched score column may come back as null or as empty text; both count as nothing
    // stored.
    EXPECT_TRUE(bank.at(0).Values.at(0).IsNull() || bank.at(0).Values.at(0).AsText().empty());
}

TEST_F(FloatForm, AGradingFailureIsShownAndTheWindowStays) {
    // Fails for whichever application is asked for, so grading the Word tab cannot reach an
    // office.
    SetAttachFactory(
        [](const std::string& id, bool) -> ObjectRef { throw AutomationError("no office for " + id); });
    Strip->show();
    Strip->Tc1Tabs->setCurrentIndex(1);
    TBoxScript boxes;
    bool viewer = false;
    // Should a viewer open after all, it is noted and closed, so the test fails on the flag
    // instead of hanging in a modal loop.
    test::WhenModal<TAnswerViewer>([&](TAnswerViewer& v) {
        viewer = true;
        v.btnClose->click();
    });
    QTest::mouseClick(Strip->btnGrade, Qt::LeftButton);
    // Gives the event loop a moment, so a viewer opened late would still be noticed.
    QTest::qWait(50);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Kind, ui::TBoxKind::Error);
    EXPECT_FALSE(viewer);
    EXPECT_TRUE(Strip->isVisible());
}

TEST_F(FloatForm, ShrinksToTheClockStripAndGrowsBackAtTheLastCornerClampedToTheScreen) {
    Strip->show();
    Strip->move(-40, -30);  // dragged partly off the top left
    QTest::mouseClick(Strip->BitBtn1, Qt::LeftButton);
    // The remembered corner and the real frame are both checked, as one could be clamped without
    // the other.
    EXPECT_EQ(Strip->Pos(), QPoint(0, 0));
    EXPECT_EQ(Strip->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(Strip->Panel2->isVisible());
    EXPECT_EQ(Strip->frameGeometry().size(), QSize(180, 53));
    EXPECT_TRUE(Strip->btnExpand->isVisible());
    // Only the axis that is off the screen is corrected: (50, -5) becomes (50, 0).
    Strip->move(50, -5);
    QTest::mouseClick(Strip->btnExpand, Qt::LeftButton);
    EXPECT_EQ(Strip->Pos(), QPoint(50, 0));
    EXPECT_EQ(Strip->frameGeometry().topLeft(), QPoint(50, 0));
    EXPECT_FALSE(Strip->Panel2->isVisible());
    // The outer size, 8 wider and 27 taller than the 681 by 145 content size checked in the first
    // test.
    EXPECT_EQ(Strip->frameGeometry().size(), QSize(689, 172));
}

TEST_F(FloatForm, TheFolderOpensThroughTheSettingsCommandAndAFailureIsTold) {
    const std::string opened = FInst.Dir() + "/opened";
    const std::string script = FInst.Dir() + "/opener";
    // The opener writes its first argument and its working directory on one line, so a folder /k
    // gives "/k|/k" and both can be checked at once.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$(pwd)\" > '" << opened << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const struct {
        std::string command;
        // The three outcomes: a command that works, one that cannot be started, and one that
        // starts but exits with a failure status.
        bool opens;
    } cases[] = {{script, true}, {FInst.Dir() + "/no-such-opener", false}, {"false", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Settings s = FInst.Config();
        s.FolderOpener = c.command;
        Start(s);
        Strip->show();
        TBoxScript boxes;
        QTest::mouseClick(Strip->OpenBitBtn, Qt::LeftButton);
        if (c.opens) {
            // The shell creates the output file empty before printf fills it, so existence alone
            // would be too early to read it.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return fs::exists(opened) && fs::file_size(opened) > 0; }, 10000));
            std::string line;
            std::getline(std::ifstream(opened), line);
            EXPECT_EQ(line, FDm->KsPath + "|" + FDm->KsPath);
            // Leaves time for an error box that comes only after the command has ended.
            QTest::qWait(100);
            EXPECT_TRUE(boxes.Seen().empty());
        } else {
            (void)QTest::qWaitFor([&] { return !boxes.Seen().empty(); }, 10000);
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"无法打开考生文件夹：" + FDm->KsPath});
        }
        EXPECT_TRUE(Strip->isVisible());
    }
}

// The office is only asked here: which file, in which application, shown and in front.
TEST_F(FloatForm, OpensTheTabsDocumentWhateverItsLetterCaseAndTellsAMissingOne) {
    std::vector<std::string> opened;
    auto book = TMemoryObject::Create("Workbook");
    book->OnCall("Activate", [](const Args&) { return Variant(); });
    auto books = TMemoryObject::Create("Workbooks");
    books->OnCall("Open", [&](const Args& a) {
        opened.push_back(a.at(0).AsText());
        return Variant(ObjectRef(book));
    });
    auto excel = TMemoryObject::Create("Excel");
    // Visible starts as false, so a true value later must have been set by the strip.
    excel->Prop("Visible", false).Prop("Workbooks", Variant(ObjectRef(books)));
    SetAttachFactory([&](const std::string& id, bool) -> ObjectRef {
        if (id != "excel.application") throw AutomationError("no office for " + id);
        return excel;
    });
    // The name on disk is upper case, and this very spelling has to reach Open.
    std::ofstream(FDm->KsPath + "/EXCELST.XLS") << "x";
    Strip->show();
    TBoxScript boxes;
    Strip->Tc1Tabs->setCurrentIndex(2);
    QTest::mouseClick(Strip->OpenBitBtn, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{FDm->KsPath + "/EXCELST.XLS"});
    EXPECT_TRUE(excel->Value("Visible").AsBool());
    // The whole log is compared, so bringing the workbook to the front is the only call made on
    // it.
    EXPECT_EQ(book->Log(), std::vector<std::string>{"Call Activate"});
    // No document for the word processor's task, and an office that cannot open the workbook.
    Strip->Tc1Tabs->setCurrentIndex(1);
    QTest::mouseClick(Strip->OpenBitBtn, Qt::LeftButton);
    // Replaces the earlier Open handler, so the same click that worked before now fails.
    books->OnCall("Open", [](const Args&) -> Variant { throw AutomationError("the office cannot open it"); });
    Strip->Tc1Tabs->setCurrentIndex(2);
    QTest::mouseClick(Strip->OpenBitBtn, Qt::LeftButton);
    // Two boxes for three clicks, in click order. The missing document is reported as a missing
    // file, not with the factory's "no office for" text.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"无法打开文档“wordst.doc”：文件不存在",
                                        "无法打开文档“EXCELST.XLS”：the office cannot open it"}));
    EXPECT_TRUE(Strip->isVisible());
}

TEST_F(FloatForm, LeavingClosesEveryWorkbookSavedAndAnErrorKeepsTheWindowForAnotherTry) {
    std::vector<MemoryRef> open;
    std::vector<std::string> closed;
    bool refuse = true;
    for (const char* name : {"Excelst.xls", "备份.xls"}) {
        auto b = TMemoryObject::Create(name);
        // The name is copied into the handler because the loop variable ends with each round; the
        // lists and the refuse flag are shared by reference, so the test can change the outcome
        // later.
        b->OnCall("Close", [&, name = std::string(name)](const Args& a) -> Variant {
            if (refuse) throw AutomationError("the disk is full");
            // Automation's true is -1 as an integer, so this tells whether the caller asked for
            // saving.
            closed.push_back(name + (a.at(0).AsInteger() == -1 ? " saved" : " not saved"));
            // Closing shrinks the collection: Count goes from 2 to 1 and 备份.xls becomes Item 1.
            // Removing the front fits a caller that closes the first workbook each time.
            open.erase(open.begin());
            return {};
        });
        open.push_back(b);
    }
    auto books = TMemoryObject::Create("Workbooks");
    books->OnGet("Count", [&](const Args&) { return Variant(static_cast<std::int64_t>(open.size())); });
    // Automation collections count from 1, the vector from 0; an index past the end throws.
    books->OnGet("Item", [&](const Args& a) { return Variant(ObjectRef(open.at(a.at(0).AsInteger() - 1))); });
    books->OnCall("Close", [](const Args&) { return Variant(); });
    auto excel = TMemoryObject::Create("Excel");
    excel->Prop("Workbooks", Variant(ObjectRef(books))).OnCall("Quit", [](const Args&) { return Variant(); });
    // Other applications yield a null reference instead of an exception, and leaving has to
    // succeed all the same.
    SetAttachFactory([&](const std::string& id, bool) -> ObjectRef {
        return id == "excel.application" ? excel : nullptr;  // the office runs a spreadsheet only
    });
    TBoxScript boxes;
    bool stayed = false, mainHidden = false;
    Modal([&](TTaskStrip& w) {
        // The first try meets the refusal. The state is recorded before the second click, which
        // ends the modal loop.
        QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
        stayed = w.isVisible();
        mainHidden = !FMain.isVisible();
        refuse = false;
        QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
    });
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "文档未能全部保存并关闭：the disk is full");
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(mainHidden);
    // The refusal throws before anything is recorded, so both entries come from the second try, in
    // collection order.
    EXPECT_EQ(closed, (std::vector<std::string>{"Excelst.xls saved", "备份.xls saved"}));
    // Quit has to come last, after the workbooks are saved and closed.
    EXPECT_EQ(excel->Log().back(), "Call Quit");
    EXPECT_FALSE(Strip->isVisible());
    EXPECT_TRUE(FMain.isVisible());
}

}  // namespace
}  // namespace quarnel
