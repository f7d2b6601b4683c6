/*
 * Checks TObjectiveModel in two ways: the SelectModelTest cases run it on a real candidate
 * database, while the SelectAnswerForm cases call its static functions on bare node records. In
 * the database cases the rows are added first, because Load builds the two groups from what the
 * table then holds. Answers are next set in the records in memory, and SaveNow or StoreAndClear
 * carries them to the table. The result is read back through a separate connection, so an answer
 * that sits only in memory does not pass.
 */
#include "exam/ObjectiveModel.h"

#include "SelectFixture.h"

namespace quarnel {
namespace {

using test::SelectFixture;

class SelectModelTest : public SelectFixture {};

// The C and D rows lie between the others, so a question's number must count within its group:
// A002 is the fourth row added, yet its label is 第2小题.
TEST_F(SelectModelTest, BuildsBothGroupsFromTheirQuestionsOnly) {
    Add({"A001", "题一", "a", "b", "c", "d", "3"});
    Add({"C001", "打字"});
    Add({"X001", "多一", "p", "q", "r", "s", "24", db::Value("13")});
    Add({"A002", "题二", "e", "f", "g", "h", "2", db::Value("")});
    Add({"D001", "Windows"});
    TObjectiveModel m(Data());
    m.Load();

    const auto& g = m.Groups();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].Text, "单项选择题(每题1分)");
    EXPECT_EQ(g[1].Text, "多项选择题(每题2分)");
    for (const auto& group : g) {
        // A group is told from a question by its empty number; SingleItems and ImageIndex are
        // tried on such a node further down.
        EXPECT_EQ(group.Data->st_no, "");
        EXPECT_EQ(group.Data->lr, "请在左边选择试题！");
        EXPECT_FALSE(group.Data->flag);
    }
    EXPECT_TRUE(g[0].Data->txFlag);
    EXPECT_FALSE(g[1].Data->txFlag);

    ASSERT_EQ(g[0].Questions.size(), 2u);
    ASSERT_EQ(g[1].Questions.size(), 1u);
    const node& a1 = *g[0].Questions[0].Data;
    EXPECT_EQ(g[0].Questions[0].Text, "第1小题");
    EXPECT_EQ(g[0].Questions[1].Text, "第2小题");
    EXPECT_EQ(a1.st_no, "A001");
    EXPECT_EQ(a1.lr, "单项选题第1小题\r\n题一");
    EXPECT_EQ(a1.item1 + a1.item2 + a1.item3 + a1.item4, "abcd");
    EXPECT_EQ(a1.stda, "3");
    EXPECT_TRUE(a1.txFlag);
    EXPECT_FALSE(a1.flag);
    // A Null answer and an empty one both arrive as empty text. Only flag keeps them apart: false
    // here, true for A002 below.
    EXPECT_EQ(a1.ksda, "");

    // An empty answer that is not Null was given: answered, yet it counts as unanswered.
    const node& a2 = *g[0].Questions[1].Data;
    EXPECT_EQ(a2.lr, "单项选题第2小题\r\n题二");
    EXPECT_TRUE(a2.flag);
    EXPECT_EQ(a2.ksda, "");

    const node& x1 = *g[1].Questions[0].Data;
    EXPECT_EQ(g[1].Questions[0].Text, "第1小题");
    EXPECT_EQ(x1.lr, "多项选择题第1小题\r\n多一");
    EXPECT_FALSE(x1.txFlag);
    EXPECT_TRUE(x1.flag);
    EXPECT_EQ(x1.ksda, "13");
    EXPECT_EQ(x1.stda, "24");

    // The count goes by the answer text and not by flag: A001 (Null) and A002 (empty) make 2, and
    // X001 with "13" is left out.
    EXPECT_EQ(m.UnansweredCount(), 2);

    // Building again starts afresh.
    m.Load();
    EXPECT_EQ(m.Groups()[0].Questions.size(), 2u);
}

TEST(SelectAnswerForm, TakesTheAnswerAreaIntoTheRecord) {
    node single;
    single.txFlag = true;
    TObjectiveModel::TakeSingle(single, -1);
    EXPECT_EQ(single.ksda, "");
    EXPECT_FALSE(single.flag);
    // The argument is a zero-based position and the stored answer a one-based digit, so 2 becomes
    // "3".
    TObjectiveModel::TakeSingle(single, 2);
    EXPECT_EQ(single.ksda, "3");
    EXPECT_TRUE(single.flag);
    TObjectiveModel::TakeSingle(single, -1);  // no choice leaves the earlier one
    EXPECT_EQ(single.ksda, "3");

    struct Case {
        std::array<bool, 4> checked;
        std::string ksda;
    };
    const Case cases[] = {{{true, false, true, false}, "13"},
                          {{true, true, true, true}, "1234"},
                          {{false, false, false, true}, "4"},
                          {{false, true, false, true}, "24"}};
    // Each checked box adds its one-based digit in ascending order: the first and third boxes give
    // "13".
    for (const Case& c : cases) {
        node multi;
        TObjectiveModel::TakeMultiple(multi, c.checked);
        EXPECT_EQ(multi.ksda, c.ksda);
        EXPECT_TRUE(multi.flag);
    }
    node multi;
    TObjectiveModel::TakeMultiple(multi, {true, false, false, false});
    // Clearing every box replaces the earlier "1" with empty text, unlike a single choice of -1,
    // which leaves the answer alone.
    TObjectiveModel::TakeMultiple(multi, {false, false, false, false});
    EXPECT_EQ(multi.ksda, "");
    EXPECT_TRUE(multi.flag) << "an answer once taken keeps the answered mark";
}

