// Window titles as the X server holds them for a window manager: the caption alone, with nothing of
// the application appended.
#include "gui/toolkit/Application.h"
#include "gui/toolkit/Windows.h"
#include "support/Xvfb.h"

#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace quarnel {
namespace {

// The window's _NET_WM_NAME as xprop prints it: NAME(UTF8_STRING) = "text".
std::string NetWmName(WId id) {
    const std::string cmd = "xprop -id " + std::to_string(id) + " _NET_WM_NAME 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return "xprop did not start";
    std::string out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p.get())) out += buf.data();
    const auto open = out.find('"');
    const auto close = out.rfind('"');
    if (open == std::string::npos || close == open) return "no name: " + out;
    return out.substr(open + 1, close - open - 1);
}

TEST(WindowTitles, AreTheCaptionsAloneOnTheDisplay) {
    // As the client's entry sets the program up.
    ui::SetApplicationTitle("QUARNEL无纸化考试系统");
    ui::TFixedDialog dialog;
    dialog.setWindowTitle(QStringLiteral("请选择考试方式："));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(NetWmName(dialog.winId()), "请选择考试方式：");
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!quarnel::test::StartXvfb()) {
        std::fprintf(stderr, "no X display could be started\n");
        return 1;
    }
    int rc = 0;
    {
        quarnel::ui::TApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    quarnel::test::StopXvfb();
    return rc;
}
