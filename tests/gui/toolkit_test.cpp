/*
 * Exercises the GUI toolkit on live Qt widgets and on the process itself. Message boxes are
 * answered by TBoxScript, which records each request and lets a test look at the windows while the
 * box counts as open. The dialog tests close windows in different ways and check which of them get
 * through. The process test changes limits that stay in force for the rest of the run.
 */
#include "GuiTest.h"

#include "gui/toolkit/Application.h"
#include "gui/toolkit/Fonts.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Windows.h"

#include <QFontDatabase>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <stdexcept>

namespace quarnel {
namespace {

TEST(MessageBoxes, GoThroughTheHookWithTextCaptionAndButtonsAndSuspendStayOnTop) {
    QWidget topmost(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    topmost.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&topmost));
    QWidget plain;
    plain.show();

    test::TBoxScript boxes;
    bool suspendedWhileOpen = false, plainUntouched = false;
    // Runs in place of the box, so the flags are sampled in the middle of the call. They are read
    // from the QWindow, because changing the flags on a QWidget would hide it.
    boxes.OnBox = [&](const ui::TBoxRequest&) {
        suspendedWhileOpen = !(topmost.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        plainUntouched = !(plain.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        return ui::mrNo;
    };
    EXPECT_EQ(ui::MessageBox("第一行\r\r第二行\r", "请确认:", ui::TButtons::YesNo, ui::TBoxKind::Question),
              ui::mrNo);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "第一行\r\r第二行\r");
    EXPECT_EQ(boxes.Seen()[0].Caption, "请确认:");
    EXPECT_EQ(boxes.Seen()[0].Buttons, ui::TButtons::YesNo);
    EXPECT_TRUE(suspendedWhileOpen);
    EXPECT_TRUE(plainUntouched);
    // Restored afterwards, and the window was neither hidden nor re-created.
    EXPECT_TRUE(topmost.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(topmost.isVisible());
}

TEST(MessageBoxes, TheStandardErrorBoxReportsAnUncaughtErrorUnderTheApplicationTitle) {
    test::TBoxScript boxes;
    int after = 0;
    // Guard turns the exception into an error box and returns normally, so the second call still
    // runs and after becomes 1.
    ui::Guard([] { throw std::runtime_error("磁盘已满"); });
    ui::Guard([&] { ++after; });
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "磁盘已满");
    EXPECT_EQ(boxes.Seen()[0].Caption, "QUARNEL无纸化考试系统");
    EXPECT_EQ(boxes.Seen()[0].Kind, ui::TBoxKind::Error);
    EXPECT_EQ(after, 1);
}

// An object whose event handler fails, as a window handler would without a guard of its own.
class TFailing : public QObject {
  public:
    // Fails for QEvent::User alone. Other events keep their normal handling, so the object can be
    // set up and destroyed as usual.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("处理失败");
        return QObject::event(e);
    }
};

TEST(MessageBoxes, AnErrorEscapingAnEventHandlerGoesToTheErrorBox) {
    test::TBoxScript boxes;
    TFailing target;
    // postEvent takes ownership of the event. sendPostedEvents delivers it synchronously, so the
    // box is already recorded when the next line looks.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&target, QEvent::User);
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"处理失败"});
}

TEST(FixedDialogs, RefuseEveryCloseButTheMarkedOneAndIgnoreEscape) {
    ui::TFixedDialog d;
    EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // A plain close is refused because no CloseModal has marked the dialog yet. Escape, which ends
    // an ordinary QDialog, is refused as well.
    EXPECT_FALSE(d.close());
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    d.CloseModal(3);  // its own button
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 3);

    ui::TFixedDialog marked;
    marked.show();
    // The mark outlives the following show(), so the dialog is visible again and yet an ordinary
    // close now succeeds.
    marked.CloseModal(-1);
    marked.show();
    EXPECT_TRUE(marked.close());  // the mark -1 lets any close through
}

TEST(FixedDialogs, TimersKeepTickingInTheModalLoopAndItsOwnButtonEndsIt) {
    ui::TFixedDialog d;
    int ticks = 0;
    QTimer clock;
    clock.setInterval(1);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        // The third tick closes the dialog from inside its own loop. The count is still 3
        // afterwards, so ShowModal returned without running another tick.
        if (++ticks == 3) d.CloseModal(-2);
    });
    clock.start();
    EXPECT_EQ(d.ShowModal(), -2);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(d.ModalResult(), -2);
}

TEST(ExamWindows, AMinimisedWindowComesStraightBack) {
    ui::TFixedDialog dialog;
    QWidget plain;
    ui::KeepOnScreen(&plain);
    for (QWidget* w : {static_cast<QWidget*>(&dialog), &plain}) {
        w->show();
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        // The window state changes back through the event loop, so the test waits for it instead
        // of checking at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(w->windowState() & Qt::WindowMinimized); }));
        EXPECT_TRUE(w->isVisible());
    }
}

TEST(Process, ItsMemoryCannotBeDumped) {
    // This acts on the whole test process. With the hard core limit at 0, an unprivileged process
    // cannot raise it again.
    ASSERT_TRUE(ui::ProtectProcessMemory());
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit core{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
    EXPECT_EQ(core.rlim_cur, 0u);
    EXPECT_EQ(core.rlim_max, 0u);
}

TEST(Fonts, DesignNamesMapToInstalledFamiliesWithChineseCoverage) {
    for (const char* name : {"宋体", "MS Sans Serif", "Tahoma"}) {
        SCOPED_TRACE(name);
        // The first family is the one that counts: it must be installed and must itself cover
        // simplified Chinese, not leave that to a later entry.
        const QStringList families = ui::FontFamilies(name);
        ASSERT_FALSE(families.isEmpty());
        EXPECT_TRUE(QFontDatabase::families().contains(families.front()));
        EXPECT_TRUE(
            QFontDatabase::writingSystems(families.front()).contains(QFontDatabase::SimplifiedChinese));
        const QFont f = ui::Font(name, 13);
        EXPECT_EQ(f.pixelSize(), 13);
        EXPECT_TRUE(QFontMetrics(f).inFont(QChar(0x8003)));  // 考
    }
    EXPECT_TRUE(ui::FontFamilies("宋体").front().contains("Serif"));
}

}  // namespace
}  // namespace quarnel
