/*
 * Drives a real typing window over a candidate database and checks what it shows, what it stores
 * and how it is left. The fixture copies the database out of the bank, keys it, and lets each test
 * add its typing question before Open() builds the window. Typing reaches the window through key
 * clicks or input method events, and time passes mostly through direct calls to Timer1Timer.
 * Results are read back from two places: the question's row holds the remaining seconds in st_da
 * and the typed text in st_hj, and the candidate's row in the bank holds the encoded score.
 */
#include "GuiTest.h"
#include "common/CandidateKey.h"
#include "common/GradeLines.h"
#include "gui/workspaces/TypingWindow.h"
#include "session/ExamData.h"
#include "support/Installation.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace quarnel {
namespace {

const char* const kZkh = "T0000000007";

// A candidate with a paper holding one typing question, in a real encrypted candidate database.
class TypingForm : public ::testing::Test {
  protected:
    // The order is fixed: the number gives the work folder, the folder must exist before the
    // database is saved into it, and the file is keyed before ksconn is set up and connected. A
    // failed ASSERT_TRUE ends the set-up at once, and gtest then skips the test body.
    void SetUp() override {
        inst.AddCandidate(kZkh, "王五", 5400);
        m = std::make_unique<TExamData>(inst.Config());
        m->kszkh = kZkh;
        m->KsPath = m->WorkFolderOf(kZkh);
        std::filesystem::create_directories(m->KsPath);
        m->sysconn.Connect();
        m->TbMainFile.Open();
        ASSERT_TRUE(m->TbMainFile.Locate("Guid", "1"));
        m->TbMainFile.FieldByName("Filestream").SaveToFile(m->KsPath + "/考生题库.dat");
        KeyCandidateDatabase(m->Config(), m->KsPath);
        m->SetKsConnection();
        m->ksconn.Connect();
        m->TbKsStk.Open();
        // A question of another kind first, so the typing row is found by its pattern, not its place.
        m->TbKsStk.AppendRecord(
            {db::Value("A0001"), db::Value("单选题"), {}, {}, {}, {}, {}, db::Value("1")});
    }
    // The window is destroyed before the count is read, so a box opened while it goes away would
    // be counted too.
    void TearDown() override {
        form.reset();
        EXPECT_EQ(boxes.Unexpected(), 0) << "a message box nobody expected";
    }

    // Values go in by position: the eighth is st_da, the remaining seconds, and the tenth is
    // st_hj, the text typed so far. An empty argument is stored as null, which the window takes as
    // a first visit.
    void AddTyping(const std::string& stLr, const std::string& stDa = "", const std::string& stHj = "") {
        m->TbKsStk.AppendRecord({db::Value("C0001"),
                                 db::Value(stLr),
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 stDa.empty() ? db::Value() : db::Value(stDa),
                                 {},
                                 stHj.empty() ? db::Value() : db::Value(stHj)});
    }
    // Reads the row with a new query, so a test sees what was stored and not what the window still
    // holds. The column name is joined into the SQL because a parameter can stand for a value but
    // not for a name.
    std::string Column(const std::string& column) {
        db::Query q(m->ksconn, "select " + column + " from 考生试题 where st_no = :v");
        q.SetParam("v", db::Value("C0001"));
        q.Open();
        return q.FieldByName(column).AsString();
    }
    // The bank keeps the score encoded. An empty field is returned as it is, without decoding, so
    // an empty result means that no score was stored.
    std::string TypingScore() {
        db::Query q(m->sysconn, "select dz_fs from 考生信息 where zkh = :v");
        q.SetParam("v", db::Value(kZkh));
        q.Open();
        const std::string stored = q.FieldByName("dz_fs").AsString();
        return stored.empty() ? std::string() : m->Decode(stored);
    }

