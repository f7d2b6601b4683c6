// The operation-task window on a real exam session with a windowed office under a private X display:
// opening, editing and grading on the spot, leaving with everything saved, and the exam clock's time-out.
#include "TaskStripSupport.h"

#include "GuiTest.h"
#include "OfficeTestSupport.h"
#include "common/GradeLines.h"
#include "gui/ExamClock.h"
#include "gui/LoginWindow.h"
#include "gui/MainWindow.h"
#include "gui/ResumeDialog.h"
#include "gui/WorkspaceRegistry.h"
#include "gui/toolkit/Application.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/workspaces/AnswerViewer.h"
#include "gui/workspaces/TaskStrip.h"
#include "platform/office/Services.h"
#include "session/ExamData.h"
#include "session/Sections.h"
#include "support/TempDir.h"
#include "support/Xvfb.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/theUICommandDescription.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTest>

#include <signal.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

using TFloatWorkspace = TFormWorkspace<TTaskStrip, &TTaskStrip::ExitBitBtnClick>;

// The open workbook of a file, as the candidate's office holds it.
Reference<sheet::XSpreadsheetDocument> OpenWorkbook(const std::string& path) {
    for (auto& d : lo::Documents(lo::DocKind::Spreadsheet)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        if (lo::FromUrl(m->getURL()) == path)
            return Reference<sheet::XSpreadsheetDocument>(d, UNO_QUERY_THROW);
    }
    return {};
}

bool FrameVisible(const Reference<sheet::XSpreadsheetDocument>& doc) {
    Reference<frame::XModel> m(doc, UNO_QUERY_THROW);
    Reference<awt::XWindow2> w(m->getCurrentController()->getFrame()->getContainerWindow(), UNO_QUERY_THROW);
    return w->isVisible();
}

// Excel 97 workbooks, Word 97 documents and PowerPoint 97 presentations are compound documents.
bool IsCompoundDocument(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    return std::string(head, 4) == "\xD0\xCF\x11\xE0";
}

// What the final grading would read from the saved file: the spreadsheet grader in an office of its own.
std::vector<int> Verdicts(const std::string& path, TStrings lines) {
    GradeSection(section::Excel, lines, path, 1);
    std::vector<int> out;
    for (const auto& l : lines) out.push_back(ParseGradeInfo(l, '~').IsRight);
    return out;
}

// The screen under the strip shows the strip itself: nothing of the office lies above it.
bool StripOnTop(TTaskStrip& w) {
    const QImage mine = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect r = w.geometry();
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    return !mine.isNull() && mine == screen;
}

std::unique_ptr<test::TempDir> gDir;
std::unique_ptr<Settings> gDemo;

class FloatOffice : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gDir = std::make_unique<test::TempDir>();
        gDemo = std::make_unique<Settings>(test::BuildDemo(gDir->Path()));
    }
    static void TearDownTestSuite() {
        gDemo.reset();
        gDir.reset();
    }

    FloatOffice() {
        FDm = std::make_unique<TExamData>(*gDemo);
        test::StartDemoSession(*FDm);
        Main = new TMainWindow(*FDm);
        Strip = std::make_unique<TTaskStrip>(*FDm);
        Tasks = std::make_unique<TFloatWorkspace>(*Strip);
        Workspaces().FloatWindow = Tasks.get();
        FPrevious = ui::SetMessageBoxHook([this](const ui::TBoxRequest& r) {
            Boxes.push_back(r.Text);
            return ui::mrOk;
        });
    }
    ~FloatOffice() override {
        ui::SetMessageBoxHook(FPrevious);
        SetExamClockSource({});
        FDm->Timer1.stop();
        Workspaces() = TExamWorkspaces{};
        Strip.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete Main.data();
        lo::EndStartedOffice();
    }

    std::string Workbook() const { return (fs::path(FDm->KsPath) / "Excelst.xls").string(); }
    // Enters the operation tasks from the main window; action runs inside the strip's modal loop.
    void Enter(std::function<void(TTaskStrip&)> action) {
        Main->show();
        FDm->Timer1.stop();
        test::WhenModal<TTaskStrip>([action](TTaskStrip& w) {
            action(w);
            // A failed check inside must not leave the test waiting in the modal loop.
            if (::testing::Test::HasFatalFailure() && w.isVisible()) w.CloseModal(-1);
        });
        ASSERT_TRUE(Main->btnCZT->isEnabled());
        QTest::mouseClick(Main->btnCZT, Qt::LeftButton);
    }
    void OpenTab(TTaskStrip& w, int tab) {
        w.Tc1Tabs->setCurrentIndex(tab);
        QTest::mouseClick(w.OpenBitBtn, Qt::LeftButton);
    }

    std::unique_ptr<TExamData> FDm;
    QPointer<TMainWindow> Main;
    std::unique_ptr<TTaskStrip> Strip;
    std::unique_ptr<TFloatWorkspace> Tasks;
    std::vector<std::string> Boxes;
    ui::TBoxHook FPrevious;
};

