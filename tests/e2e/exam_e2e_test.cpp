// An exam from login to result: the demo's paper in a real bank (file and server), the client's own
// windows offscreen, a private office with the task documents that the session build wrote, and a
// candidate who answers, types, works in the folder and the workbook, and hands in. The stored lines, the
// total and the report are checked against values worked out by hand.
#include "ClientRun.h"
#include "GuiTest.h"
#include "OfficeTestSupport.h"
#include "admin/AdminOps.h"
#include "admin/KeyCommands.h"
#include "admin/QuestionPack.h"
#include "common/FieldCipher.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "gui/MainWindow.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/workspaces/ObjectiveWindow.h"
#include "gui/workspaces/ScoreReport.h"
#include "gui/workspaces/TaskStrip.h"
#include "gui/workspaces/TypingWindow.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/Sections.h"
#include "session/Session.h"
#include "tools/admin/AdminRun.h"
#include "tools/admin/Backends.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
namespace ot = office::test;
using namespace com::sun::star;
using rtl::OUString;
using test::DemoBuild;
using test::InWorkspace;
using test::kZkh;
using test::TabOf;
using test::TClientRun;
using test::WorkInTheDocument;

// The paper as drawn: the questions of a kind in the order the final grading reads them.
std::vector<std::pair<std::string, std::string>> Objective(TExamData& m, const char* prefix) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const db::Row& r : m.ksconn.Select("select st_no, st_da from 考生试题 where st_no like :p",
                                            {{"p", db::Value(std::string(prefix) + "%")}}, nullptr))
        out.emplace_back(r.Values[0].AsText(), r.Values[1].AsText());
    return out;
}

// The candidate's answers: every single choice right but the third (wrong) and the fourth (left out);
// the first multiple choice right, the second with one option too few.
std::map<std::string, std::string> PlannedAnswers(TExamData& m) {
    std::map<std::string, std::string> a;
    const auto single = Objective(m, "A"), multiple = Objective(m, "X");
    for (std::size_t i = 0; i < single.size(); ++i) {
        if (i == 3) continue;
        a[single[i].first] =
            i == 2 ? std::string(1, single[i].second[0] == '1' ? '2' : '1') : single[i].second;
    }
    a[multiple.at(0).first] = multiple[0].second;
    a[multiple.at(1).first] = multiple[1].second.substr(0, multiple[1].second.size() - 1);
    return a;
}

void AnswerObjective(TObjectiveWindow& f, const std::map<std::string, std::string>& answers) {
    QTreeWidgetItemIterator it(f.TreeView1);
    for (; *it; ++it) {
        PNode n = TObjectiveWindow::NodeOf(*it);
        if (!n) continue;
        const auto a = answers.find(n->st_no);
        if (a == answers.end()) continue;
        f.TreeView1->setCurrentItem(*it);
        for (char d : a->second) {
            const int option = d - '1';
            if (n->st_no[0] == 'A')
                QTest::mouseClick(f.RadioGroup1->Button(option), Qt::LeftButton);
            else
                f.CheckBoxes[static_cast<std::size_t>(option)]->setChecked(true);
        }
    }
    QTest::mouseClick(f.btReturn, Qt::LeftButton);  // one left unanswered: the question is answered Yes
}

void TypeAll(TTypingWindow& f) {
    // By object name, as a person finds them on the screen.
    const QString source = f.findChild<QPlainTextEdit*>("SourceRich")->toPlainText();
    // Chinese text arrives as the input method's committed text, a character at a time.
    auto* box = f.findChild<QPlainTextEdit*>("targetRich");
    for (QChar c : source) {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(box, &commit);
    }
    QTest::mouseClick(f.findChild<QPushButton*>("ExitBitBtn"), Qt::LeftButton);
}