    // The new window is built before the assignment destroys the previous one, and a reference
    // from an earlier Open() dangles afterwards. A test that needs the old window gone first
    // resets form itself.
    TTypingWindow& Open() {
        form = std::make_unique<TTypingWindow>(*m);
        form->show();
        return *form;
    }
    // The three lookups go by Qt object name in the current form, so renaming a widget there makes
    // them return null. They are repeated on each call and therefore follow a reopened window.
    QPlainTextEdit* Target() { return form->findChild<QPlainTextEdit*>("targetRich"); }
    QPlainTextEdit* Source() { return form->findChild<QPlainTextEdit*>("SourceRich"); }
    QLineEdit* Edit1() { return form->findChild<QLineEdit*>("Edit1"); }

    // What an input method does when the candidate picks a candidate word.
    void Commit(const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(Target(), &e);
    }
    // Text still being composed: the event carries it as preedit text with no commit string, so it
    // does not become part of the document.
    void Preedit(const QString& text) {
        QInputMethodEvent e(text, {});
        QApplication::sendEvent(Target(), &e);
    }

    // The index i counts from 0, and a paragraph break takes an index of its own. For "ab", i = 1
    // puts the cursor at position 2, just after the b.
    static QColor ColourAt(QPlainTextEdit* box, int i) {
        QTextCursor c(box->document());
        c.setPosition(i + 1);  // the format of the character before the position
        return c.charFormat().foreground().color();
    }
    // Returns how many characters are underlined from the start, and fails the test if an
    // underline turns up again later. With "abcd" underlined up to c, the first loop stops at i =
    // 3 and the second checks index 3 alone.
    static int UnderlinedPrefix(QPlainTextEdit* box) {
        // Qt counts the final paragraph separator as a character, so an empty document has a count
        // of 1 and n becomes 0.
        const int n = box->document()->characterCount() - 1;
        int i = 0;
        while (i < n) {
            QTextCursor c(box->document());
            c.setPosition(i + 1);
            if (!c.charFormat().fontUnderline()) break;
            ++i;
        }
        for (int j = i; j < n; ++j) {
            QTextCursor c(box->document());
            c.setPosition(j + 1);
            EXPECT_FALSE(c.charFormat().fontUnderline()) << "underline after the prefix at " << j;
        }
        return i;
    }

