/*
 * Drives the exam client inside the test process and plays the candidate's part in its windows.
 * DemoBuild makes the demo once, and DemoInstallation copies its questions, model keys and task
 * documents into a fresh installation. TClientRun then connects the windows to the global
 * workspace registry; Login has to succeed before the main window exists. The remaining helpers
 * format the document through UNO, run and kill a second client process, and read back what the
 * bank stored.
 */
#include "ClientRun.h"

#include "admin/AdminOps.h"
#include "admin/KeyCommands.h"
#include "admin/QuestionPack.h"
#include "common/FieldCipher.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "gui/ExamClock.h"
#include "gui/LoginWindow.h"
#include "gui/MainWindow.h"
#include "gui/ProgressWindow.h"
#include "gui/ResumeDialog.h"
#include "gui/workspaces/ObjectiveWindow.h"
#include "gui/workspaces/ScoreReport.h"
#include "gui/workspaces/TypingWindow.h"
#include "platform/office/uno/UnoBridge.h"
#include "session/Session.h"
#include "support/Installation.h"
#include "support/TempDir.h"
#include "tools/admin/Backends.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <QGroupBox>
#include <QLabel>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace quarnel::test {

namespace fs = std::filesystem;
using namespace com::sun::star;
using rtl::OUString;

namespace {

// The demo's task documents as its build converted them.
const std::map<int, fs::path>& DemoDocuments() {
    // Filled on the first call and kept for the process. The folder is static too, so the paths in
    // the map stay valid after the lambda returns.
    static const std::map<int, fs::path> docs = [] {
        static TempDir dir;
        const std::string inst = DemoBuild();
        db::Connection bank;
        admin::ConnectBank(Settings::Load(inst + "/quarnel.conf"), bank);
        std::map<int, fs::path> out;
        for (const db::Row& r :
             bank.Select("select Guid, FileName, Filestream from 附加文件 where Guid > 1", {}, nullptr)) {
            // AttachFile takes a path, so each stored document is written out under a name made
            // from its Guid: Guid 4 would become doc4.
            const fs::path p = fs::path(dir.Path()) / ("doc" + r.Values[0].AsText());
            const db::Blob b = r.Values[2].AsBlob();
            std::ofstream(p, std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
            out[static_cast<int>(r.Values[0].AsInteger())] = p;
        }
        return out;
    }();
    return docs;
}

// The demo's strategy, its lines ended as the bank stores them.
std::string Strategy() {
    std::string out;
    // Every line gets CR LF, the last one included, whatever ending the text file has.
    for (const std::string& line : SplitLines(ReadFile(fs::path(QUARNEL_SOURCE_DIR) / "demo/strategy.txt")))
        out += line + "\r\n";
    return out;
}

// The typing window as the client's entry registers it.
using TTypeWorkspace = TFormWorkspace<TTypingWindow, &TTypingWindow::ExitBitBtnClick>;

}  // namespace

const std::string& DemoBuild() {
    // The folder must outlive this call, since the settings file and the models inside it are read
    // later.
    static const std::string inst = [] {
        static TempDir dir;
        return BuildDemo(QUARNEL_ADMIN_BIN, dir.Path() + "/demo");
    }();
    return inst;
}

std::string ReadFile(const fs::path& p) {
    // Binary mode keeps the bytes and line ends as they are. A file that can't be opened gives an
    // empty string, not an error.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<Installation> DemoInstallation(Backend backend) {
    admin::ExamConfig c;
    c.Name = "Quarnel一级模拟考试";
    c.Type = "模拟考试";
    c.DisplayScore = "客户端";
    // Login compares its argument with this word to choose the retake button, so the two must
    // change together.
    c.RetryPassword = "retake";
    c.ContinuePassword = "continue";
    c.Strategy = Strategy();
    auto inst = std::make_unique<Installation>(c, backend);
    const std::string pack = ReadFile(fs::path(QUARNEL_SOURCE_DIR) / "demo/pack.yaml");
    // The operation keys are filled from the model answers, as the demo's import fills them.
    auto questions = admin::ReadQuestionPack(pack, "pack.yaml");
    // Has to come before StoreQuestions, which stores the vector as it stands, keys included.
    admin::FillKeysFromModels(questions, DemoBuild() + "/models", std::nullopt, "pack.yaml");
    admin::StoreQuestions(inst->Bank(), questions, false, "pack.yaml");
    // The Guid is the one from the demo's bank, so the questions and their documents still match.
    for (const auto& [guid, path] : DemoDocuments()) admin::AttachFile(inst->Bank(), guid, path.string());
    inst->AddCandidate(kZkh, "张小明", 5400);
    return inst;
}

// FDm is the first member and is therefore destroyed last, after the windows that were given a
// reference to it.
TClientRun::TClientRun(const Settings& s) : FDm(s) {
    InstallExamClock(FDm);
    InstallProgressWindow();
}

TClientRun::~TClientRun() {
    // The registry holds raw pointers to FSelect and FTasks and factories that capture this, so it
    // is emptied before any of them goes.
    Workspaces() = TExamWorkspaces{};
    // Carries out pending deleteLater calls. If the main window has gone by then, FMain is null
    // and the delete below does nothing; otherwise it removes the window and its child windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete FMain.data();
    FFloat.reset();
}

void TClientRun::Login(const std::string& zkh, const char* resume) {
    TLoginWindow login{FDm};
    login.show();
    // The handler is set up before the input that can open the dialog, because a modal dialog
    // keeps that input call from returning until it is closed.
    if (resume)
        WhenModal<TResumeDialog>([resume](TResumeDialog& d) {
            d.edtPw->setText(resume);
            QTest::mouseClick(std::string(resume) == "retake" ? d.btRetry : d.btContinue, Qt::LeftButton);
        });
    QTest::keyClicks(login.userId, QString::fromStdString(zkh));
    QTest::keyClick(login.userId, Qt::Key_Return);
    QTest::mouseClick(login.BtSubmit, Qt::LeftButton);
    // On failure this returns from Login with FMain still null, so Ended() is true although no
    // main window was opened.
    ASSERT_EQ(login.result(), ui::mrOk);
    FMain = new TMainWindow(FDm);
    // The main window's child, as in the client.
    FSelect = std::make_unique<TFormWorkspace<TObjectiveWindow, &TObjectiveWindow::ForcedReturn>>(
        *new TObjectiveWindow(FDm, FMain));
    Workspaces().SelectForm = FSelect.get();
    // FFloat owns the strip and FTasks merely refers to it, unlike the typing window and the
    // report, which are made anew by the factories below.
    FFloat = std::make_unique<TTaskStrip>(FDm);
    FTasks = std::make_unique<TFormWorkspace<TTaskStrip, &TTaskStrip::ExitBitBtnClick>>(*FFloat);
    Workspaces().FloatWindow = FTasks.get();
    Workspaces().MakeTypeForm = [this] {
        return std::make_unique<TTypeWorkspace>(std::make_unique<TTypingWindow>(FDm));
    };
    Workspaces().MakeScoreReport = [this] {
        return std::make_unique<TFormWorkspace<TScoreReport, &TScoreReport::btnExitClick>>(
            std::make_unique<TScoreReport>(FDm));
    };
    FMain->show();
}

int TabOf(int kind) {
    // Gives the tab's index, not its kind, and -1 when no tab has that kind.
    for (int i = 0; i < TTaskStrip::kTabCount; ++i)
        if (TTaskStrip::Tab(i).Kind == kind) return i;
    return -1;
}

void WorkInTheDocument(TTaskStrip& f) {
    f.SetTabIndex(TabOf(4));
    QTest::mouseClick(f.OpenBitBtn, Qt::LeftButton);
    const auto docs = office::lo::Documents(office::DocKind::Text);
    // With exactly one text document open, docs[0] must be the one the click opened.
    ASSERT_EQ(docs.size(), 1u);
    uno::Reference<com::sun::star::text::XTextDocument> doc(docs[0], uno::UNO_QUERY_THROW);
    uno::Reference<container::XEnumerationAccess> paragraphs(doc->getText(), uno::UNO_QUERY_THROW);
    const auto e = paragraphs->createEnumeration();
    while (e->hasMoreElements()) {
        uno::Reference<com::sun::star::text::XTextRange> p(e->nextElement(), uno::UNO_QUERY_THROW);
        // The whole paragraph must equal the title; a longer paragraph containing it is passed
        // over.
        if (office::lo::ToUtf8(p->getString()) != "计算机的发展") continue;
        uno::Reference<beans::XPropertySet> props(p, uno::UNO_QUERY_THROW);
        // The title is Chinese, so the office takes its font from the Asian property. Size and
        // weight are set for both scripts.
        props->setPropertyValue("CharFontNameAsian", uno::Any(office::lo::FromUtf8("黑体")));
        for (const char* n : {"CharHeight", "CharHeightAsian"})
            props->setPropertyValue(OUString::createFromAscii(n), uno::Any(16.0f));
        // 150 is the UNO weight for bold.
        for (const char* n : {"CharWeight", "CharWeightAsian"})
            props->setPropertyValue(OUString::createFromAscii(n), uno::Any(150.0f));
        props->setPropertyValue("ParaAdjust",
                                uno::Any(static_cast<sal_Int16>(style::ParagraphAdjust_CENTER)));
        // The first match ends the work; running out of paragraphs reaches the failure below.
        return;
    }
    FAIL() << "no title paragraph";
}

void ExpectTheTitleGraded(const std::string& stored) {
    const TStrings lines = SplitLines(stored);
    // Guards the indexing below. The last three lines are counted but their content is not
    // checked.
    ASSERT_EQ(lines.size(), 7u) << stored;
    EXPECT_EQ(lines[0], "E00001,11,标题字体为黑体,10,黑体,-1,");
    // The field before the last mark is the value read from the document, here the 16 points set
    // above, and the closing -1 marks it right. For bold the value read is itself -1, hence two in
    // a row.
    EXPECT_EQ(lines[1], "E00001,12,标题字号为三号,10,16.000,-1,");
    EXPECT_EQ(lines[2], "E00001,15,标题加粗,10,-1,-1,");
    EXPECT_EQ(lines[3], "E00001,53,标题居中,10,1,-1,");
}

void KillChildWhenReady(const char* childTest, const std::string& settingsFile) {
    static TempDir dir;
    const std::string ready = dir.Path() + "/child-ready";
    // The child replaces itself with a fresh start of this program, since Qt and an office
    // connection can't be carried on in a forked copy. The environment variables survive that
    // step.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("QUARNEL_E2E_SETTINGS", settingsFile.c_str(), 1);
        ::setenv("QUARNEL_E2E_READY", ready.c_str(), 1);
        // The child test is named DISABLED_, so the filter alone would not run it; the extra flag
        // is needed as well.
        const std::string filter = std::string("--gtest_filter=") + childTest;
        ::execl("/proc/self/exe", "quarnel-e2e-child", filter.c_str(), "--gtest_also_run_disabled_tests",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    bool exited = false;
    // At most 3000 waits of 100 ms, which is 300 seconds. An early end of the child stops the loop
    // too.
    for (int waited = 0; !fs::exists(ready) && waited < 3000 && !exited; ++waited) {
        QTest::qWait(100);
        // With WNOHANG the call returns 0 while the child runs and its pid once it has ended. It
        // is then reaped, and its pid must not be signalled any more.
        exited = ::waitpid(child, &status, WNOHANG) == child;
    }
    // After a timeout the child is killed here, because the assertions below leave the function.
    if (!exited && !fs::exists(ready)) ::kill(child, SIGKILL);
    // Shows the raw wait status: a failed exec, exit code 127, appears as 32512.
    ASSERT_FALSE(exited) << "the child client ended by itself: " << status;
    ASSERT_TRUE(fs::exists(ready)) << "the child client was not ready within five minutes";
    ::kill(child, SIGKILL);
    // Waits until the child is really gone, so that the next client does not run beside it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The folder is shared by later calls, and a leftover file would make the next child look
    // ready at once.
    fs::remove(ready);
}

bool Logged(db::Connection& bank, const std::string& part) {
    for (const auto& e : ReadSessionLog(bank, kZkh))
        if (e.Text.find(part) != std::string::npos) return true;
    return false;
}

std::string ExamTest::Column(const std::string& column, bool decode) {
    // A column name can't be a bound parameter, so it is joined into the text; the candidate's
    // number is bound.
    const auto rows = inst->Bank().Select("select " + column + " from 考生信息 where zkh = :z",
                                          {{"z", db::Value(kZkh)}}, nullptr);
    // The at() calls throw when the candidate has no record, which fails the test.
    if (!decode) return rows.at(0).Values.at(0).AsText();
    return DecodeField(rows.at(0).Values.at(0).AsText(), inst->Config().FieldKey,
                       text::Codepage(inst->Config().Codepage));
}

void ExamTest::ExpectReport(std::vector<std::string>& shown) {
    // Call this before the click that hands in: it only registers a handler, which fills shown
    // later, so the vector must still exist then.
    WhenModal<TScoreReport>([&shown](TScoreReport& s) {
        for (QWidget* w : {static_cast<QWidget*>(s.gbSingle), static_cast<QWidget*>(s.gbMulti)})
            shown.push_back(static_cast<QGroupBox*>(w)->title().toStdString());
        // The total comes last, and callers read it with back().
        for (QLabel* l : {s.lblType, s.lblWin, s.lblWord, s.lblExcel, s.lblPpt, s.lblTotal})
            shown.push_back(l->text().toStdString());
        QTest::mouseClick(s.btnExit, Qt::LeftButton);
    });
}

}  // namespace quarnel::test
