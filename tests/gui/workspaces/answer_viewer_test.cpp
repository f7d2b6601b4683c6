/*
 * Tests the answer viewer in its two modes: the standard answer of one question, and a graded list
 * with a mark per step and their sum. The grade lines come from FormatGradeInfo, so the viewer's
 * parsing is checked against the format the program writes. Windows are inspected through their
 * public controls, and the modal form is driven by a callback that has to be in place before the
 * call blocks.
 */
#include "FormsTest.h"
#include "common/GradeLines.h"
#include "gui/workspaces/AnswerViewer.h"

#include <QTest>

namespace quarnel {
namespace {

// Points are tenths of a mark, and isRight is -1 for a correct step. The separator must be the one
// later given to the viewer, or the line does not parse.
std::string Line(std::int32_t id, const std::string& text, std::int32_t points, std::int32_t isRight,
                 char sep = ',') {
    TGradeInfo g;
    g.ID = id;
    g.ObjStr = "obj";
    g.StandardValue = "std";
    g.EQText = text;
    g.Points = points;
    g.ExamineValue = "seen";
    g.IsRight = isRight;
    return FormatGradeInfo(g, sep);
}

// Counts viewers that still exist, hidden ones included. A viewer waiting for its deferred delete
// is counted too.
int ViewerWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TAnswerViewer*>(w)) ++n;
    return n;
}

class AnswerViewer : public test::FormsTest {
  protected:
    // The candidate and the number come first, as the database is made for them. The row goes in
    // last because it needs the open connection.
    AnswerViewer() {
        Inst().AddCandidate("0101A000001", "张三");
        Data().kszkh = "0101A000001";
        MakeCandidateDatabase();
        Data().ksconn.Execute(
            "insert into 考生试题 (st_no, st_da, st_da1) values ('X00007', '24', '注意：两项都对')");
    }
};

TEST_F(AnswerViewer, StandardAnswerModeShowsLettersAndTheNote) {
    node n;
    n.st_no = "X00007";
    // Digits are option positions, 1 for A up to 4 for D, so "24" is shown as BD.
    n.stda = "24";
    auto w = TAnswerViewer::ForNode(Data(), n);
    EXPECT_EQ(w->windowTitle(), "试题答案：");
    EXPECT_EQ(w->lblCaption->text(), "标准答案：");
    EXPECT_EQ(w->lblAnswer->text(), "BD");
    EXPECT_EQ(w->memoComment->toPlainText(), "注意：两项都对");
    EXPECT_FALSE(w->memoComment->isHidden());
    EXPECT_TRUE(w->grdAnswer->isHidden());

    node missing;
    missing.st_no = "A00099";  // no row: the note stays empty
    auto empty = TAnswerViewer::ForNode(Data(), missing);
    EXPECT_EQ(empty->lblAnswer->text(), "");
    EXPECT_EQ(empty->memoComment->toPlainText(), "");
}