TEST_F(FloatOffice, OpensTheWorkbookGradesTheEditOnTheSpotAndLeavesItSavedWithTheOfficeEnded) {
    const std::string path = Workbook();
    // The stored grade lines of the Excel task: D3, D4, D5, A1 bold, A1:D1 merged.
    FDm->FilterQuery.Close();
    FDm->FilterQuery.SetParam("v_stno", db::Value("F%"));
    FDm->FilterQuery.Open();
    const TStrings key = SplitLines(FDm->FilterQuery.FieldByName("st_da1").AsString());
    ASSERT_EQ(key.size(), 5u);
    ASSERT_EQ(Verdicts(path, key)[0], 0) << "the task starts undone";

    std::vector<std::string> graded;
    pid_t office = 0;
    bool visible = false, onTop = false;
    Enter([&](TTaskStrip& w) {
        OpenTab(w, 2);
        EXPECT_EQ(w.OpenBitBtn->text(), "打开Excel文档");
        auto doc = OpenWorkbook(path);
        ASSERT_TRUE(doc.is()) << "the workbook did not open";
        visible = FrameVisible(doc);
        office = lo::StartedPid();
        onTop = QTest::qWaitFor([&] { return StripOnTop(w); }, 10000);
        // The candidate's edit.
        SetFormula(doc, "D3", "=B3+C3");

        test::WhenModal<TAnswerViewer>([&](TAnswerViewer& v) {
            for (int r = 1; r < v.grdAnswer->rowCount(); ++r) graded.push_back(v.Cell(2, r).toStdString());
            graded.push_back(v.lblAnswer->text().toStdString());
            v.btnClose->click();
        });
        QTest::mouseClick(w.btnGrade, Qt::LeftButton);
        // Grading on the spot leaves the document open for more work.
        EXPECT_TRUE(OpenWorkbook(path).is());
        QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    EXPECT_TRUE(visible);
    EXPECT_TRUE(onTop) << "the strip is not above the office window";
    EXPECT_EQ(graded, (std::vector<std::string>{"正确", "错", "错", "错", "错", "1.0分"}));
    ASSERT_TRUE(Main);
    EXPECT_TRUE(Main->isVisible());
    EXPECT_FALSE(Strip->isVisible());
    // Nothing of the office that the client started is left.
    ASSERT_GT(office, 0);
    EXPECT_FALSE(lo::StartedHere());
    EXPECT_NE(kill(office, 0), 0);
    EXPECT_TRUE(IsCompoundDocument(path));
    EXPECT_EQ(Verdicts(path, key), (std::vector<int>{-1, 0, 0, 0, 0}));
}

TEST_F(FloatOffice, TwoWorkbooksOpenWhenLeavingAreBothSaved) {
    const std::string first = Workbook();
    const std::string second = (fs::path(FDm->KsPath) / "备份.xls").string();
    fs::copy_file(first, second);
    const TStrings d3{"10~D3~165~张三的总分~10~~0~"};
    Enter([&](TTaskStrip& w) {
        OpenTab(w, 2);
        // The candidate opens a second workbook of the folder as well.
        office::OpenTaskDocument(second);
        for (const auto& p : {first, second}) {
            auto doc = OpenWorkbook(p);
            ASSERT_TRUE(doc.is()) << p;
            SetValue(doc, "D3", 165);
        }
        QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(lo::StartedHere());
    for (const auto& p : {first, second}) {
        EXPECT_TRUE(IsCompoundDocument(p)) << p;
        EXPECT_EQ(Verdicts(p, d3), std::vector<int>{-1}) << p;
    }
}

// The clock's real timer in the strip's own modal loop.
TEST_F(FloatOffice, TheTimeOutLeavesThroughTheReturnSavesTheDocumentsAndHandsInOnce) {
    const std::string path = Workbook();
    Enter([&](TTaskStrip& w) {
        OpenTab(w, 2);
        auto doc = OpenWorkbook(path);
        ASSERT_TRUE(doc.is());
        SetValue(doc, "D3", 165);
        InstallExamClock(*FDm);
        FDm->kssj = 2;
        FDm->Timer1.setInterval(50);
        const auto start = std::chrono::steady_clock::now();
        SetExamClockSource([start] { return start + (std::chrono::steady_clock::now() - start) * 20; });
        // The hand-in's final grading runs too; its score report is not this test's business.
        FDm->dispScore = "服务器";
        StartExamClock(*FDm);
    });
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes.front());
    EXPECT_FALSE(FDm->Timer1.isActive());
    EXPECT_FALSE(Strip->isVisible());
    ASSERT_TRUE(Main);
    EXPECT_EQ(Main->Finished(), 1);
    EXPECT_EQ(Main->CloseCount(), 1);
    EXPECT_FALSE(lo::StartedHere());
    EXPECT_EQ(Verdicts(path, {"10~D3~165~张三的总分~10~~0~"}), std::vector<int>{-1});
}

// A stopped office: the request ends at its bound with the office killed, the exam clock counts on
// meanwhile, and the next request starts a fresh office.
TEST_F(FloatOffice, AStoppedOfficeEndsAtTheBoundWhileTheClockTicksAndTheNextOpenStartsAFreshOne) {
    const std::string path = Workbook();
    const office::TOfficeConfig before = office::Configuration();
    office::TOfficeConfig bounded = before;
    bounded.CallTimeoutMs = 2000;
    office::Configure(bounded);
    std::string error;
    std::int64_t counted = 0;
    double waited = 0;
    pid_t stopped = 0;
    bool reopened = false;
    Enter([&](TTaskStrip& w) {
        OpenTab(w, 2);
        ASSERT_TRUE(OpenWorkbook(path).is());
        stopped = lo::StartedPid();
        ASSERT_GT(stopped, 0);
        InstallExamClock(*FDm);
        FDm->kssj = 3600;
        FDm->Timer1.setInterval(50);
        const auto start = std::chrono::steady_clock::now();
        SetExamClockSource([start] { return start + (std::chrono::steady_clock::now() - start) * 20; });
        StartExamClock(*FDm);
        QTest::qWait(200);
        ASSERT_EQ(::kill(-stopped, SIGSTOP), 0);
        const std::int64_t left = FDm->kssj;
        const auto asked = std::chrono::steady_clock::now();
        try {
            office::HasOpenDocuments("XLMAIN");
        } catch (const std::exception& e) {
            error = e.what();
        }
        waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        counted = left - FDm->kssj;
        FDm->Timer1.stop();
        OpenTab(w, 2);
        reopened = OpenWorkbook(path).is();
        QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
    });
    office::Configure(before);
    EXPECT_NE(error.find("the office did not answer within 2 s and was ended"), std::string::npos) << error;
    EXPECT_GE(waited, 1.9);
    EXPECT_LT(waited, 60.0);
    // Twenty exam seconds a real one: the stall of about two seconds counted some forty.
    EXPECT_GE(counted, 20) << "the clock did not tick while the office was asked";
    EXPECT_NE(::kill(stopped, 0), 0) << "the stopped office is still there";
    EXPECT_TRUE(reopened) << "no fresh office opened the workbook";
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes.front());
}

TEST_F(FloatOffice, WithNoOfficeRunningLeavingOnlyShowsTheMainWindow) {
    Enter([&](TTaskStrip& w) { QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton); });
    EXPECT_TRUE(Boxes.empty());
    ASSERT_TRUE(Main);
    EXPECT_TRUE(Main->isVisible());
    EXPECT_FALSE(Strip->isVisible());
    EXPECT_EQ(lo::StartedPid(), 0);
}

// The frame hints of a window as the window manager reads them.
std::string MotifHints(QWidget& w) { return test::WindowProperty(w.winId(), "_MOTIF_WM_HINTS"); }
// Functions: move only; decorations: border and title; no minimise, maximise or close.
constexpr const char* kNoButtons = "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0\n";

// What the window manager allows a window, as it reports it (_NET_WM_ALLOWED_ACTIONS).
std::string AllowedActions(QWidget& w) { return test::WindowProperty(w.winId(), "_NET_WM_ALLOWED_ACTIONS"); }
bool Allows(const std::string& actions, const char* action) {
    return actions.find(std::string(action) + ",") != std::string::npos ||
           actions.find(std::string(action) + "\n") != std::string::npos;
}

// Under the window manager the login window, the resume dialog, the main window and the strip ask for a
// title and a border and nothing else, also after a message box took their stay-on-top state away and
// gave it back (Qt then writes its own hints again); a plain dialog beside them asks for every button.
// openbox takes the hints' maximise and resize away (its allowed actions lack them) but keeps close and
// minimise whatever a window asks (with its stock title layout the main window's frame shows the icon,
// minimise and close), so the session's configuration shows no button in any title bar: the frames read
// back hold the title alone.
TEST_F(FloatOffice, TheExamWindowsAskTheWindowManagerForNoFrameButtons) {
    QDialog plain;
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    EXPECT_NE(MotifHints(plain), kNoButtons);
    ASSERT_TRUE(Allows(AllowedActions(plain), "_NET_WM_ACTION_MOVE"))
        << "no window manager manages the display";
    EXPECT_TRUE(Allows(AllowedActions(plain), "_NET_WM_ACTION_RESIZE")) << AllowedActions(plain);
    EXPECT_EQ(test::FrameButtons(plain.winId()), 0) << "a button in a title bar of the session";
    struct TSeen {
        std::string Window, Hints, Actions;
        int Buttons = -1;
    };
    std::vector<TSeen> seen;
    auto look = [&](QWidget& w, const char* name) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w)) << name;
        // The window manager has framed the window once it reports what it allows.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Allows(AllowedActions(w), "_NET_WM_ACTION_MOVE"); }, 10000))
            << name;
        QTest::qWait(200);
        seen.push_back({name, MotifHints(w), AllowedActions(w), test::FrameButtons(w.winId())});
    };
    {
        TLoginWindow login(*FDm);
        login.show();
        look(login, "login");
    }
    {
        TResumeDialog resume(*FDm);
        resume.show();
        look(resume, "resume");
    }
    Main->show();
    look(*Main, "main");
    Enter([&](TTaskStrip& w) {
        look(w, "strip");
        { ui::TTopmostSuspension box; }
        look(w, "strip after a message box");
        QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
    });
    ASSERT_EQ(seen.size(), 5u);
    for (const TSeen& s : seen) {
        EXPECT_EQ(s.Hints, kNoButtons) << s.Window;
        for (const char* a :
             {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
            EXPECT_FALSE(Allows(s.Actions, a)) << s.Window << " " << s.Actions;
        EXPECT_TRUE(Allows(s.Actions, "_NET_WM_ACTION_MOVE")) << s.Window << " " << s.Actions;
        EXPECT_EQ(s.Buttons, 0) << s.Window << ": a button in its title bar";
    }
}

// A click of the mouse (XTest) on the main window's 操作题 reaches the window through the session's
// window manager, whose bindings take only the title bar: the strip comes up.
TEST_F(FloatOffice, AClickOnTheMainWindowReachesItThroughTheWindowManager) {
    Main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.data()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Allows(AllowedActions(*Main), "_NET_WM_ACTION_MOVE"); }, 10000));
    FDm->Timer1.stop();
    bool entered = false;
    test::WhenModal<TTaskStrip>([&](TTaskStrip& w) {
        entered = true;
        QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
    });
    const QPoint at = Main->btnCZT->mapTo(Main.data(), Main->btnCZT->rect().center());
    const std::string window = std::to_string(Main->winId());
    ASSERT_EQ(std::system(("xdotool windowactivate --sync " + window + " mousemove --window " + window + " " +
                           std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1")
                              .c_str()),
              0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return entered; }, 20000)) << "the click did not reach the main window";
}

