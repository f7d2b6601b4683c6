// The score report on a candidate's stored record in a real bank, offscreen, with the answer viewer
// behind its detail buttons in a running modal loop.
#include "FormsTest.h"
#include "common/Lines.h"
#include "gui/workspaces/AnswerViewer.h"
#include "gui/workspaces/ScoreReport.h"
#include "session/RecordWrites.h"

#include <QTest>
#include <QToolButton>

namespace quarnel {
namespace {

constexpr const char* kZkh = "0101S000001";

std::string Objective(int n, int right, char prefix) {
    TStrings lines;
    for (int i = 0; i < n; ++i)
        lines.push_back(std::string(1, prefix) + std::to_string(i) + ",0,,0,1," + (i < right ? "-1," : "1,"));
    return JoinLines(lines);
}

class ScoreReport : public test::FormsTest {
  protected:
    ScoreReport() {
        Inst().AddCandidate(kZkh, "赵六");
        Data().kszkh = kZkh;
        Data().sysconn.Connect();
    }
    void Stored(int kind, const std::string& text) { WriteSectionScore(Data(), kind, text); }
    // The mark glyphs of a box, in their order.
    static std::vector<QToolButton*> Glyphs(QGroupBox* box) {
        std::vector<QToolButton*> out;
        for (int i = 1;; ++i) {
            auto* b = box->findChild<QToolButton*>(QStringLiteral("glyph%1").arg(i));
            if (!b) return out;
            out.push_back(b);
        }
    }
};

// The report's worked example: 20 of 25, 3 of 5, typing 8, Windows 2.5 of 4.5 with a line of another
// question kind counted but left out of the detail; 20 + 6 + 8 + 2.5 = 36.5.
TEST_F(ScoreReport, ShowsEverySectionTheMarksAndTheTotalFromTheStoredLines) {
    Stored(0, Objective(25, 20, 'A'));
    Stored(1, Objective(5, 3, 'X'));
    Stored(2, "C00001,1,type,8,,-1,\r\n");
    Stored(3,
           "D00001,1,新建文件夹,10,-1,-1,\r\nD00001,2,删除文件,15,1,-1,\r\nD00001,3,内容,20,x,1,\r\n"
           "Z00001,9,别处,0,,-1,\r\n");
    Stored(4, "");
    Stored(5, "");
    Stored(6, "");
    TScoreReport f(Data());
    f.show();
    EXPECT_EQ(f.windowTitle(), "成绩");
    EXPECT_EQ(f.gbSingle->title(), " 单项选择题得分：20分 ");
    EXPECT_EQ(f.gbMulti->title(), " 多项选择题得分：6分 ");
    EXPECT_EQ(f.lblType->text(), "8分");
    EXPECT_EQ(f.lblWin->text(), "2.5分");
    EXPECT_EQ(f.lblWord->text(), "0.0分");
    EXPECT_EQ(f.lblExcel->text(), "0.0分");
    EXPECT_EQ(f.lblPpt->text(), "0.0分");
    EXPECT_EQ(f.lblTotal->text(), "总得分：36.5分");
    EXPECT_EQ(f.btnExit->text(), "考试结束");

    // Ten to a row, 65 pixels apart; each further ten 32 pixels lower.
    const auto single = Glyphs(f.gbSingle);
    ASSERT_EQ(single.size(), 25u);
    const QPoint expected[] = {{45, 28}, {630, 28}, {45, 60}, {305, 92}};
    const int index[] = {0, 9, 10, 24};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(single[static_cast<std::size_t>(index[k])]->pos(), expected[k]) << index[k];
    EXPECT_EQ(f.gbSingle->findChild<QLabel*>("mark25")->text(), "25.");
    EXPECT_EQ(f.gbSingle->findChild<QLabel*>("mark25")->pos(), QPoint(280, 92));
    int ticks = 0;
    for (QToolButton* b : single) ticks += b->property("right").toBool();
    EXPECT_EQ(ticks, 20);
    EXPECT_FALSE(single[20]->property("right").toBool());
    EXPECT_EQ(single[0]->focusPolicy(), Qt::NoFocus);

    // The detail: the section's own lines as grade lines, in the viewer.
    std::string seen;
    test::WhenModal<TAnswerViewer>([&](TAnswerViewer& v) {
        seen = std::to_string(v.grdAnswer->rowCount()) + "|" + v.Cell(1, 1).toStdString() + "|" +
               v.Cell(3, 1).toStdString() + "|" + v.Cell(3, 2).toStdString() + "|" +
               v.Cell(2, 3).toStdString() + "|" + v.lblAnswer->text().toStdString();
        v.btnClose->click();
    });
    QTest::mouseClick(f.btnWin, Qt::LeftButton);
    EXPECT_EQ(seen, "4|新建文件夹|+1.0分|+1.5分|错|2.5分");
    EXPECT_EQ(TScoreReport::SectionDetailLines(3, SplitLines("D1,1,a,10,v,-1,\r\nZ1,9,b,0,,-1,\r\n")),
              TStrings{"1,,,a,10,v,-1,"});
    EXPECT_EQ(TScoreReport::SectionDetailLines(5, {"F1~104~合并~10~True~-1~"}),
              TStrings{"104~~~合并~10~True~-1~"});

    // An empty section: an empty list in the viewer.
    test::WhenModal<TAnswerViewer>([&](TAnswerViewer& v) {
        seen = std::to_string(v.grdAnswer->rowCount()) + "|" + v.lblAnswer->text().toStdString();
        v.btnClose->click();
    });
    QTest::mouseClick(f.btnPpt, Qt::LeftButton);
    EXPECT_EQ(seen, "1|0.0分");

    // Only its own button closes it.
    EXPECT_FALSE(f.close());
    QTest::mouseClick(f.btnExit, Qt::LeftButton);
    EXPECT_EQ(f.ModalResult(), -1);
}

TEST_F(ScoreReport, TypingAndOperationPointsCountOnlyRightLines) {
    struct Case {
        const char* lines;
        char sep;
        const char* typing;
        const char* section;
    } cases[] = {
        {"C1,1,type,8,,-1,", ',', "8分", "0.8分"},
        {"C1,1,type,8,,1,", ',', "0分", "0.0分"},
        {"C1,1,type,8,,0,", ',', "0分", "0.0分"},
        {"F1~1~a~15~~-1~\r\nF1~2~b~25~~-1~", '~', "40分", "4.0分"},
        {"", ',', "0分", "0.0分"},
    };
    TScoreReport f(Data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        f.ShowTypingScore(f.lblType, SplitLines(c.lines), c.sep);
        f.ShowSectionScore(f.lblWin, SplitLines(c.lines), c.sep);
        EXPECT_EQ(f.lblType->text().toStdString(), c.typing);
        EXPECT_EQ(f.lblWin->text().toStdString(), c.section);
    }
    // A line that does not parse ends the filling with its error.
    EXPECT_THROW(f.ShowSectionScore(f.lblWin, {"F1~1~a~15~~-1~"}, ','), std::exception);
}

TEST_F(ScoreReport, FortySingleAndTenMultipleChoiceMarksFitTheirBoxes) {
    TScoreReport f(Data());
    f.ShowObjectiveMarks(0, f.gbSingle, SplitLines(Objective(40, 40, 'A')));
    f.ShowObjectiveMarks(1, f.gbMulti, SplitLines(Objective(10, 0, 'X')));
    EXPECT_EQ(f.gbSingle->title(), " 单项选择题得分：40分 ");
    EXPECT_EQ(f.gbMulti->title(), " 多项选择题得分：0分 ");
    for (QToolButton* b : Glyphs(f.gbSingle))
        EXPECT_LE(b->geometry().bottom(), f.gbSingle->height()) << b->y();
    for (QToolButton* b : Glyphs(f.gbMulti)) EXPECT_LE(b->geometry().bottom(), f.gbMulti->height()) << b->y();
}

}  // namespace
}  // namespace quarnel