TEST_F(AnswerViewer, GradeListModeShowsHeadingsVerdictsMarksAndTheirSum) {
    // 10 and 15 tenths give +1.0 and +1.5, which sum to 2.5. The 20 points of the last line add
    // nothing, because its 1 is not the -1 of a correct step.
    const TStrings lines = {Line(1, "设置字体", 10, -1), Line(2, "设置段落", 15, -1),
                            Line(3, "插入表格", 5, 0), Line(4, "页眉", 20, 1)};
    const TStrings before = lines;
    auto w = TAnswerViewer::ForGrades(lines, ',');
    EXPECT_EQ(lines, before);
    EXPECT_TRUE(w->memoComment->isHidden());
    // Four lines and the heading row. Cell takes the column first, while the table of expected
    // texts below is indexed by row first.
    ASSERT_EQ(w->grdAnswer->rowCount(), 5);
    ASSERT_EQ(w->grdAnswer->columnCount(), 4);
    const int widths[] = {35, 264, 84, 54};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(w->grdAnswer->columnWidth(c), widths[c]);
    const std::vector<std::vector<QString>> cells = {{"编号", "试题内容", "结果", "得分"},
                                                     {"1、", "设置字体", "正确", "+1.0分"},
                                                     {"2、", "设置段落", "正确", "+1.5分"},
                                                     {"3、", "插入表格", "错", ""},
                                                     {"4、", "页眉", "错", ""}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(w->Cell(c, r), cells[r][c]) << r << "," << c;
    EXPECT_EQ(w->lblCaption->text(), "本题得分：");
    EXPECT_EQ(w->lblAnswer->text(), "2.5分");
}

TEST_F(AnswerViewer, AnEmptyOrAllWrongListSumsToNothing) {
    auto empty = TAnswerViewer::ForGrades({}, ',');
    // The heading row stays even with no lines, and the sum is still written with its decimal.
    EXPECT_EQ(empty->grdAnswer->rowCount(), 1);
    EXPECT_EQ(empty->Cell(3, 0), "得分");
    EXPECT_EQ(empty->lblAnswer->text(), "0.0分");
    auto wrong = TAnswerViewer::ForGrades({Line(1, "甲", 30, 0, '~'), Line(2, "乙", 30, 1, '~')}, '~');
    EXPECT_EQ(wrong->lblAnswer->text(), "0.0分");
    EXPECT_EQ(wrong->Cell(3, 1), "");
}

TEST_F(AnswerViewer, AnUnparsableLineRaisesBeforeAnyWindowExists) {
    // In the second case the first line is good, so one bad line later in the list must be enough
    // to stop the window. In the third the lines are sound but are split at the wrong character.
    const struct {
        TStrings lines;
        char sep;
    } cases[] = {{{"not a grade line"}, ','},
                 {{Line(1, "甲", 10, -1), "E1,,,"}, ','},
                 {{Line(1, "甲", 10, -1, ',')}, '~'}};  // an Excel list needs "~"
    for (const auto& c : cases) {
        // ShowForm blocks while its window is open, so the exception has to come before the modal
        // loop starts.
        EXPECT_THROW(TAnswerViewer::ShowForm(c.lines, c.sep), ParseError);
        EXPECT_EQ(ViewerWindows(), 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(MarkFormat, HasExactlyOneDecimal) {
    EXPECT_EQ(FormatMark(1.5), "1.5");
    EXPECT_EQ(FormatMark(2.0), "2.0");
    EXPECT_EQ(FormatMark(0.0), "0.0");
    EXPECT_EQ(FormatMark(12.3), "12.3");
}

TEST_F(AnswerViewer, ShowFormIsModalStaysOnTopAndClosesOnlyThroughItsButton) {
    bool topmost = false, refused = false;
    // Registered before ShowForm, which does not return until the button click at the end of this
    // callback closes the window.
    test::WhenModal<TAnswerViewer>([&](TAnswerViewer& w) {
        topmost = w.windowFlags() & Qt::WindowStaysOnTopHint;
        w.close();
        QTest::keyClick(&w, Qt::Key_Escape);
        refused = w.isVisible();
        EXPECT_EQ(w.btnClose->text(), "关闭");
        QTest::mouseClick(w.btnClose, Qt::LeftButton);
    });
    TAnswerViewer::ShowForm({Line(1, "甲", 10, -1)}, ',');
    EXPECT_TRUE(topmost);
    EXPECT_TRUE(refused);
    // The viewer is freed by a deferred delete. No event loop runs here, so the pending deletes
    // are sent by hand before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ViewerWindows(), 0);  // freed after use
}

// How many pixels of a cell are mostly green or mostly red.
std::pair<int, int> GreenAndRed(const QImage& img, const QRect& cell) {
    int green = 0, red = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Both tests need the other channels to be low, so white or grey pixels count as
            // neither colour. A pixel of 200, 30, 30 counts as red.
            if (c.green() > 110 && c.red() < 90 && c.blue() < 110) ++green;
            if (c.red() > 170 && c.green() < 90 && c.blue() < 90) ++red;
        }
    return {green, red};
}

TEST_F(AnswerViewer, CellsShowATickOrACrossAndCentredHeadings) {
    auto w = TAnswerViewer::ForGrades({Line(1, "对的", 10, -1), Line(2, "错的", 10, 0)}, ',');
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // visualRect gives viewport coordinates, so the viewport is grabbed and not the whole grid
    // with its frame.
    const QImage img = w->grdAnswer->viewport()->grab().toImage();
    auto cellRect = [&](int r, int c) {
        return w->grdAnswer->visualRect(w->grdAnswer->model()->index(r, c));
    };
    const auto [g1, r1] = GreenAndRed(img, cellRect(1, 2));
    const auto [g2, r2] = GreenAndRed(img, cellRect(2, 2));
    EXPECT_GT(g1, 10);
    EXPECT_EQ(r1, 0);
    EXPECT_GT(r2, 10);
    EXPECT_EQ(g2, 0);

    // The heading's ink sits in the middle of its cell.
    const QRect head = cellRect(0, 1).adjusted(2, 2, -2, -2);
    // The bounds start crossed over, so a heading without dark pixels leaves left above right and
    // fails the check below.
    int left = head.right(), right = head.left();
    for (int y = head.top(); y <= head.bottom(); ++y)
        for (int x = head.left(); x <= head.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100) left = std::min(left, x), right = std::max(right, x);
    ASSERT_LT(left, right);
    EXPECT_NEAR((left + right) / 2.0, head.center().x(), 3.0);
}

}  // namespace
}  // namespace quarnel