Reference<frame::XFrame> FrameOf(lo::DocKind kind) {
    const auto docs = lo::Documents(kind);
    if (docs.empty()) return {};
    return Reference<frame::XModel>(docs[0], UNO_QUERY_THROW)->getCurrentController()->getFrame();
}

// The title of the office's File menu, as its user interface names it.
std::string FileMenuTitle() {
    auto commands = frame::theUICommandDescription::get(lo::RemoteContext());
    Reference<container::XNameAccess> writer(commands->getByName("com.sun.star.text.TextDocument"),
                                             UNO_QUERY_THROW);
    uno::Sequence<beans::PropertyValue> props;
    writer->getByName(".uno:PickList") >>= props;
    for (const auto& p : props)
        if (p.Name == "Label") return lo::ToUtf8(p.Value.get<OUString>());
    return {};
}

// Whether the window manager stacks window a above window b.
bool Above(unsigned long a, unsigned long b) {
    const auto order = test::StackingOrder();
    const auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
    return ia != order.end() && ib != order.end() && ia > ib;
}

// The exam office speaks Chinese; its Save As dialog comes above the strip, and once it is closed the
// strip is back on top of the office.
TEST_F(FloatOffice, TheOfficeSpeaksChineseAndItsSaveAsDialogIsAboveTheStripUntilItCloses) {
    std::string menu;
    bool dialogAbove = false, backOnTop = false;
    Enter([&](TTaskStrip& w) {
        try {
            OpenTab(w, 1);
            auto frame = FrameOf(lo::DocKind::Text);
            ASSERT_TRUE(frame.is()) << "the document did not open";
            menu = FileMenuTitle();
            const unsigned long strip = w.winId();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return test::StackingOrder().size() >= 2 && test::StackingOrder().back() == strip; },
                10000));
            const auto before = test::StackingOrder();
            // The office's own Save As runs modally in the office: its dispatch returns when it closes.
            auto helper = frame::DispatchHelper::create(lo::RemoteContext());
            Reference<frame::XDispatchProvider> provider(frame, UNO_QUERY_THROW);
            std::thread saveAs([helper, provider] {
                try {
                    helper->executeDispatch(provider, ".uno:SaveAs", "", 0, {});
                } catch (const uno::Exception&) {
                }
            });
            unsigned long dialog = 0;
            (void)QTest::qWaitFor(
                [&] {
                    for (unsigned long win : test::StackingOrder())
                        if (std::find(before.begin(), before.end(), win) == before.end()) dialog = win;
                    return dialog != 0 && Above(dialog, strip);
                },
                20000);
            dialogAbove = dialog != 0 && Above(dialog, strip);
            // The candidate cancels the dialog.
            std::system(
                ("xdotool windowactivate --sync " + std::to_string(dialog) + " key --clearmodifiers Escape")
                    .c_str());
            (void)QTest::qWaitFor(
                [&] {
                    const auto now = test::StackingOrder();
                    return std::find(now.begin(), now.end(), dialog) == now.end();
                },
                20000);
            saveAs.join();
            backOnTop = QTest::qWaitFor([&] { return test::StackingOrder().back() == strip; }, 10000);
            QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
        } catch (const uno::Exception& e) {
            ADD_FAILURE() << lo::ToUtf8(e.Message);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        if (w.isVisible()) w.CloseModal(-1);
    });
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    EXPECT_NE(menu.find("文件"), std::string::npos) << menu;
    EXPECT_TRUE(dialogAbove) << "the Save As dialog is not above the strip";
    EXPECT_TRUE(backOnTop) << "the strip is not back on top after the dialog closed";
}