    test::TBoxScript boxes;  // no test may leave a real box waiting for a person
    test::Installation inst;
    std::unique_ptr<TExamData> m;
    // Declared last and so destroyed first: the window is built on *m, which must outlive it.
    std::unique_ptr<TTypingWindow> form;
};

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// With st_da null the budget is 900 seconds. The tick takes one second off before it writes the
// label, so the first text shown is for 899, which is 14 minutes 59 seconds.
TEST_F(TypingForm, AFirstVisitStartsWith900SecondsAndCountsDown) {
    AddTyping("春眠不觉晓");
    TTypingWindow& f = Open();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Quarnel无纸化考试－打字测试"));
    EXPECT_EQ(f.size(), QSize(710, 471));
    EXPECT_EQ(f.findChild<QPushButton*>("ExitBitBtn")->text(), QString::fromUtf8("退出打字题"));
    EXPECT_EQ(Source()->toPlainText(), QString::fromUtf8("春眠不觉晓"));
    EXPECT_TRUE(Source()->isReadOnly());
    EXPECT_EQ(f.Time(), 900);
    EXPECT_EQ(f.CurrentPos(), 0);
    EXPECT_TRUE(f.findChild<QTimer*>("Timer1")->isActive());
    EXPECT_TRUE(Edit1()->text().isEmpty());  // filled by the first tick
    f.Timer1Timer();
    EXPECT_EQ(Edit1()->text(), QString::fromUtf8("还剩 14 分 59 秒"));
    EXPECT_EQ(f.Time(), 899);
}

// The fourth character is wrong, so 3 of 5 are right and the score is 10 * 3 / 5 = 6. No tick ran,
// which is why st_da is still 300.
TEST_F(TypingForm, LeavingStoresTextAndBudgetAndTheNextVisitGoesOnFromThere) {
    AddTyping("春眠不觉晓", "300");
    TTypingWindow& f = Open();
    EXPECT_EQ(f.Time(), 300);
    Commit(QString::fromUtf8("春眠不"));
    Commit(QString::fromUtf8("绝"));
    f.ExitBitBtnClick();
    EXPECT_EQ(f.ModalResult(), -1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.findChild<QTimer*>("Timer1")->isActive());
    EXPECT_EQ(Column("st_da"), "300");
    EXPECT_EQ(TypingScore(), "C0001,1,type,6,,-1,");  // 3 of 5

    TTypingWindow& again = Open();
    EXPECT_EQ(again.Time(), 300);
    EXPECT_EQ(Target()->toPlainText(), QString::fromUtf8("春眠不绝"));
    EXPECT_EQ(ColourAt(Target(), 2), kBlue);  // the colours come back with the text
    EXPECT_EQ(ColourAt(Target(), 3), kRed);
    EXPECT_EQ(UnderlinedPrefix(Source()), 4);
    // Restoring the text brings back colours and underline but leaves the position at 0. The next
    // change judges the whole text, so one more character moves it from 0 to 5.
    EXPECT_EQ(again.CurrentPos(), 0);
    Commit(QString::fromUtf8("晓"));  // typing goes on at the end, judged from the start again
    EXPECT_EQ(again.CurrentPos(), 5);
    EXPECT_EQ(ColourAt(Target(), 4), kBlue);
    EXPECT_EQ(ColourAt(Target(), 3), kRed);
}

// The budget has to go below zero: the ticks give 1, 0 and -1, and the window leaves on the third.
// The -1 is stored as it stands, and 2 of 3 right gives 6.67, rounded to 7.
TEST_F(TypingForm, TheBudgetRunningOutLeavesAtMinusOneWithAMessage) {
    AddTyping("abc", "2");
    // The answer to the coming box is queued before the window opens, because the box appears
    // inside a tick.
    boxes.Then(ui::mrOk);
    TTypingWindow& f = Open();
    QTest::keyClicks(Target(), "ab");
    f.Timer1Timer();
    f.Timer1Timer();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(boxes.Seen().empty());
    f.Timer1Timer();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.ModalResult(), -1);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "打字时间已用完，系统自动返回主界面！");
    EXPECT_EQ(boxes.Seen()[0].Caption, "提示：");
    EXPECT_EQ(Column("st_da"), "-1");
    EXPECT_EQ(TypingScore(), "C0001,1,type,7,,-1,");
    EXPECT_EQ(Edit1()->text(), QString::fromUtf8("还剩 00 分 -01 秒"));
}

// The score is ten times the share of source characters typed right, rounded to a whole number
// with halves going to the even one: 15 of 20 is 7.5 and gives 8, while 5 of 20 is 2.5 and gives
// 2. Characters beyond the source do not count.
TEST_F(TypingForm, ScoresTheTypedTextAgainstTheSource) {
    const std::string source = "abcdefghijklmnopqrst";  // 20 characters
    AddTyping(source);
    struct Row {
        std::string typed;
        int score;
    };
    for (const Row& r : {Row{source, 10}, Row{"", 0}, Row{"abcdefghijklmnoXXXXX", 8},
                         Row{"abcdeXXXXXXXXXXXXXXX", 2}, Row{source + "extra", 10}}) {
        TTypingWindow& f = Open();
        // Each row after the first opens with the text the row before it stored, so the box is
        // emptied before typing.
        Target()->selectAll();
        QTest::keyClick(Target(), Qt::Key_Delete);
        QTest::keyClicks(Target(), QString::fromStdString(r.typed));
        f.ExitBitBtnClick();
        EXPECT_EQ(TypingScore(), "C0001,1,type," + std::to_string(r.score) + ",,-1,") << r.typed;
    }
}

