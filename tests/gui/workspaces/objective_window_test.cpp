// The objective questions window on a real candidate database, driven through its controls offscreen.
#include "gui/workspaces/ObjectiveWindow.h"

#include "exam/SelectFixture.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Windows.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace quarnel {
namespace {

using test::TPaperRow;

// Runs the window against a hidden or shown Main widget registered as the main window. Message
// boxes never open: the hook records them in Boxes and replies with Answer. Tests act through
// mouse clicks and then read the database through Stored.
class SelectFormTest : public test::SelectFixture {
  protected:
    void SetUp() override {
        SelectFixture::SetUp();
        Data().ksType = "正式考试";
        Data().dispScore = "客户端";
        // During runs before the reply is given, so its code acts while the box counts as open.
        // Boxes without a yes/no choice get OK whatever Answer says.
        FPrevHook = ui::SetMessageBoxHook([this](const ui::TBoxRequest& r) {
            Boxes.push_back(r);
            if (During) During();
            return r.Buttons == ui::TButtons::YesNo ? Answer : ui::mrOk;
        });
        Main = std::make_unique<QWidget>();
        Main->setObjectName("MainForm");
        ui::SetMainWindow(Main.get());
    }
    void TearDown() override {
        // The window goes first, while the main window, the hook and the data are still there. The
        // main window is unregistered before it is destroyed, and the hook is put back because it
        // captures this fixture.
        Form.reset();
        ui::SetMainWindow(nullptr);
        Main.reset();
        ui::SetMessageBoxHook(std::move(FPrevHook));
        SelectFixture::TearDown();
    }