TEST(SelectAnswerForm, ShowsStoredAnswersAndRefusesOnesThatAreNotDigits) {
    node n;
    n.st_no = "A001";
    n.item1 = "一";
    n.item2 = "";
    n.item3 = "三";
    n.item4 = "四";
    // The empty second item is dropped but the others keep their letters, so C stands at position
    // 1 of the list.
    EXPECT_EQ(TObjectiveModel::SingleItems(n), (std::vector<std::string>{" A. 一", " C. 三", " D. 四"}));
    node group;
    group.item1 = "x";
    EXPECT_TRUE(TObjectiveModel::SingleItems(group).empty());

    EXPECT_EQ(TObjectiveModel::SingleChoice(n), -1);  // unanswered
    n.flag = true;
    EXPECT_EQ(TObjectiveModel::SingleChoice(n), -1);  // answered empty
    n.ksda = "2";
    // The digit less one is taken as a position in the shortened list, with no allowance for the
    // dropped item: "2" gives 1, the line that reads C.
    EXPECT_EQ(TObjectiveModel::SingleChoice(n), 1) << "the position among the items shown";
    n.ksda = " 3 ";
    EXPECT_EQ(TObjectiveModel::SingleChoice(n), 2);
    n.ksda = "4";
    EXPECT_EQ(TObjectiveModel::SingleChoice(n), -1) << "past the three items shown";
    n.ksda = "x";
    EXPECT_THROW(TObjectiveModel::SingleChoice(n), AnswerError);
    n.flag = false;
    EXPECT_EQ(TObjectiveModel::SingleChoice(n), -1) << "not answered: not converted";

    node m;
    m.flag = true;
    m.ksda = " 1305";
    // The space and the digits 0 and 5, which match no box, are passed over; 1 and 3 check the
    // first and third. A letter is an error instead, as "1b" shows below.
    EXPECT_EQ(TObjectiveModel::MultipleChecks(m), (std::array<bool, 4>{true, false, true, false}));
    m.ksda = "1234";
    EXPECT_EQ(TObjectiveModel::MultipleChecks(m), (std::array<bool, 4>{true, true, true, true}));
    m.ksda = "1b";
    EXPECT_THROW(TObjectiveModel::MultipleChecks(m), AnswerError);
}

TEST(SelectAnswerForm, PicksTheNodePicture) {
    node group;
    node q;
    q.st_no = "X001";
    EXPECT_EQ(TObjectiveModel::ImageIndex(group, false), imgGroup);
    EXPECT_EQ(TObjectiveModel::ImageIndex(group, true), imgGroup);
    EXPECT_EQ(TObjectiveModel::ImageIndex(q, false), imgUnanswered);
    // Selection outranks the answered state: the picture is imgSelected both before and after flag
    // is set.
    EXPECT_EQ(TObjectiveModel::ImageIndex(q, true), imgSelected);
    q.flag = true;
    EXPECT_EQ(TObjectiveModel::ImageIndex(q, false), imgAnswered);
    EXPECT_EQ(TObjectiveModel::ImageIndex(q, true), imgSelected);
}

TEST_F(SelectModelTest, StoresNonBlankAnswersOnlyAndSkipsQuestionsWithoutARow) {
    Add({"A001", "一"});
    Add({"A002", "二", "a", "b", "c", "d", "1", db::Value("4")});
    Add({"A003", "三"});
    Add({"X001", "多", "a", "b", "c", "d", "12", db::Value("")});
    Add({"X002", "多二"});
    TObjectiveModel m(Data());
    m.Load();
    auto& a = m.Groups()[0].Questions;
    auto& x = m.Groups()[1].Questions;
    a[0].Data->ksda = "2";
    a[1].Data->ksda = "  ";  // blank: the row keeps its 4
    x[1].Data->ksda = "134";
    // This has to come after Load. Deleted earlier, A003 would get no record in the tree and a[2]
    // would not exist.
    ExecuteElsewhere("delete from 考生试题 where st_no = 'A003'");
    a[2].Data->ksda = "1";  // its row is gone: skipped
    m.StoreAndClear();
    EXPECT_TRUE(m.Empty());
    EXPECT_TRUE(m.Groups().empty());
    EXPECT_EQ(Stored("A001"), db::Value("2"));
    EXPECT_EQ(Stored("A002"), db::Value("4"));
    // X001 was loaded with empty text and left so; its row must keep that text and not turn into
    // Null.
    EXPECT_EQ(Stored("X001"), db::Value(""));
    EXPECT_EQ(Stored("X002"), db::Value("134"));
}