// The exam office's window of a document, as the window manager manages it: the top-level window new
// since before whose title names the file.
unsigned long OfficeWindow(const std::vector<unsigned long>& before, const std::string& file) {
    for (unsigned long w : test::StackingOrder())
        if (std::find(before.begin(), before.end(), w) == before.end() &&
            test::WindowProperty(w, "_NET_WM_NAME").find(file) != std::string::npos)
            return w;
    return 0;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Modified(const Reference<lang::XComponent>& doc) {
    return Reference<util::XModifiable>(doc, UNO_QUERY_THROW)->isModified();
}

constexpr const char* kMark = "按键保存";

// The candidate's change of each task document: a word typed at its start, in a cell, a new slide with
// the word in the first slide's title.
void Mark(lo::DocKind kind, const Reference<lang::XComponent>& doc) {
    if (kind == lo::DocKind::Text) {
        auto text = Reference<com::sun::star::text::XTextDocument>(doc, UNO_QUERY_THROW)->getText();
        text->insertString(text->getStart(), lo::FromUtf8(kMark), false);
    } else if (kind == lo::DocKind::Spreadsheet) {
        SetText(Reference<sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW), "F9", kMark);
    } else {
        auto pages = Reference<drawing::XDrawPagesSupplier>(doc, UNO_QUERY_THROW)->getDrawPages();
        Reference<drawing::XShapes> slide(pages->getByIndex(0), UNO_QUERY_THROW);
        Reference<com::sun::star::text::XText>(slide->getByIndex(0), UNO_QUERY_THROW)
            ->setString(lo::FromUtf8(kMark));
        pages->insertNewByIndex(pages->getCount());
    }
}
// What the change touches, as the document holds it.
std::string Content(lo::DocKind kind, const Reference<lang::XComponent>& doc) {
    if (kind == lo::DocKind::Text)
        return lo::ToUtf8(Reference<com::sun::star::text::XTextDocument>(doc, UNO_QUERY_THROW)
                              ->getText()
                              ->getString())
            .substr(0, std::string(kMark).size());
    if (kind == lo::DocKind::Spreadsheet) {
        Reference<table::XCell> cell(Cells(Reference<sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW), "F9")
                                         ->getCellByPosition(0, 0));
        return lo::ToUtf8(Reference<com::sun::star::text::XText>(cell, UNO_QUERY_THROW)->getString());
    }
    auto pages = Reference<drawing::XDrawPagesSupplier>(doc, UNO_QUERY_THROW)->getDrawPages();
    Reference<drawing::XShapes> slide(pages->getByIndex(0), UNO_QUERY_THROW);
    return std::to_string(pages->getCount()) + " slides, " +
           lo::ToUtf8(
               Reference<com::sun::star::text::XText>(slide->getByIndex(0), UNO_QUERY_THROW)->getString());
}