    // What the main window does: hide itself, then show the window.
    void Open() {
        // An existing window is used again, so a second Open tests coming back to the same object.
        // A test that wants a new one resets Form first.
        if (!Form) Form = std::make_unique<TObjectiveWindow>(Data());
        Main->hide();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    // Group 0 holds the single-choice questions and group 1 the multiple-choice ones. i counts
    // from 0, so Question(0, 1) is stored as A002.
    QTreeWidgetItem* Question(int group, int i) const {
        return Form->TreeView1->topLevelItem(group)->child(i);
    }
    QTreeWidgetItem* Group(int group) const { return Form->TreeView1->topLevelItem(group); }
    // A click on the node, as the candidate selects it.
    void Select(QTreeWidgetItem* item) {
        QTreeWidget* tree = Form->TreeView1;
        // The click goes to viewport coordinates, so an item scrolled out of view has to be
        // brought in first or the click would miss it.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        ASSERT_EQ(tree->currentItem(), item);
    }
    // Matches the letter shown, such as " B. " with its leading space, and not the position. The
    // two differ when an option is left out.
    void Choose(const QString& prefix) {
        for (int i = 0; i < Form->RadioGroup1->Count(); ++i) {
            QRadioButton* b = Form->RadioGroup1->Button(i);
            if (b->text().startsWith(prefix)) {
                QTest::mouseClick(b, Qt::LeftButton);
                ASSERT_TRUE(b->isChecked());
                return;
            }
        }
        FAIL() << "no item " << prefix.toStdString();
    }
    // Boxes count from 0 and stored digits from 1, so box 2 is option C and is stored as "3".
    void Toggle(int box) {
        QTest::mouseClick(Form->CheckBoxes.at(static_cast<std::size_t>(box)), Qt::LeftButton);
    }
    std::vector<QString> RadioTexts() const {
        std::vector<QString> t;
        for (int i = 0; i < Form->RadioGroup1->Count(); ++i)
            t.push_back(Form->RadioGroup1->Button(i)->text());
        return t;
    }
    std::array<bool, 4> Checked() const {
        std::array<bool, 4> c{};
        for (std::size_t i = 0; i < 4; ++i) c[i] = Form->CheckBoxes[i]->isChecked();
        return c;
    }
    static int Image(QTreeWidgetItem* item) { return item->data(0, TObjectiveWindow::ImageRole).toInt(); }
    void Return() { QTest::mouseClick(Form->btReturn, Qt::LeftButton); }
    // Leaving has two halves, and both must hold: the window is hidden and the main window is
    // back.
    bool Left() const { return !Form->isVisible() && Main->isVisible(); }

    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TObjectiveWindow> Form;
    std::vector<ui::TBoxRequest> Boxes;
    // No is the default, so a test that does not expect the question stays in the window and fails
    // its Left() check.
    ui::TModalResult Answer = ui::mrNo;
    std::function<void()> During;

  private:
    ui::TBoxHook FPrevHook;
};

TEST_F(SelectFormTest, AllAnsweredReturnsWithoutAskingAndStores) {
    AddPaper(2, 1);
    Form = std::make_unique<TObjectiveWindow>(Data());
    int result = -1;
    bool driven = false;
    // Driven inside the modal loop, as the candidate would.
    QTimer::singleShot(0, Form.get(), [&] {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Quarnel无纸化考试－客观题"));
        EXPECT_EQ(Form->TreeView1->topLevelItemCount(), 2);
        EXPECT_EQ(Group(0)->text(0), QStringLiteral("单项选择题(每题1分)"));
        EXPECT_EQ(Question(0, 1)->text(0), QStringLiteral("第2小题"));
        EXPECT_EQ(Group(1)->text(0), QStringLiteral("多项选择题(每题2分)"));
        EXPECT_FALSE(Form->RadioGroup1->isVisible());
        EXPECT_FALSE(Form->GroupBox1->isVisible());
        EXPECT_FALSE(Form->btnAnswer->isVisible());
        Select(Question(0, 0));
        EXPECT_EQ(Form->Memo1->toPlainText(), QStringLiteral("单项选题第1小题\n单选题干1"));
        EXPECT_TRUE(Form->RadioGroup1->isVisible());
        Choose(" B. ");
        Select(Question(0, 1));
        Choose(" D. ");
        Select(Question(1, 0));
        EXPECT_TRUE(Form->GroupBox1->isVisible());
        EXPECT_FALSE(Form->RadioGroup1->isVisible());
        // Boxes 0 and 2 are options A and C, stored as "13". The radio choices B and D above
        // become "2" and "4".
        Toggle(0);
        Toggle(2);
        driven = true;
        Return();
    });
    result = Form->ShowModal();
    ASSERT_TRUE(driven);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Left());
    // Leaving empties the tree, so from here on the answers exist in the database alone.
    EXPECT_EQ(Form->TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(Stored("A001"), db::Value("2"));
    EXPECT_EQ(Stored("A002"), db::Value("4"));
    EXPECT_EQ(Stored("X001"), db::Value("13"));
}

TEST_F(SelectFormTest, UnansweredQuestionsAreCountedAndNoStays) {
    AddPaper(3, 1);
    Open();
    // One of four questions is answered, which leaves the 3 named in the message.
    Select(Question(1, 0));
    Toggle(3);
    QTest::keyClick(Form->TreeView1, Qt::Key_Escape);  // only "返回" leaves
    ASSERT_TRUE(Form->isVisible());

    Answer = ui::mrNo;
    Return();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "你还有3小题没有回答，真的要返回主界面吗？");
    EXPECT_EQ(Boxes[0].Caption, "提示：");
    EXPECT_EQ(Boxes[0].Buttons, ui::TButtons::YesNo);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Main->isVisible());
    // The answer on display was taken before the question was asked. Saying no therefore comes
    // back with nothing selected and the question already marked as answered.
    EXPECT_EQ(Form->TreeView1->currentItem(), nullptr);
    EXPECT_TRUE(Form->TreeView1->selectedItems().isEmpty());
    EXPECT_EQ(Image(Question(1, 0)), imgAnswered);

    Answer = ui::mrYes;
    Return();
    EXPECT_EQ(Boxes.size(), 2u);
    EXPECT_TRUE(Left());
    EXPECT_EQ(Stored("X001"), db::Value("4"));
    EXPECT_TRUE(Stored("A001").IsNull());
}

