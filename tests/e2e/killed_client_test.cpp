// The candidate's client killed (SIGKILL) with an edit unsaved in its office, on a private display under
// the exam session's window manager (openbox with the session's own configuration): the continued
// session and the administrator's finish each hand the left office over and grade every section.
#include "ClientRun.h"
#include "GuiTest.h"
#include "OfficeTestSupport.h"
#include "common/Lines.h"
#include "gui/MainWindow.h"
#include "gui/toolkit/Application.h"
#include "gui/workspaces/TaskStrip.h"
#include "support/Xvfb.h"
#include "tools/admin/Backends.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
namespace ot = office::test;
using namespace com::sun::star;
using namespace quarnel::test;
using rtl::OUString;

// Answers every message box of the client with 是 while it lives.
class TYesToEveryBox {
  public:
    TYesToEveryBox() : FPrevious(ui::SetMessageBoxHook([](const ui::TBoxRequest&) { return ui::mrYes; })) {}
    ~TYesToEveryBox() { ui::SetMessageBoxHook(std::move(FPrevious)); }
    TYesToEveryBox(const TYesToEveryBox&) = delete;
    TYesToEveryBox& operator=(const TYesToEveryBox&) = delete;

  private:
    ui::TBoxHook FPrevious;
};

// The candidate of the killed client: the document edited in the office and not saved, the client
// waiting in the operation window until it is killed. Run only as the child of the tests below, on
// their display.
TEST(KilledChild, DISABLED_CandidateEditsTheDocumentUntilKilled) {
    const char* settings = std::getenv("QUARNEL_E2E_SETTINGS");
    const char* ready = std::getenv("QUARNEL_E2E_READY");
    ASSERT_TRUE(settings && ready);
    ot::UseOffice(false);
    TClientRun client(Settings::Load(settings));
    TYesToEveryBox boxes;
    client.Login(kZkh);
    InWorkspace<TTaskStrip>(client.Main()->btnCZT, [&](TTaskStrip& f) {
        WorkInTheDocument(f);
        // The document's window is up on the display before the kill.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ot::FrameVisible(office::DocKind::Text, client.FDm.KsPath + "/wordst.doc"); },
            60000));
        std::ofstream(ready) << "ready\n";
        for (;;) QTest::qWait(100);
    });
}

// Whether none of the windows is managed any more.
bool AllGone(const std::vector<unsigned long>& windows) {
    return QTest::qWaitFor(
        [&] {
            const auto now = StackingOrder();
            return std::none_of(windows.begin(), windows.end(), [&](unsigned long w) {
                return std::find(now.begin(), now.end(), w) != now.end();
            });
        },
        60000);
}

// The candidate's client killed with an unsaved edit in its windowed office; what the killed client
// left on the screen is the office's windows alone.
class KilledWithAnEdit : public ExamTest {
  protected:
    static void SetUpTestSuite() { ot::UseOffice(false); }
    static void TearDownTestSuite() { ot::EndOffice(); }
    void SetUp() override {
        ExamTest::SetUp();
        KillChildWhenReady("KilledChild.DISABLED_CandidateEditsTheDocumentUntilKilled", inst->Config().File);
        if (HasFatalFailure()) return;
        // The killed client's windows go with its connection; the office's stay with the edit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !StackingOrder().empty(); }, 30000))
            << "the office of the killed client shows no window";
        left = StackingOrder();
    }
    std::vector<unsigned long> left;
};