// The file-system task: three of its four steps done, the file's content mistyped.
void WorkInTheFolder(const std::string& ksPath) {
    const fs::path base = fs::path(ksPath) / "练习";
    fs::create_directories(base / "成绩");
    fs::remove(base / "资料" / "旧文件.txt");
    shell::WriteFile(base / "笔记.txt", "计算机");
    fs::permissions(base / "说明.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

uno::Reference<sheet::XSpreadsheetDocument> OpenWorkbook() {
    const auto docs = office::lo::Documents(office::DocKind::Spreadsheet);
    if (docs.size() != 1) throw std::runtime_error("the workbook is not open");
    return uno::Reference<sheet::XSpreadsheetDocument>(docs[0], uno::UNO_QUERY_THROW);
}

// The totals and the bold title, as a candidate makes them in the workbook; the merge comes later.
void EditWorkbook(const uno::Reference<sheet::XSpreadsheetDocument>& book) {
    for (int row = 3; row <= 5; ++row)
        ot::SetFormula(book, "D" + std::to_string(row),
                       "=B" + std::to_string(row) + "+C" + std::to_string(row));
    // The bold button sets every script's weight; the title is Chinese.
    for (const char* p : {"CharWeight", "CharWeightAsian", "CharWeightComplex"})
        ot::SetProp(ot::Cells(book, "A1"), p, uno::Any(150.0f));
}
void MergeTitle(const uno::Reference<sheet::XSpreadsheetDocument>& book) {
    uno::Reference<util::XMergeable>(ot::Cells(book, "A1:D1"), uno::UNO_QUERY_THROW)->merge(true);
}

// No workbook open in the exam office (an office that has ended has none).
bool NoWorkbookOpen() {
    try {
        return office::lo::Documents(office::DocKind::Spreadsheet).empty();
    } catch (const office::AutomationError&) {
        office::lo::Disconnect();
        return true;
    }
}

// Opens the workbook from the operation window and edits it there; leaves the window, which saves it.
void WorkInTheWorkbook(TTaskStrip& f, bool leave = true) {
    f.SetTabIndex(TabOf(5));
    QTest::mouseClick(f.OpenBitBtn, Qt::LeftButton);
    EditWorkbook(OpenWorkbook());
    if (leave) QTest::mouseClick(f.ExitBitBtn, Qt::LeftButton);
}

// The presentation's title as the candidate retypes and formats it; the transition is left undone.
void WorkInThePresentation(TTaskStrip& f) {
    f.SetTabIndex(TabOf(6));
    QTest::mouseClick(f.OpenBitBtn, Qt::LeftButton);
    const auto docs = office::lo::Documents(office::DocKind::Presentation);
    ASSERT_EQ(docs.size(), 1u);
    uno::Reference<drawing::XDrawPagesSupplier> pres(docs[0], uno::UNO_QUERY_THROW);
    uno::Reference<drawing::XShapes> slide(pres->getDrawPages()->getByIndex(0), uno::UNO_QUERY_THROW);
    uno::Reference<com::sun::star::text::XText> title(slide->getByIndex(0), uno::UNO_QUERY_THROW);
    title->setString(office::lo::FromUtf8("计算机基础"));
    uno::Reference<beans::XPropertySet> props(title, uno::UNO_QUERY_THROW);
    for (const char* p : {"CharWeight", "CharWeightAsian"})
        props->setPropertyValue(OUString::createFromAscii(p), uno::Any(150.0f));
    for (const char* p : {"CharHeight", "CharHeightAsian"})
        props->setPropertyValue(OUString::createFromAscii(p), uno::Any(40.0f));
}

class Exam : public test::ExamTest {
  protected:
    static void SetUpTestSuite() { ot::UseOffice(true); }
    static void TearDownTestSuite() { ot::EndOffice(); }

    // The single and multiple choice lines the planned answers give.
    std::string ObjectiveLines(TExamData& m, const char* prefix,
                               const std::map<std::string, std::string>& answers) {
        std::string out;
        for (const auto& [no, da] : Objective(m, prefix)) {
            const auto a = answers.find(no);
            const std::string k = a == answers.end() ? "" : a->second;
            out += no + ",0,,0," + k + (k == da ? ",-1," : ",1,") + "\r\n";
        }
        return out;
    }
    void CheckStored(TExamData& m, const std::map<std::string, std::string>& answers, bool merged) {
        EXPECT_EQ(Column("xz1_fs"), ObjectiveLines(m, "A", answers));
        EXPECT_EQ(Column("pd_fs"), ObjectiveLines(m, "X", answers));
        EXPECT_EQ(Column("win_fs"),
                  "D00001,2,新建文件夹“成绩”,20,-1,-1,\r\n"
                  "D00001,1,删除文件“旧文件.txt”,20,1,-1,\r\n"
                  "D00001,3,文件“笔记.txt”的内容为“计算机基础”,20,计算机,1,\r\n"
                  "D00001,4,文件“说明.txt”设置为只读,20,33,-1,\r\n");
        EXPECT_EQ(Column("excel_fs"), std::string("F00001~10~张三的总分~10~165~-1~\r\n"
                                                  "F00001~10~李四的总分~10~165~-1~\r\n"
                                                  "F00001~10~王五的总分~10~166~-1~\r\n"
                                                  "F00001~15~标题加粗~10~True~-1~\r\n") +
                                          (merged ? "F00001~104~A1:D1合并~10~True~-1~\r\n"
                                                  : "F00001~104~A1:D1合并~10~False~0~\r\n"));
    }
};

// Worked out by hand: single choice 2 of 4 (one wrong, one left out) = 2; multiple choice 1 of 2 = 2;
// typing the whole text = 10; the folder 6 of 8 marks; the workbook 5 of 5 with its merge done in the
// workbook left open and unsaved at the hand-in; the presentation 3 of 4; the document's title 4 of 6:
// 2 + 2 + 10 + 6 + 5 + 3 = 28, and 32 with the document.
TEST_P(Exam, FromLoginToTheReport) {
    TClientRun client(inst->Config());
    test::TBoxScript boxes;
    boxes.OnBox = [](const ui::TBoxRequest&) { return ui::mrYes; };
    client.Login(kZkh);
    const auto answers = PlannedAnswers(client.FDm);
    InWorkspace<TObjectiveWindow>(client.Main()->btnKGT,
                                  [&](TObjectiveWindow& f) { AnswerObjective(f, answers); });
    InWorkspace<TTypingWindow>(client.Main()->btnDZT, TypeAll);
    WorkInTheFolder(client.FDm.KsPath);
    InWorkspace<TTaskStrip>(client.Main()->btnCZT, [](TTaskStrip& f) {
        WorkInTheDocument(f);
        WorkInThePresentation(f);
        WorkInTheWorkbook(f);
    });
    // Back at the main window the candidate opens the workbook once more, merges the title and hands
    // in without saving.
    EXPECT_TRUE(NoWorkbookOpen());
    const auto book = uno::Reference<sheet::XSpreadsheetDocument>(
        office::lo::Load(client.FDm.KsPath + "/Excelst.xls", office::DocKind::Spreadsheet),
        uno::UNO_QUERY_THROW);
    MergeTitle(book);

    std::vector<std::string> report;
    ExpectReport(report);
    QTest::mouseClick(client.Main()->btnJJ, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(client.Ended());

    CheckStored(client.FDm, answers, true);
    EXPECT_EQ(Column("dz_fs"), "C00001,1,type,10,,-1,");
    // The title's four points right; the indents undone are wrong whatever they read.
    const TStrings lines = SplitLines(Column("word_fs"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "E00001,11,标题字体为黑体,10,黑体,-1,");
    EXPECT_EQ(lines[1], "E00001,12,标题字号为三号,10,16.000,-1,");
    EXPECT_EQ(lines[2], "E00001,15,标题加粗,10,-1,-1,");
    EXPECT_EQ(lines[3], "E00001,53,标题居中,10,1,-1,");
    for (std::size_t i = 4; i < lines.size(); ++i)
        EXPECT_NE(ParseScoreInfo(lines[i]).IsRight, kRight) << lines[i];
    EXPECT_EQ(Column("ppt_fs"),
              "G00001,90,第一张幻灯片的标题,10,计算机基础,-1,\r\n"
              "G00001,34,标题加粗,10,-1,-1,\r\n"
              "G00001,32,标题字号40磅,10,40,-1,\r\n"
              "G00001,13,第二张幻灯片切换效果为溶解,10,0,0,\r\n");
    EXPECT_EQ(Column("zf"), "32");
    EXPECT_EQ(report, (std::vector<std::string>{" 单项选择题得分：2分 ", " 多项选择题得分：2分 ", "10分",
                                                "6.0分", "4.0分", "5.0分", "3.0分", "总得分：32.0分"}));
    std::vector<std::string> asked;
    for (const auto& b : boxes.Seen()) asked.push_back(b.Text);
    EXPECT_EQ(asked,
              (std::vector<std::string>{"你的姓名：张小明\r\r准考证号：01010000001\r",
                                        "你还有1小题没有回答，真的要返回主界面吗？", "你真的要交卷吗？"}));
    // The grading ended the office it used; the workbook's merge is in the file.
    EXPECT_TRUE(NoWorkbookOpen());

    // After the hand-in the candidate's account puts the model answer in the place of its document.
    // `finish` on this workstation and from another work root with only the settings file both grade
    // the seal of the hand-in: the same lines, the same total.
    const std::string handedIn = Column("word_fs");
    fs::copy_file(DemoBuild() + "/models/wordst-answer.doc", client.FDm.KsPath + "/wordst.doc",
                  fs::copy_options::overwrite_existing);
    const test::AdminRun here = test::Admin(test::ConfigArg(inst->Config().File) + " finish " + kZkh);
    EXPECT_EQ(here.Status, 0) << here.Err;
    EXPECT_EQ(here.Out, std::string(kZkh) + ": total 32\n");
    EXPECT_EQ(Column("word_fs"), handedIn);
    Settings elsewhere = inst->Config();
    elsewhere.WorkRoot = inst->Dir() + "/administrators-machine";
    elsewhere.Save(inst->Dir() + "/elsewhere.conf");
    const test::AdminRun there =
        test::Admin(test::ConfigArg(inst->Dir() + "/elsewhere.conf") + " finish " + kZkh);
    EXPECT_EQ(there.Status, 0) << there.Err;
    EXPECT_EQ(there.Out, std::string(kZkh) + ": total 32\n");
    EXPECT_EQ(Column("word_fs"), handedIn);
    EXPECT_EQ(Column("zf"), "32");
    EXPECT_FALSE(fs::exists(elsewhere.WorkRoot));
}

QUARNEL_ON_BOTH_BACKENDS(Exam);

class ExamOnFile : public Exam {};

// The clock runs out while the candidate works in the workbook, unsaved: the operation window's exit
// saves it, the main window closes, and the grading counts what was done.
TEST_P(ExamOnFile, TheTimeOutInsideTheOperationWindow) {
    TClientRun client(inst->Config());
    test::TBoxScript boxes;
    boxes.OnBox = [](const ui::TBoxRequest&) { return ui::mrYes; };
    client.Login(kZkh);
    WorkInTheFolder(client.FDm.KsPath);
    std::vector<std::string> report;
    bool timedOut = false;
    InWorkspace<TTaskStrip>(client.Main()->btnCZT, [&](TTaskStrip& f) {
        WorkInTheWorkbook(f, false);
        ExpectReport(report);
        client.FDm.kssj = 2;
        QElapsedTimer waited;
        waited.start();
        while (!client.Ended() && waited.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        timedOut = client.Ended();
    });
    ASSERT_TRUE(timedOut);
    CheckStored(client.FDm, {}, false);
    EXPECT_EQ(Column("dz_fs"), "C0,1,type,0,,-1,");
    EXPECT_EQ(Column("zsj", false), "0");
    // 0 + 0 + 0 + 6 + 4
    EXPECT_EQ(Column("zf"), "10");
    EXPECT_EQ(report.back(), "总得分：10.0分");
}

// The candidate of the killed client: everything up to the workbook, stored, then the client waits at the
// main window until it is killed. Run only as the child of the test below.
TEST(ExamChild, DISABLED_CandidateUntilKilled) {
    const char* settings = std::getenv("QUARNEL_E2E_SETTINGS");
    const char* ready = std::getenv("QUARNEL_E2E_READY");
    ASSERT_TRUE(settings && ready);
    ot::UseOffice(true);
    TClientRun client(Settings::Load(settings));
    test::TBoxScript boxes;
    boxes.OnBox = [](const ui::TBoxRequest&) { return ui::mrYes; };
    client.Login(kZkh);
    const auto answers = PlannedAnswers(client.FDm);
    InWorkspace<TObjectiveWindow>(client.Main()->btnKGT,
                                  [&](TObjectiveWindow& f) { AnswerObjective(f, answers); });
    InWorkspace<TTypingWindow>(client.Main()->btnDZT, TypeAll);
    WorkInTheFolder(client.FDm.KsPath);
    InWorkspace<TTaskStrip>(client.Main()->btnCZT, [](TTaskStrip& f) { WorkInTheWorkbook(f); });
    std::ofstream(ready) << "ready\n";
    for (;;) QTest::qWait(100);
}

// SIGKILL of the client mid-exam: the proctor's continue password reopens the session on the same
// workstation, the candidate hands in, and everything stored before the kill counts:
// 2 + 2 + 10 + 6 + 4 (the workbook without its merge) + 0 = 24.
TEST_P(ExamOnFile, AKilledClientIsContinuedAndEverythingStoredBeforeTheKillCounts) {
    test::KillChildWhenReady("ExamChild.DISABLED_CandidateUntilKilled", inst->Config().File);
    if (HasFatalFailure()) return;

    TClientRun client(inst->Config());
    test::TBoxScript boxes;
    boxes.OnBox = [](const ui::TBoxRequest&) { return ui::mrYes; };
    client.Login(kZkh, "continue");
    EXPECT_EQ(client.FDm.ksStatus, 1);
    const auto answers = PlannedAnswers(client.FDm);
    std::vector<std::string> report;
    ExpectReport(report);
    QTest::mouseClick(client.Main()->btnJJ, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(client.Ended());
    CheckStored(client.FDm, answers, false);
    EXPECT_EQ(Column("dz_fs"), "C00001,1,type,10,,-1,");
    EXPECT_EQ(Column("zf"), "24");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "总得分：24.0分");
}

INSTANTIATE_TEST_SUITE_P(Banks, ExamOnFile, ::testing::Values(test::Backend::File), test::BackendName);

}  // namespace
}  // namespace quarnel
