/*
 * Drives the real grading progress window through TProcessManager, which opens it, passes it texts
 * and steps by handle, and closes it. Because the manager returns only a number, the fixture finds
 * the window among the application's top-level widgets. It keeps the handle so that a process left
 * open by a test is ended before the view factory is cleared. The tests cover layout, the limits
 * on the position and the processing of pending messages, which a queued probe makes visible.
 */
#include "common/Progress.h"
#include "gui/ProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quarnel {
namespace {

// The cast is unchecked and relies on the object name belonging to this window class alone. Hidden
// windows are skipped, so null means that no progress window is on screen.
TProgressWindow* ShownWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmInProcess" && w->isVisible()) return static_cast<TProgressWindow*>(w);
    return nullptr;
}

template <class T>
T* Control(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class ProgressWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallProgressWindow();
        // Installing only prepares the window; it appears with BeginProcess. This also catches a
        // window left open by an earlier test.
        ASSERT_EQ(ShownWindow(), nullptr);
    }
    void TearDown() override {
        // Valid handles are positive. A test that ends its process itself sets FHandle back to 0,
        // so it is not ended a second time here.
        if (FHandle > 0) TProcessManager::EndProcess(FHandle);
        TProcessManager::SetViewFactory(nullptr);
    }
    TProgressWindow* Begin(const std::string& info, std::int32_t min, std::int32_t max, std::int32_t pos) {
        FHandle = TProcessManager::BeginProcess(info, min, max, pos);
        EXPECT_GT(FHandle, 0);
        return ShownWindow();
    }
    // A message posted now runs only when somebody processes pending messages.
    void PostProbe() {
        FProbe = false;
        // The connection must be queued: on the same thread an automatic one would call the lambda
        // at once and prove nothing.
        QMetaObject::invokeMethod(
            qApp, [this] { FProbe = true; }, Qt::QueuedConnection);
    }
    std::int32_t FHandle = 0;
    bool FProbe = false;
};

TEST_F(ProgressWindowTest, ShowsTheBorderlessWarningBoxCentred) {
    TProgressWindow* w = Begin("", 0, 100, -1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->size(), QSize(516, 158));
    EXPECT_EQ(w->geometry().center(), w->screen()->geometry().center());
    EXPECT_EQ(Control<QLabel>(w, "Label1")->text().toStdString(), "系统正在评分，请不要进行其它操作！！！");
    EXPECT_EQ(Control<QLabel>(w, "Label1")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Control<QLabel>(w, "lbInfo")->text().toStdString(), "");
    EXPECT_EQ(Control<QLabel>(w, "lbInfo")->geometry(), QRect(56, 87, 345, 22));
    EXPECT_EQ(Control<QProgressBar>(w, "pb")->geometry(), QRect(8, 112, 489, 24));
    EXPECT_FALSE(Control<QProgressBar>(w, "pb")->isTextVisible());

    auto* cancel = Control<QPushButton>(w, "btnCancel");
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(cancel->text().toStdString(), "取消(&C)");
    EXPECT_FALSE(w->Canceled());
    cancel->click();
    EXPECT_TRUE(w->Canceled());  // nothing reads it: grading runs to its end

    TProcessManager::EndProcess(FHandle);
    FHandle = 0;
    EXPECT_EQ(ShownWindow(), nullptr);
}

TEST_F(ProgressWindowTest, TheBarStaysWithinItsRange) {
    TProgressWindow* w = Begin("", 0, 100, -1);
    ASSERT_NE(w, nullptr);
    auto* bar = Control<QProgressBar>(w, "pb");
    EXPECT_EQ(bar->value(), 0);  // -1 with Min 0: an empty bar

    struct Step {
        std::int32_t step;
        int expected;
    } steps[] = {{30, 30}, {0, 30}, {60, 90}, {25, 100}, {40, 100}, {-130, 0}, {-5, 0}, {7, 7}};
    for (const auto& s : steps) {
        TProcessManager::OnProcess(FHandle, "", s.step);
        EXPECT_EQ(bar->value(), s.expected) << "step " << s.step;
    }
    w->SetPosition(500);
    EXPECT_EQ(w->Position(), 100);
    w->SetPosition(-500);
    EXPECT_EQ(w->Position(), 0);
}

TEST_F(ProgressWindowTest, MaxBelowMinIsRaisedToMin) {
    // The range is corrected before the position is limited: a maximum of 10 rises to 50, and the
    // start at 70 then falls to 50.
    TProgressWindow* w = Begin("x", 50, 10, 70);
    ASSERT_NE(w, nullptr);
    auto* bar = Control<QProgressBar>(w, "pb");
    EXPECT_EQ(bar->minimum(), 50);
    EXPECT_EQ(bar->maximum(), 50);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(w->Info(), "x");
}

TEST_F(ProgressWindowTest, ReportsChangeTheLineAndProcessPendingMessages) {
    TProgressWindow* w = Begin("", 0, 100, 0);
    ASSERT_NE(w, nullptr);
    auto* info = Control<QLabel>(w, "lbInfo");

    PostProbe();
    TProcessManager::OnProcess(FHandle, "正在对　Windows操作题　评分！", 1);
    EXPECT_TRUE(FProbe);
    EXPECT_EQ(info->text().toStdString(), "正在对　Windows操作题　评分！");

    PostProbe();
    TProcessManager::OnProcess(FHandle, "", 0);  // an empty line keeps the last one
    EXPECT_TRUE(FProbe);
    EXPECT_EQ(info->text().toStdString(), "正在对　Windows操作题　评分！");
    EXPECT_EQ(w->Position(), 1);

    PostProbe();
    // The setters process messages on their own as well, without going through OnProcess.
    w->SetInfo("a");
    EXPECT_TRUE(FProbe);
    PostProbe();
    w->SetPosition(3);
    EXPECT_TRUE(FProbe);
}

TEST_F(ProgressWindowTest, HandleZeroChangesNothingAndProcessesNoMessages) {
    TProgressWindow* w = Begin("kept", 0, 100, 10);
    ASSERT_NE(w, nullptr);
    PostProbe();
    // Text and step would both be visible changes, so the unchanged values below show that the
    // whole report was dropped.
    for (std::int32_t handle : {0, -1}) TProcessManager::OnProcess(handle, "changed", 20);
    EXPECT_FALSE(FProbe);
    EXPECT_EQ(w->Info(), "kept");
    EXPECT_EQ(w->Position(), 10);
    EXPECT_TRUE(QTest::qWaitFor([this] { return FProbe; }, 5000));  // the probe was only waiting
}

}  // namespace
}  // namespace quarnel
