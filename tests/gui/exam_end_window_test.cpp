/*
 * Checks that the end-of-exam window shows its text and refuses both a close request and Escape,
 * so that its button ends the modal loop.
 */
#include "GuiTest.h"
#include "gui/ExamEndWindow.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(EndOfExam, ShowsItsMessageAndClosesOnlyWithItsButton) {
    TExamEndWindow w;
    EXPECT_EQ(w.windowTitle(), "考试结束");
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w.Label1->text(), "");  // msg is empty when the window is created
    EXPECT_EQ(w.Button1->text(), "确定");
    w.Label1->setText(QStringLiteral("           考试成功结束，请离开考场！          "));
    // Registered before ShowModal blocks; the action runs inside that loop, and its final click
    // lets it return.
    test::WhenModal<TExamEndWindow>([](TExamEndWindow& shown) {
        EXPECT_FALSE(shown.close());
        QTest::keyClick(&shown, Qt::Key_Escape);
        EXPECT_TRUE(shown.isVisible());
        QTest::mouseClick(shown.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(w.ShowModal(), ui::mrOk);
}

}  // namespace
}  // namespace quarnel