// The continue stores the killed client's unsaved edit in the document and ends that office (its
// windows leave the screen); the document opens from the strip with the edit, and the hand-in grades
// every section.
TEST_P(KilledWithAnEdit, TheContinuedSessionOpensTheDocumentWithTheEditAndGradesEverySection) {
    if (HasFatalFailure()) return;
    TClientRun client(inst->Config());
    TYesToEveryBox boxes;
    client.Login(kZkh, "continue");
    EXPECT_TRUE(Logged(inst->Bank(),
                       "stored with the candidate's unsaved changes: " + client.FDm.KsPath + "/wordst.doc"));
    EXPECT_TRUE(Logged(inst->Bank(), "the office of the earlier run was ended"));
    EXPECT_TRUE(AllGone(left)) << "the killed client's office is still on the screen";
    EXPECT_FALSE(fs::exists(client.FDm.KsPath + "/.~lock.wordst.doc#"));
    std::string font;
    bool shown = false, stripOnTop = false;
    InWorkspace<TTaskStrip>(client.Main()->btnCZT, [&](TTaskStrip& f) {
        f.SetTabIndex(TabOf(4));
        QTest::mouseClick(f.OpenBitBtn, Qt::LeftButton);
        const auto docs = office::lo::Documents(office::DocKind::Text);
        ASSERT_EQ(docs.size(), 1u);
        shown = QTest::qWaitFor(
            [&] { return ot::FrameVisible(office::DocKind::Text, client.FDm.KsPath + "/wordst.doc"); },
            60000);
        // The window manager keeps the strip above the document's window.
        stripOnTop = QTest::qWaitFor(
            [&] {
                const auto order = StackingOrder();
                return order.size() >= 2 && order.back() == f.winId();
            },
            30000);
        uno::Reference<com::sun::star::text::XTextDocument> doc(docs[0], uno::UNO_QUERY_THROW);
        uno::Reference<container::XEnumerationAccess> paragraphs(doc->getText(), uno::UNO_QUERY_THROW);
        uno::Reference<com::sun::star::text::XTextRange> first(paragraphs->createEnumeration()->nextElement(),
                                                               uno::UNO_QUERY_THROW);
        uno::Reference<beans::XPropertySet> props(first, uno::UNO_QUERY_THROW);
        font = office::lo::ToUtf8(props->getPropertyValue("CharFontNameAsian").get<OUString>());
        QTest::mouseClick(f.ExitBitBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(shown) << "the document's window did not show";
    EXPECT_TRUE(stripOnTop) << "the strip is not above the document's window";
    EXPECT_EQ(font, "黑体");
    std::vector<std::string> report;
    ExpectReport(report);
    QTest::mouseClick(client.Main()->btnJJ, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(client.Ended());
    ExpectTheTitleGraded(Column("word_fs"));
    for (const char* c : {"xz1_fs", "pd_fs", "win_fs", "excel_fs", "ppt_fs"})
        EXPECT_NE(Column(c), "NULL") << c;
    // Nothing answered but the title: 4 marks.
    EXPECT_EQ(Column("zf"), "4");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "总得分：4.0分");
}

// The same kill, then the administrator's finish without a continue (forced: the killed client's heartbeat
// is still fresh): the office that the client left is ended and its unsaved edit kept in the working folder
// for review, but what is graded is the last seal, made before the edit; every section is graded.
TEST_P(KilledWithAnEdit, FinishEndsTheLeftOfficeKeepsItsEditAndGradesTheSeal) {
    if (HasFatalFailure()) return;
    const std::string cmd = std::string("'") + QUARNEL_ADMIN_BIN + "' --config '" + inst->Config().File +
                            "' finish --force " + kZkh + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(p);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p.get())) out += buf;
    EXPECT_EQ(pclose(p.release()), 0) << out;
    EXPECT_EQ(out, std::string(kZkh) + ": total 0\n");
    EXPECT_TRUE(Logged(inst->Bank(), "stored with the candidate's unsaved changes"));
    EXPECT_TRUE(Logged(inst->Bank(), "the office of the earlier run was ended"));
    EXPECT_TRUE(AllGone(left)) << "the killed client's office is still on the screen";
    for (const char* c : {"xz1_fs", "pd_fs", "win_fs", "word_fs", "excel_fs", "ppt_fs"})
        EXPECT_NE(Column(c), "NULL") << c;
    // The title's font point as the edit would give it: not in the graded seal.
    const TStrings lines = SplitLines(Column("word_fs"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0], "E00001,11,标题字体为黑体,10,黑体,-1,") << "the unsealed edit was graded";
}

INSTANTIATE_TEST_SUITE_P(Banks, KilledWithAnEdit, ::testing::Values(Backend::File), BackendName);

}  // namespace
}  // namespace quarnel

// A private display with the session's window manager; the killed child runs on its parent's.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    const bool child = std::getenv("QUARNEL_E2E_SETTINGS") != nullptr;
    const bool display = !listing && !child;
    if (display && (!quarnel::test::StartXvfb() || !quarnel::test::StartOpenbox())) {
        std::cerr << "no X display with the session's window manager could be started\n";
        return 1;
    }
    if (listing) qputenv("QT_QPA_PLATFORM", "offscreen");
    int rc = 0;
    {
        quarnel::ui::TApplication app(argc, argv);
        quarnel::ui::SetApplicationTitle("QUARNEL无纸化考试系统");
        rc = RUN_ALL_TESTS();
        quarnel::office::test::EndOffice();
    }
    if (display) quarnel::test::StopXvfb();
    return rc;
}