// Characters are compared place by place, with no shifting to find a better match: in "axc"
// against "abcd" the x is wrong, and the c is right because it stands at index 2 in both.
TEST_F(TypingForm, ColoursRightBlueAndWrongRedAndUnderlinesTheCoveredSource) {
    AddTyping("abcd");
    TTypingWindow& f = Open();
    QTest::keyClicks(Target(), "ax");
    EXPECT_EQ(ColourAt(Target(), 0), kBlue);
    EXPECT_EQ(ColourAt(Target(), 1), kRed);
    QTest::keyClick(Target(), Qt::Key_C);  // right again after a wrong one
    EXPECT_EQ(ColourAt(Target(), 1), kRed);
    EXPECT_EQ(ColourAt(Target(), 2), kBlue);
    EXPECT_EQ(UnderlinedPrefix(Source()), 3);
    EXPECT_EQ(Source()->textCursor().position(), 3);  // the source follows the typing

    // Backspace over the wrong character: the underline shrinks and typing is judged from there.
    QTest::keyClick(Target(), Qt::Key_Backspace);
    // The second backspace removes the x and leaves "a", so both the position and the underline go
    // back to 1.
    QTest::keyClick(Target(), Qt::Key_Backspace);
    EXPECT_EQ(f.CurrentPos(), 1);
    EXPECT_EQ(UnderlinedPrefix(Source()), 1);
    QTest::keyClicks(Target(), "bcd");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ColourAt(Target(), i), kBlue) << i;

    // Beyond the source: red, and the score does not change.
    QTest::keyClicks(Target(), "de");
    EXPECT_EQ(ColourAt(Target(), 4), kRed);
    EXPECT_EQ(ColourAt(Target(), 5), kRed);
    // Six characters are typed, but the underline ends with the source at 4. All four source
    // characters are right, hence the 10 below.
    EXPECT_EQ(UnderlinedPrefix(Source()), 4);
    f.ExitBitBtnClick();
    EXPECT_EQ(TypingScore(), "C0001,1,type,10,,-1,");
}

// The carriage return and line feed of the source become one paragraph break, so a, b, break, c
// and d make 5 positions. The typed break is judged like a character, and with only the x wrong
// the score is 10 * 4 / 5 = 8.
TEST_F(TypingForm, ParagraphBreaksCountAsOnePositionEverywhere) {
    AddTyping("ab\r\ncd");
    TTypingWindow& f = Open();
    EXPECT_EQ(Source()->document()->characterCount() - 1, 5);
    QTest::keyClicks(Target(), "ab");
    QTest::keyClick(Target(), Qt::Key_Return);
    QTest::keyClicks(Target(), "cx");
    EXPECT_EQ(f.CurrentPos(), 5);
    EXPECT_EQ(ColourAt(Target(), 2), kBlue);  // the break itself
    EXPECT_EQ(ColourAt(Target(), 3), kBlue);
    EXPECT_EQ(ColourAt(Target(), 4), kRed);
    EXPECT_EQ(UnderlinedPrefix(Source()), 5);
    f.ExitBitBtnClick();
    EXPECT_EQ(TypingScore(), "C0001,1,type,8,,-1,");  // 4 of 5
}