TEST_F(SelectFormTest, CheckedBoxesAreStoredAsAscendingDigits) {
    const std::vector<std::pair<std::vector<int>, std::string>> cases = {
        {{2, 0}, "13"}, {{3, 1, 0, 2}, "1234"}, {{1}, "2"}, {{3, 1}, "24"}};
    AddPaper(0, static_cast<int>(cases.size()));
    Open();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Select(Question(1, static_cast<int>(i)));
        for (int box : cases[i].first) Toggle(box);
    }
    Return();
    EXPECT_TRUE(Boxes.empty());
    ASSERT_TRUE(Left());
    // Case i went into the question at index i, whose number is i + 1: the first is X001.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Stored(Number('X', static_cast<int>(i) + 1)), db::Value(cases[i].second)) << i;
}

TEST_F(SelectFormTest, UncheckingAnAnsweredQuestionKeepsTheStoredAnswerAndPicture) {
    Add({"X001", "多一", "a", "b", "c", "d", "24", db::Value("24")});
    Add({"X002", "多二", "a", "b", "c", "d", "1", db::Value("1")});
    Open();
    EXPECT_EQ(Image(Question(1, 0)), imgAnswered);
    Select(Question(1, 0));
    // The stored "24" ticks the second and fourth boxes, B and D. While the question is on display
    // its picture is the selected one.
    EXPECT_EQ(Checked(), (std::array<bool, 4>{false, true, false, true}));
    EXPECT_EQ(Image(Question(1, 0)), imgSelected);
    // With both boxes off there is nothing to store, so "24" stays in the row and the picture goes
    // back to answered. The question is still counted as unanswered on return, which is the 1 in
    // the message.
    Toggle(1);
    Toggle(3);
    Select(Question(1, 1));
    EXPECT_EQ(Image(Question(1, 0)), imgAnswered);
    EXPECT_EQ(Stored("X001"), db::Value("24"));

    Answer = ui::mrYes;
    Return();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "你还有1小题没有回答，真的要返回主界面吗？");
    ASSERT_TRUE(Left());
    EXPECT_EQ(Stored("X001"), db::Value("24"));
    EXPECT_EQ(Stored("X002"), db::Value("1"));
}

TEST_F(SelectFormTest, AnEmptyStoredAnswerShowsAnsweredCountsUnansweredAndIsNotWritten) {
    // An empty text is not null. The picture goes by null and shows the question as answered,
    // while the count on return goes by the answer itself and finds none. The row must keep its
    // empty text and not become null.
    Add({"A001", "题", "a", "b", "c", "d", "1", db::Value("")});
    Open();
    EXPECT_EQ(Image(Question(0, 0)), imgAnswered);
    Select(Question(0, 0));
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), -1);
    Answer = ui::mrYes;
    Return();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "你还有1小题没有回答，真的要返回主界面吗？");
    ASSERT_TRUE(Left());
    EXPECT_EQ(Stored("A001"), db::Value(""));
}

TEST_F(SelectFormTest, EnteringAgainShowsEveryStoredAnswer) {
    AddPaper(2, 2);
    Open();
    Select(Question(0, 0));
    Choose(" C. ");
    Select(Question(1, 1));
    Toggle(0);
    Toggle(3);
    Answer = ui::mrYes;
    Return();
    ASSERT_TRUE(Left());

    // The tree was emptied on leaving, so what is shown now has been read back from the database.
    // Option C was stored as "3" and returns as index 2, and boxes 0 and 3 return from "14".
    Open();
    EXPECT_EQ(Image(Group(0)), imgGroup);
    EXPECT_EQ(Image(Question(0, 0)), imgAnswered);
    EXPECT_EQ(Image(Question(0, 1)), imgUnanswered);
    EXPECT_EQ(Image(Question(1, 0)), imgUnanswered);
    EXPECT_EQ(Image(Question(1, 1)), imgAnswered);
    Select(Question(0, 0));
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 2);
    Select(Question(1, 1));
    EXPECT_EQ(Checked(), (std::array<bool, 4>{true, false, false, true}));
    // An unanswered question must clear the boxes that the previous one left ticked.
    Select(Question(1, 0));
    EXPECT_EQ(Checked(), (std::array<bool, 4>{false, false, false, false}));
    // A group node keeps its own picture when selected, and the options of the last question go
    // away.
    Select(Group(0));
    EXPECT_EQ(Image(Group(0)), imgGroup);
    EXPECT_EQ(Form->Memo1->toPlainText(), QStringLiteral("请在左边选择试题！"));
    EXPECT_EQ(Form->RadioGroup1->Count(), 0);
}