TEST_F(SelectModelTest, WritesFromTheLastRecordToTheFirstLocatingIgnoringCase) {
    // Two numbers that differ in case only: both find the first row, and the first record writes last.
    Add({"A001", "大写"});
    Add({"a001", "小写"});
    TObjectiveModel m(Data());
    m.Load();
    auto& a = m.Groups()[0].Questions;
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].Data->st_no, "a001");
    a[0].Data->ksda = "1";
    a[1].Data->ksda = "2";
    // The record for a001 puts "2" into the first row, then the one for A001 overwrites it with
    // "1". The opposite order would leave "2" there.
    m.StoreAndClear();
    db::Connection other;
    other.SetParams(Data().ksconn.Params());
    other.Connect();
    std::vector<std::string> cols;
    // Both rows are fetched in rowid order and told apart by position; the second, which neither
    // write reached, must still be Null.
    auto rows = other.Select("select st_no, ksda from 考生试题 order by rowid", {}, &cols);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Values[1], db::Value("1"));
    EXPECT_TRUE(rows[1].Values[1].IsNull());
}

TEST_F(SelectModelTest, SavingOnLeaveKeepsThePaperAsLeavingTheWindowWould) {
    Add({"X001", "多", "a", "b", "c", "d", "12"});                     // Null
    Add({"X002", "多二", "a", "b", "c", "d", "12", db::Value("")});    // empty text
    Add({"X003", "多三", "a", "b", "c", "d", "12", db::Value("23")});  // answered before
    TObjectiveModel m(Data());
    m.Load();
    auto& x = m.Groups()[1].Questions;
    for (auto& q : x) {
        TObjectiveModel::TakeMultiple(*q.Data, {true, false, false, true});
        // The value has to be in the file right after this call, while the record stays in the
        // tree for further edits.
        m.SaveNow(*q.Data);
        EXPECT_EQ(Stored(q.Data->st_no), db::Value("14")) << q.Data->st_no;
    }
    // Blanked again: each row gets back exactly what it held when the tree was built.
    for (auto& q : x) {
        TObjectiveModel::TakeMultiple(*q.Data, {false, false, false, false});
        // StoreAndClear skips blank answers, so a row that was never saved early simply keeps its
        // loaded value. Here SaveNow has already put "14" in the row, so a blank has to undo that:
        // X001 goes back to Null, X002 to empty text and X003 to "23".
        m.SaveNow(*q.Data);
    }
    EXPECT_TRUE(Stored("X001").IsNull());
    EXPECT_EQ(Stored("X002"), db::Value(""));
    EXPECT_EQ(Stored("X003"), db::Value("23"));
    m.SaveNow(*m.Groups()[1].Data);  // a group node has no row
    // The records are blank by now, so this pass must leave the restored values as they are.
    m.StoreAndClear();
    EXPECT_TRUE(Stored("X001").IsNull());
    EXPECT_EQ(Stored("X002"), db::Value(""));
    EXPECT_EQ(Stored("X003"), db::Value("23"));
}

TEST_F(SelectModelTest, AFailedWriteKeepsEveryRecordForTheNextTry) {
    AddPaper(2, 1);
    TObjectiveModel m(Data());
    m.Load();
    m.Groups()[0].Questions[0].Data->ksda = "3";
    m.Groups()[1].Questions[0].Data->ksda = "12";
    // With the table renamed the write throws, and the tree must not have been cleared by then:
    // its records are the only copy of the answers not yet stored.
    ExecuteElsewhere("alter table 考生试题 rename to 考生试题_away");
    EXPECT_THROW(m.StoreAndClear(), db::DbError);
    ASSERT_FALSE(m.Empty());
    EXPECT_EQ(m.Groups()[1].Questions[0].Data->ksda, "12");
    ExecuteElsewhere("alter table 考生试题_away rename to 考生试题");
    // The call is repeated without a new Load, so what reaches the table comes from the records
    // that were kept.
    m.StoreAndClear();
    EXPECT_EQ(Stored("A001"), db::Value("3"));
    EXPECT_EQ(Stored("X001"), db::Value("12"));
    EXPECT_TRUE(Stored("A002").IsNull());
}

}  // namespace
}  // namespace quarnel