TEST_F(TypingForm, NothingCanBePastedAndTheSourceCannotBeSelected) {
    AddTyping("abcdef");
    Open();
    QGuiApplication::clipboard()->setText("abc");
    QTest::keyClick(Target(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(Target(), Qt::Key_Insert, Qt::ShiftModifier);
    Target()->paste();  // the context menu's and the middle button's way in
    EXPECT_TRUE(Target()->toPlainText().isEmpty());
    EXPECT_EQ(Target()->contextMenuPolicy(), Qt::NoContextMenu);

    // QTest hands the keys straight to the widget, so the selection shortcuts are tried even
    // though the source takes no focus.
    QTest::keyClick(Source(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Source(), Qt::Key_End, Qt::ShiftModifier);
    // A scroll area such as QPlainTextEdit gets its mouse events through the viewport, so the drag
    // and the double click are sent there.
    QWidget* vp = Source()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(vp, QPoint(200, 20));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(200, 20));
    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_FALSE(Source()->textCursor().hasSelection());
    EXPECT_EQ(Source()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(Source()->toPlainText(), "abcdef");
}

// The five letters being composed leave the position at 0, and the two committed characters move
// it to 2. A later composition must not move it again.
TEST_F(TypingForm, OnlyCommittedInputMethodTextIsCounted) {
    AddTyping("你好世界");
    TTypingWindow& f = Open();
    Preedit("nihao");
    EXPECT_EQ(f.CurrentPos(), 0);
    EXPECT_TRUE(Target()->toPlainText().isEmpty());
    EXPECT_EQ(UnderlinedPrefix(Source()), 0);
    Commit(QString::fromUtf8("你号"));
    EXPECT_EQ(f.CurrentPos(), 2);
    EXPECT_EQ(ColourAt(Target(), 0), kBlue);
    EXPECT_EQ(ColourAt(Target(), 1), kRed);
    EXPECT_EQ(UnderlinedPrefix(Source()), 2);
    Preedit("shi");
    EXPECT_EQ(f.CurrentPos(), 2);
    EXPECT_EQ(UnderlinedPrefix(Source()), 2);
}

// The hex escapes are bytes in code page 936, two for each character. The first \par becomes a
// line break, the last one adds no empty line, and the raw line ends in the markup add nothing.
// That leaves 5 + 1 + 5 = 11 positions, all typed right.
TEST_F(TypingForm, AnRtfSourceWithChineseTextReadsAsItsPlainText) {
    AddTyping(
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs32 "
        "\\'b4\\'ba\\'c3\\'df\\'b2\\'bb\\'be\\'f5\\'cf\\'fe\\par\r\n\\'b4\\'a6\\'b4\\'a6\\'ce\\'c5\\'cc\\'"
        "e4\\'c4\\'f1"
        "\\cf0\\par\r\n}");
    TTypingWindow& f = Open();
    EXPECT_EQ(Source()->toPlainText(), QString::fromUtf8("春眠不觉晓\n处处闻啼鸟"));
    Commit(QString::fromUtf8("春眠不觉晓"));
    QTest::keyClick(Target(), Qt::Key_Return);
    Commit(QString::fromUtf8("处处闻啼鸟"));
    f.ExitBitBtnClick();
    EXPECT_EQ(TypingScore(), "C0001,1,type,10,,-1,");
}

TEST_F(TypingForm, StoresOnceAMinuteWhileOpen) {
    AddTyping("abcdef");
    TTypingWindow& f = Open();
    QTest::keyClicks(Target(), "abc");
    // Fifty-nine ticks bring the budget from 900 to 841, one short of the store, so both places
    // are still empty.
    for (int i = 0; i < 59; ++i) f.Timer1Timer();
    EXPECT_EQ(Column("st_da"), "");
    EXPECT_EQ(TypingScore(), "");
    f.Timer1Timer();  // 840
    EXPECT_EQ(Column("st_da"), "840");
    // 3 of 6 characters are right, which gives 5.
    EXPECT_EQ(TypingScore(), "C0001,1,type,5,,-1,");
    EXPECT_TRUE(f.isVisible());
    EXPECT_NE(f.ModalResult(), -1);

    // What a crash would leave is what the next visit shows.
    form.reset();
    TTypingWindow& again = Open();
    EXPECT_EQ(again.Time(), 840);
    EXPECT_EQ(Target()->toPlainText(), "abc");
}

TEST_F(TypingForm, AFailedStoreKeepsTheWindowAndItsTypingUntilALaterExitSucceeds) {
    AddTyping("abcdef", "500");
    TTypingWindow& f = Open();
    QTest::keyClicks(Target(), "abcd");
    // With the table renamed the store fails. The exit must let the exception out before it hides
    // the window, sets the modal result or stops the timer, or the candidate could not go on
    // typing and try again.
    m->ksconn.Execute("alter table 考生试题 rename to 考生试题_away");
    EXPECT_THROW(f.ExitBitBtnClick(), std::exception);
    EXPECT_TRUE(f.isVisible());
    EXPECT_NE(f.ModalResult(), -1);
    EXPECT_TRUE(f.findChild<QTimer*>("Timer1")->isActive());
    EXPECT_EQ(TypingScore(), "");  // no score without the stored text
    EXPECT_EQ(Target()->toPlainText(), "abcd");

    m->ksconn.Execute("alter table 考生试题_away rename to 考生试题");
    f.ExitBitBtnClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Column("st_da"), "500");
    // 4 of 6 right is 6.67, rounded to 7. The failed attempt has taken nothing from the budget of
    // 500.
    EXPECT_EQ(TypingScore(), "C0001,1,type,7,,-1,");
}

// A real loop: the store keeps failing for minutes while the first error box stays open.
TEST_F(TypingForm, AFailingMinuteStoreShowsOneBoxWhileTheTypingClockGoesOnBehindIt) {
    AddTyping("abcdef");
    TTypingWindow& f = Open();
    QTest::keyClicks(Target(), "abc");
    m->ksconn.Execute("alter table 考生试题 rename to 考生试题_away");
    // One tick a millisecond lets minutes of exam time pass quickly.
    f.findChild<QTimer*>("Timer1")->setInterval(1);
    int depth = 0, deepest = 0;
    std::int32_t shownAt = 0, closedAt = 0;
    // The scripted box counts as open while this handler runs, so a call made before an earlier
    // one has returned would be a second box on top, and depth would reach 2.
    boxes.OnBox = [&](const ui::TBoxRequest& r) {
        deepest = std::max(deepest, ++depth);
        EXPECT_EQ(r.Kind, ui::TBoxKind::Error);
        if (depth == 1) {
            shownAt = f.Time();
            // Three more minutes pass while the candidate leaves the box open.
            QElapsedTimer waited;
            waited.start();
            // 190 ticks hold at least three whole minutes. For a box at 840, stores fall due again
            // at 780, 720 and 660, before the loop ends at 650. Processing events here lets the
            // timer tick behind the box, and the elapsed time ends the loop if the clock stands
            // still.
            while (f.Time() > shownAt - 190 && waited.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            closedAt = f.Time();
        }
        --depth;
        return ui::mrOk;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Seen().empty(); }, 20000));
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(deepest, 1) << "a second box opened on top of the first";
    EXPECT_LE(closedAt, shownAt - 190) << "the typing clock stood behind the box";

    // Back again: the text is stored on leaving.
    f.findChild<QTimer*>("Timer1")->stop();
    m->ksconn.Execute("alter table 考生试题_away rename to 考生试题");
    f.ExitBitBtnClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Target()->toPlainText(), "abc");
}