TEST_F(SelectFormTest, AnEmptyOptionIsLeftOutAndTheAnswerIsThePositionShown) {
    // Option B is empty, so three buttons remain and C is the second of them. The single-choice
    // answer is stored as that position, "2". The multiple-choice boxes keep their places with B
    // hidden, so C there is still "3".
    Add({"A001", "题", "甲", "", "丙", "丁", "3"});
    Add({"X001", "多", "甲", "", "丙", "丁", "3"});
    Open();
    Select(Question(0, 0));
    EXPECT_EQ(RadioTexts(), (std::vector<QString>{" A. 甲", " C. 丙", " D. 丁"}));
    Choose(" C. ");
    Select(Question(1, 0));
    EXPECT_FALSE(Form->CheckBoxes[1]->isVisible()) << "no option B to choose";
    EXPECT_EQ(Form->CheckBoxes[2]->text(), QStringLiteral(" C. 丙"));
    Toggle(2);
    Return();
    ASSERT_TRUE(Left());
    EXPECT_EQ(Stored("A001"), db::Value("2"));
    EXPECT_EQ(Stored("X001"), db::Value("3"));
}

TEST_F(SelectFormTest, TheAnswerButtonOnlyInAMockExamShownOnTheClient) {
    struct Case {
        const char* type;
        const char* display;
        bool shown;
    };
    // Both conditions are needed. The second case fails on the exam type and the third on where
    // the score is shown.
    for (const Case& c : {Case{"模拟考试", "客户端", true}, Case{"正式考试", "客户端", false},
                          Case{"模拟考试", "考点", false}}) {
        Data().ksType = c.type;
        Data().dispScore = c.display;
        Open();
        EXPECT_EQ(Form->btnAnswer->isVisible(), c.shown) << c.type << c.display;
        Return();
    }
}

TEST_F(SelectFormTest, TheAnswerButtonShowsTheSelectedQuestionsStandardAnswer) {
    Add({"A001", "题", "a", "b", "c", "d", "3"});
    // The note is written from outside the window and before Open, so it is there when the viewer
    // looks for it.
    ExecuteElsewhere("update 考生试题 set st_da1 = '见教材第三章' where st_no = 'A001'");
    Data().ksType = "模拟考试";
    Open();
    std::vector<std::pair<QString, QString>> viewers;
    // Closes every viewer that opens, noting what it showed.
    QTimer closer;
    // The click on the answer button does not return while the viewer is open. The timer keeps
    // ticking in the viewer's modal loop and closes it from there, so it has to be running before
    // the click.
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "frmDispAnswer" || !w->isVisible()) continue;
            viewers.emplace_back(w->findChild<QLabel*>("lblAnswer")->text(),
                                 w->findChild<QPlainTextEdit*>("memoComment")->toPlainText());
            QTest::mouseClick(w->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
        }
    });
    closer.start();

    Select(Group(0));
    QTest::mouseClick(Form->btnAnswer, Qt::LeftButton);
    // Several ticks of the 5 ms timer fit into this wait, so a viewer opened for the group would
    // have been noted.
    QTest::qWait(30);
    EXPECT_TRUE(viewers.empty()) << "nothing for a group node";

    Select(Question(0, 0));
    QTest::mouseClick(Form->btnAnswer, Qt::LeftButton);  // returns once the viewer has closed
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0].first, QStringLiteral("C"));
    EXPECT_EQ(viewers[0].second, QStringLiteral("见教材第三章"));
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(SelectFormTest, NoAnswerIsLostHoweverTheWindowIsLeft) {
    const std::function<void()> ways[] = {
        [this] { Return(); },
        [this] { Form->ForcedReturn(); },
        [this] { Form->close(); },
    };
    const char* const names[] = {"return", "forced return", "close"};
    AddPaper(3, 3);
    int round = 0;
    for (const auto& leave : ways) {
        const std::string name = names[round];
        // Round runs from 1 to 3 inside the loop. In round 2 question A002 gets A, stored as "1",
        // and X002 gets box 2, stored as "3".
        ++round;
        Answer = ui::mrYes;
        Open();
        Select(Question(0, round - 1));
        Choose(" A. ");
        Select(Question(1, round - 1));
        Toggle(round);  // on display when the window is left
        // Boxes from earlier rounds are dropped, so what is recorded now comes from leaving the
        // window this way.
        Boxes.clear();
        leave();
        EXPECT_TRUE(Left()) << name;
        EXPECT_EQ(Form->TreeView1->topLevelItemCount(), 0) << name;
        // Earlier rounds are checked again, because entering and leaving must not damage answers
        // already stored. Box q is digit q + 1, so X001 to X003 hold "2", "3" and "4".
        for (int q = 1; q <= round; ++q) {
            EXPECT_EQ(Stored(Number('A', q)), db::Value("1")) << name << q;
            EXPECT_EQ(Stored(Number('X', q)), db::Value(std::to_string(q + 1))) << name << q;
        }
        if (name != "return") {
            EXPECT_TRUE(Boxes.empty()) << name << " asks nothing";
        }
    }
}