// A copy of the saved file opened afresh, hidden, in the same office: what the change touches.
std::string ReopenedContent(lo::DocKind kind, const std::string& path, const std::string& copy) {
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    uno::Sequence<beans::PropertyValue> args(2);
    args.getArray()[0].Name = "Hidden";
    args.getArray()[0].Value <<= true;
    args.getArray()[1].Name = "ReadOnly";
    args.getArray()[1].Value <<= true;
    Reference<lang::XComponent> doc =
        lo::CurrentDesktop()->loadComponentFromURL(lo::ToUrl(copy), "_blank", 0, args);
    if (!doc.is()) return "not opened";
    const std::string content = Content(kind, doc);
    Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    return content;
}

// Ctrl+S, pressed on the keyboard (XTest) in the office's window of each task document as the strip
// opened it, saves the change in the document's own format at once: no dialog comes up (nothing new in
// the window manager's list, the strip never steps aside), the file changes, it is still a compound
// document, and opened afresh it holds the change.
TEST_F(FloatOffice, CtrlSOnEachTaskDocumentSavesItInItsOwnFormatWithNoDialog) {
    struct TCase {
        int Tab;
        lo::DocKind Kind;
        const char* File;
    };
    const std::vector<TCase> cases = {{1, lo::DocKind::Text, "wordst.doc"},
                                      {2, lo::DocKind::Spreadsheet, "Excelst.xls"},
                                      {3, lo::DocKind::Presentation, "powerpointst.ppt"}};
    Enter([&](TTaskStrip& w) {
        try {
            for (const TCase& c : cases) {
                SCOPED_TRACE(c.File);
                const std::string path = (fs::path(FDm->KsPath) / c.File).string();
                const std::string before = Bytes(path);
                ASSERT_FALSE(before.empty());
                const auto listed = test::StackingOrder();
                OpenTab(w, c.Tab);
                Reference<lang::XComponent> doc;
                for (auto& d : lo::Documents(c.Kind))
                    if (lo::FromUrl(Reference<frame::XModel>(d, UNO_QUERY_THROW)->getURL()) == path) doc = d;
                ASSERT_TRUE(doc.is()) << "the document did not open";
                unsigned long window = 0;
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return (window = OfficeWindow(listed, c.File)) != 0; }, 60000))
                    << "the document's window is not managed";
                const std::string untouched = Content(c.Kind, doc);
                Mark(c.Kind, doc);
                const std::string changed = Content(c.Kind, doc);
                ASSERT_NE(changed, untouched);
                ASSERT_TRUE(Modified(doc));
                const auto shown = test::StackingOrder();
                // The candidate clicks into the document and presses Ctrl+S.
                ASSERT_EQ(std::system(("xdotool windowactivate --sync " + std::to_string(window) +
                                       " && xdotool key --clearmodifiers ctrl+s")
                                          .c_str()),
                          0);
                std::vector<unsigned long> appeared;
                bool stepped = false;
                const bool saved = QTest::qWaitFor(
                    [&] {
                        for (unsigned long x : test::StackingOrder())
                            if (std::find(shown.begin(), shown.end(), x) == shown.end() &&
                                std::find(appeared.begin(), appeared.end(), x) == appeared.end())
                                appeared.push_back(x);
                        stepped = stepped || !w.isVisible() || !(w.windowFlags() & Qt::WindowStaysOnTopHint);
                        return !Modified(doc) && Bytes(path) != before;
                    },
                    60000);
                EXPECT_TRUE(saved) << "Ctrl+S did not save the document";
                EXPECT_TRUE(appeared.empty())
                    << "a window came up: " << test::WindowProperty(appeared.front(), "WM_NAME");
                EXPECT_FALSE(stepped) << "the strip stepped aside for an office dialog";
                EXPECT_TRUE(IsCompoundDocument(path)) << "not saved in its own format";
                EXPECT_TRUE(fs::exists(path));
                EXPECT_EQ(ReopenedContent(c.Kind, path, gDir->Path() + "/reopened-" + c.File), changed)
                    << "the saved file lacks the change";
                // Nothing else was written beside it (no copy in another format).
                for (const auto& e : fs::directory_iterator(FDm->KsPath))
                    EXPECT_EQ(e.path().extension() == ".odt" || e.path().extension() == ".ods" ||
                                  e.path().extension() == ".odp",
                              false)
                        << e.path();
            }
        } catch (const uno::Exception& e) {
            ADD_FAILURE() << lo::ToUtf8(e.Message);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        if (w.isVisible()) QTest::mouseClick(w.ExitBitBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
    if (!quarnel::test::StartXvfb() || !quarnel::test::StartOpenbox()) {
        std::cerr << "no X display with a window manager could be started for the office's windows\n";
        return 1;
    }
    int rc = 0;
    {
        quarnel::ui::TApplication app(argc, argv);
        quarnel::office::test::UseOffice(false);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
        quarnel::office::test::EndOffice();
    }
    quarnel::test::StopXvfb();
    return rc;
}