TEST_F(TypingForm, ASourceThatCannotBeReadLeavesWithAnErrorAndStoresNothing) {
    AddTyping("{\\rtf1 {broken", "", "earlier typing");
    boxes.Then(ui::mrOk);
    TTypingWindow& f = Open();
    // The window is still to close when Open() returns, so the test runs the event loop until it
    // does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }));
    EXPECT_EQ(f.ModalResult(), -1);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Kind, ui::TBoxKind::Error);
    f.ExitBitBtnClick();  // the exam clock's time-out may still call it
    EXPECT_EQ(Column("st_hj"), "earlier typing");
    EXPECT_EQ(TypingScore(), "");
}

// Neither close() nor Escape may hide the window, since leaving has to go through the exit that
// stores the typing. A key sent to the window itself puts the position back to 0.
TEST_F(TypingForm, RefusesEveryCloseButItsOwnExitAndResetsOnAKeyOfTheWindow) {
    AddTyping("abcdef");
    TTypingWindow& f = Open();
    f.close();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    QTest::keyClicks(Target(), "abc");
    EXPECT_EQ(f.CurrentPos(), 3);
    QTest::keyClick(&f, Qt::Key_F2);  // a key that reaches the window itself
    EXPECT_EQ(f.CurrentPos(), 0);
    EXPECT_TRUE(f.isVisible());
}

}  // namespace
}  // namespace quarnel