TEST_F(SelectFormTest, TheForcedReturnStoresWithUnansweredQuestionsAndAsksNothing) {
    AddPaper(3, 2);
    Open();
    Select(Question(0, 2));
    Choose(" D. ");
    Select(Question(1, 0));
    Toggle(0);
    Toggle(1);
    // Three of the five questions are open, so the ordinary return would have asked. The answer to
    // X001 is still on display and has to be taken as well.
    Form->ForcedReturn();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Left());
    EXPECT_EQ(Stored("A003"), db::Value("4"));
    EXPECT_EQ(Stored("X001"), db::Value("12"));
    EXPECT_TRUE(Stored("A001").IsNull());
    EXPECT_TRUE(Stored("X002").IsNull());
}

TEST_F(SelectFormTest, TimeRunningOutWhileTheQuestionIsOpenLeavesOnce) {
    AddPaper(2, 0);
    Open();
    Select(Question(0, 0));
    Choose(" B. ");
    // A002 is unanswered, so Return asks, and this runs before the yes is given. When the yes
    // arrives the window has already been left, and the outer return must not show the main window
    // a second time.
    During = [this] {
        // The exam clock ticks inside the box: forced return, then the main window goes for grading.
        Form->ForcedReturn();
        Main->hide();
    };
    Answer = ui::mrYes;
    Return();
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Main->isVisible()) << "the exam has ended: the main window stays hidden";
    EXPECT_EQ(Stored("A001"), db::Value("2"));
}

TEST_F(SelectFormTest, AnAnswerIsOnDiskOnceItsQuestionIsLeft) {
    AddPaper(2, 1);
    Open();
    Select(Question(0, 0));
    Choose(" C. ");
    // A choice is written when its question is left, so until then the row is still null.
    EXPECT_TRUE(Stored("A001").IsNull()) << "still on display";
    Select(Question(1, 0));
    EXPECT_EQ(Stored("A001"), db::Value("3"));
    Toggle(1);
    Select(Question(0, 1));
    EXPECT_EQ(Stored("X001"), db::Value("2"));
    Choose(" A. ");  // on display when the power goes

    // The window goes without being left, as in a crash; the continued session shows what was given.
    Form.reset();
    Open();
    EXPECT_EQ(Image(Question(0, 0)), imgAnswered);
    EXPECT_EQ(Image(Question(1, 0)), imgAnswered);
    EXPECT_EQ(Image(Question(0, 1)), imgUnanswered);
    Select(Question(0, 0));
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 2);
}

