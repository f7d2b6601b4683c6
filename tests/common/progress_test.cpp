/*
 * Checks that a progress bar's position is clamped to its range, and that reports on handles of
 * zero or below create no view.
 */
#include "common/Progress.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(ProgressManager, KeepsTheBarWithinItsRange) {
    const auto h = TProcessManager::BeginProcess("", 0, 100, -1);
    ASSERT_GT(h, 0);
    TProgressView* v = TProcessManager::View(h);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Position(), 0);  // -1 with Min 0 shows an empty bar
    TProcessManager::OnProcess(h, "a", 60);
    // Steps add up: 60 + 60 = 120 is cut to 100, and the later -300 stops at 0.
    TProcessManager::OnProcess(h, "", 60);
    EXPECT_EQ(v->Position(), 100);  // steps beyond Max leave it full
    TProcessManager::OnProcess(h, "", -300);
    EXPECT_EQ(v->Position(), 0);
    TProcessManager::EndProcess(h);
    EXPECT_EQ(TProcessManager::View(h), nullptr);

    // Min 50 lies above Max 10, so the range collapses to 50..50 and the start value 70 becomes
    // 50.
    const auto h2 = TProcessManager::BeginProcess("x", 50, 10, 70);
    EXPECT_NE(h2, h);
    EXPECT_EQ(TProcessManager::View(h2)->Max(), 50);  // Max raised to Min
    EXPECT_EQ(TProcessManager::View(h2)->Position(), 50);
    TProcessManager::EndProcess(h2);
}

TEST(ProgressManager, HandleZeroIgnoresReports) {
    int made = 0;
    // The factory is shared state, so the previous one is kept and put back for later tests.
    auto old = TProcessManager::SetViewFactory([&]() -> std::unique_ptr<TProgressView> {
        ++made;
        return nullptr;
    });
    TProcessManager::OnProcess(0, "x", 5);
    TProcessManager::OnProcess(-3, "x", 5);
    EXPECT_EQ(made, 0);
    TProcessManager::SetViewFactory(std::move(old));
}

}  // namespace
}  // namespace quarnel