TEST_F(SelectFormTest, AStoredAnswerThatIsNotDigitsIsReportedWhenSelected) {
    // "1x" cannot be turned into boxes. The error comes when the question is selected, not when
    // the window opens, and it names the question.
    Add({"X001", "多", "a", "b", "c", "d", "1", db::Value("1x")});
    Add({"X002", "多二"});
    Open();
    Select(Question(1, 0));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, ui::TBoxKind::Error);
    EXPECT_NE(Boxes[0].Text.find("X001"), std::string::npos) << Boxes[0].Text;
    Select(Question(1, 1));
    Toggle(2);
    // Nothing could be shown, so nothing was taken from the boxes: unanswered, and the row keeps its text.
    Answer = ui::mrYes;
    Return();
    // The second box is the question on return. X002 has its answer "3", so X001 is the one
    // counted as open.
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text, "你还有1小题没有回答，真的要返回主界面吗？");
    ASSERT_TRUE(Left());
    EXPECT_EQ(Stored("X001"), db::Value("1x"));
    EXPECT_EQ(Stored("X002"), db::Value("3"));
}

TEST_F(SelectFormTest, ShowsTheGroupLabelsWholeAReadOnlyQuestionTextAndSitsInTheScreensCentre) {
    AddPaper(2, 2);
    Open();
    QTreeWidget* tree = Form->TreeView1;
    EXPECT_EQ(Group(0)->text(0), "单项选择题(每题1分)");
    EXPECT_EQ(Group(1)->text(0), "多项选择题(每题2分)");
    // Every label fits the tree's width: nothing is cut off or hidden sideways.
    EXPECT_LE(tree->header()->sectionSize(0), tree->viewport()->width());
    for (int g = 0; g < 2; ++g) {
        const QRect r = tree->visualItemRect(Group(g));
        EXPECT_GE(r.left(), 0);
        // The left edge, the icon and the text width together are what the label needs. A sum
        // beyond the viewport would mean the text is cut off.
        EXPECT_LE(
            r.left() + tree->iconSize().width() + tree->fontMetrics().horizontalAdvance(Group(g)->text(0)),
            tree->viewport()->width());
    }

    Select(Question(0, 0));
    const QString shown = Form->Memo1->toPlainText();
    Form->Memo1->setFocus();
    QTest::keyClicks(Form->Memo1, "xyz");
    EXPECT_TRUE(Form->Memo1->isReadOnly());
    EXPECT_EQ(Form->Memo1->toPlainText(), shown);

    // Pending events run first, so the position is read after the window has settled. The
    // tolerance of 2 allows for rounding when the centres are halved.
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((Form->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(SelectFormTest, AFailedStoreKeepsTheWindowOpenWithEveryAnswer) {
    AddPaper(1, 1);
    Open();
    Select(Question(1, 0));
    // Box 0 is written as "1" when the next question is selected. The choice B for A001 is still
    // on display when the table disappears, so it is the answer at risk.
    Toggle(0);
    Select(Question(0, 0));
    Choose(" B. ");
    ExecuteElsewhere("alter table 考生试题 rename to 考生试题_away");
    // The write fails, so the window must stay and the main window must stay hidden. The boxes
    // must all be errors: asking whether to leave would offer to drop the answer.
    Return();
    EXPECT_FALSE(Boxes.empty());
    for (const auto& b : Boxes) EXPECT_EQ(b.Kind, ui::TBoxKind::Error);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Main->isVisible());

    ExecuteElsewhere("alter table 考生试题_away rename to 考生试题");
    Boxes.clear();
    // With the table back, the same window is left without any new input, so "2" can come only
    // from what it had kept.
    Return();
    EXPECT_TRUE(Boxes.empty());
    ASSERT_TRUE(Left());
    EXPECT_EQ(Stored("A001"), db::Value("2"));
    EXPECT_EQ(Stored("X001"), db::Value("1"));
}

}  // namespace
}  // namespace quarnel
