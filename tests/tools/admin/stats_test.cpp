// The review as a spreadsheet opens it, and the statistics of the questions, on a bank whose records the
// client's own writers filled; the figures were worked out by hand.
#include "admin/Stats.h"
#include "AdminRun.h"
#include "admin/AdminOps.h"
#include "admin/QuestionPack.h"
#include "admin/Results.h"
#include "admin/ToolScopes.h"
#include "common/Lines.h"
#include "platform/office/Automation.h"
#include "session/ExamData.h"
#include "session/RecordWrites.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace quarnel {
namespace {

using test::Admin;
using test::ConfigArg;

// The records below also use C, D, E, G and X numbers that this pack doesn't hold, and the
// statistics must still count them. Answers are letters here but positions in the records: B is 2
// and C is 3.
constexpr const char* kPack = R"(questions:
  - number: A00001
    text: 一
    options: [甲, 乙, 丙, 丁]
    answer: B
  - number: A00002
    text: 二
    options: [甲, 乙, 丙, 丁]
    answer: C
  - number: A00003
    text: 三
    options: [甲, 乙, 丙, 丁]
    answer: C
  - number: F00001
    text: 表
    instructions: ["file,3,,,Excelst.xls,"]
    grade:
      - {id: 100, object: D2, value: "=B2+C2", text: 求和, points: 25}
      - {id: 15, object: A1, value: "True", text: 加粗, points: 10}
)";

class Review : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto pack = admin::ReadQuestionPack(kPack, "pack.yaml");
        admin::StoreQuestions(inst.Bank(), pack, false, "pack.yaml");
        inst.AddCandidate("01010000001", "张三");
        inst.AddCandidate("01010000002", "=1+1");  // a name a spreadsheet would take for a formula
        inst.AddCandidate("01010000003", "王五", 3000);
        m = std::make_unique<TExamData>(inst.Config());
        m->sysconn.Connect();
        // Two candidates handed in, as the final grading writes them; the third never started.
        m->kszkh = "01010000001";
        InitSectionScores(*m);
        WriteExamStatus(*m, 1);
        WriteSectionScore(*m, 0, JoinLines({"A00001,0,,0,2,-1,", "A00002,0,,0,,1,", "A00003,0,,0,3,-1,"}));
        WriteSectionScore(*m, 1, JoinLines({"X00001,0,,0,13,-1,", "X00002,0,,0,1,1,"}));
        WriteSectionScore(*m, 2, "C00001,1,type,7,,-1,");
        WriteSectionScore(*m, 3, JoinLines({"D00001,2,建立文件夹,20,-1,-1,", "D00001,1,删除文件,10,-1,1,"}));
        WriteSectionScore(*m, 4, "E00001,11,标题字体,15,黑体,-1,");
        WriteSectionScore(*m, 5, JoinLines({"F00001~100~求和~25~=B2+C2~-1~", "F00001~15~加粗~10~False~0~"}));
        WriteSectionScore(*m, 6, "G00001,90,标题,5,数据处理,-1,");
        WriteTotalScore(*m, 17);
        m->kszkh = "01010000002";
        InitSectionScores(*m);
        WriteExamStatus(*m, 1);
        // The first candidate had A00001 right and A00002 wrong; here it is the other way round,
        // so both questions come out at one right in two.
        WriteSectionScore(*m, 0, JoinLines({"A00001,0,,0,3,1,", "A00002,0,,0,3,-1,"}));
        WriteSectionScore(*m, 1, "X00001,0,,0,13,-1,");
        WriteSectionScore(*m, 2, "C00001,1,type,5,,-1,");
        // The last field decides: the second line counts its 10 tenths through the -1 although the
        // field before it is 0, which gives 2 + 1 = 3 marks.
        WriteSectionScore(*m, 3, JoinLines({"D00001,2,建立文件夹,20,-1,-1,", "D00001,1,删除文件,10,0,-1,"}));
        // An empty section counts 0 marks but draws no question, so E00001 stays at one draw.
        WriteSectionScore(*m, 4, "");
        WriteSectionScore(*m, 5, JoinLines({"F00001~100~求和~25~=B2*C2~0~", "F00001~15~加粗~10~True~-1~"}));
        WriteSectionScore(*m, 6, "");
        WriteTotalScore(*m, 12);
    }

    test::Installation inst;
    std::unique_ptr<TExamData> m;
};

// 1 + 2 + 5 + 3 + 0 + 1 + 0 = 12 for the second; the first is the results suite's 17.
TEST_F(Review, StatsGiveTheFiguresWorkedOutByHand) {
    const auto results = admin::CollectResults(inst.Config(), inst.Bank());
    const auto st = admin::ComputeStats(results, admin::CollectDetail(inst.Bank(), results));
    struct Q {
        const char* no;
        int drawn;
        const char* share;
        double mean;
    };
    // The share counts points, not marks. D00001 has 3 of 4 points right over the two candidates,
    // hence 75.0%, although the marks are 5 of 6; its mean is (2 + 3) / 2 = 2.5. F00001 has 2 of 4
    // points right, and marks of 2.5 and 1 give a mean of 1.75. Typing shows 100.0% with 7 and 5
    // marks because both lines end in -1.
    const Q expected[] = {{"A00001", 2, "50.0%", 0.5},  {"A00002", 2, "50.0%", 0.5},
                          {"A00003", 1, "100.0%", 1},   {"C00001", 2, "100.0%", 6},
                          {"D00001", 2, "75.0%", 2.5},  {"E00001", 1, "100.0%", 1.5},
                          {"F00001", 2, "50.0%", 1.75}, {"G00001", 1, "100.0%", 0.5},
                          {"X00001", 2, "100.0%", 2},   {"X00002", 1, "0.0%", 0}};
    // Fatal on a mismatch, since the loop reads both lists at the same index. The questions come
    // in order of their numbers.
    ASSERT_EQ(st.Questions.size(), std::size(expected));
    for (std::size_t i = 0; i < st.Questions.size(); ++i) {
        SCOPED_TRACE(expected[i].no);
        EXPECT_EQ(st.Questions[i].Question, expected[i].no);
        EXPECT_EQ(st.Questions[i].Drawn, expected[i].drawn);
        EXPECT_EQ(admin::FormatShare(st.Questions[i].Share()), expected[i].share);
        EXPECT_DOUBLE_EQ(st.Questions[i].MeanMarks(), expected[i].mean);
    }
    // Each point is written as question#index, check id, right/drawn. The index is the place of
    // the line within its question, counted from 1, and not the id: D00001#1 is check 2. Choice
    // and typing questions yield no points.
    std::vector<std::string> points;
    for (const auto& p : st.Points)
        points.push_back(p.Question + "#" + std::to_string(p.Index) + " " + std::to_string(p.CheckId) + " " +
                         std::to_string(p.Right) + "/" + std::to_string(p.Drawn));
    EXPECT_EQ(points, (std::vector<std::string>{"D00001#1 2 2/2", "D00001#2 1 1/2", "E00001#1 11 1/1",
                                                "F00001#1 100 1/2", "F00001#2 15 1/2", "G00001#1 90 1/1"}));
    // Totals are counted in bands of ten. 17 and 12 both fall into 10-19, the band below is listed
    // though empty, and the mean is 29 / 2 = 14.5. The third candidate has no total and is left
    // out.
    ASSERT_EQ(st.Totals.size(), 2u);
    EXPECT_EQ(st.Totals[0].Count, 0);
    EXPECT_EQ(st.Totals[1].From, 10);
    EXPECT_EQ(st.Totals[1].Count, 2);
    EXPECT_EQ(st.WithTotal, 2);
    EXPECT_DOUBLE_EQ(st.MeanTotal, 14.5);

    const auto text = Admin(ConfigArg(inst.Config().File) + " stats");
    ASSERT_EQ(text.Status, 0) << text.Err;
    for (const char* row : {"D00001", "75.0%", "2.5", "F00001", "1.75", "10-19", "mean 14.5"})
        EXPECT_NE(text.Out.find(row), std::string::npos) << row << "\n" << text.Out;
}

// The office opens the workbook: admission numbers are texts with their zeros, marks are numbers, a
// candidate without a total shows "-", and the detail names each point's key beside the candidate's value.
TEST_F(Review, TheResultsWorkbookOpensInTheOfficeWithTextsAndNumbers) {
    test::TempDir dir;
    const std::string book = dir.Path() + "/results.xlsx";
    const auto r = Admin(ConfigArg(inst.Config().File) + " results --xlsx " + book + " --detail");
    ASSERT_EQ(r.Status, 0) << r.Err;
    ASSERT_TRUE(std::filesystem::exists(book));

    // Opened before Attach and declared ahead of the office objects, so it is the last of them to
    // be destroyed.
    admin::TPrivateOffice scope(inst.Config(), "quarnel-test-results");
    office::ObjectRef app = office::Attach("excel.application");
    using office::ToObject;
    using office::Variant;
    auto opened =
        ToObject(ToObject(app->Get("Workbooks"), "Workbooks")->Call("Open", {Variant(book)}), "Open");
    // Sheets are counted from 1. The value keeps its type, which lets the checks below tell a text
    // from a number.
    auto cell = [&](int sheet, const char* ref) {
        auto ws = ToObject(opened->Get("Worksheets", {Variant(std::int64_t{sheet})}), "Sheet");
        return ToObject(ws->Get("Range", {Variant(std::string(ref))}), "Range")->Get("Value");
    };
    EXPECT_EQ(ToObject(opened->Get("Worksheets"), "Worksheets")->Get("Count").AsInteger(), 3);
    // 总分: 准考证号, 姓名, 剩余秒数, 状态, 交卷, 总分, 存储的总分
    const Variant head = cell(1, "A1"), zkh = cell(1, "A2"), total = cell(1, "F2"), none = cell(1, "F4"),
                  seconds = cell(1, "C4"), name = cell(1, "B3");
    ASSERT_TRUE(head.IsText());
    EXPECT_EQ(head.AsText(), "准考证号");
    ASSERT_TRUE(zkh.IsText()) << "the admission number is no text";
    EXPECT_EQ(zkh.AsText(), "01010000001");
    ASSERT_TRUE(total.IsReal());
    EXPECT_EQ(total.AsReal(), 17.0);
    // The heading takes row 1, so F4 belongs to the third candidate, who never started and has no
    // total to show.
    ASSERT_TRUE(none.IsText());
    EXPECT_EQ(none.AsText(), "-");
    ASSERT_TRUE(seconds.IsReal());
    EXPECT_EQ(seconds.AsReal(), 3000.0);
    ASSERT_TRUE(name.IsText());
    // Evaluated as a formula, the cell would hold 2.
    EXPECT_EQ(name.AsText(), "=1+1") << "a name became a formula";
    // 各部分: the Word section of the first is 1.5 marks.
    const Variant word = cell(2, "G2");
    ASSERT_TRUE(word.IsReal());
    EXPECT_EQ(word.AsReal(), 1.5);
    // 评分点: the first spreadsheet point of the first candidate, with the key from the bank.
    bool found = false;
    // The bound ends the search when the row is missing, and the check on found then fails. It
    // stops at the first match, so check 100 must be listed before check 15.
    for (int row = 2; row < 40 && !found; ++row) {
        const std::string at = std::to_string(row);
        const Variant q = cell(3, ("D" + at).c_str());
        if (!q.IsText() || q.AsText() != "F00001" || cell(3, ("A" + at).c_str()).AsText() != "01010000001")
            continue;
        found = true;
        EXPECT_EQ(cell(3, ("F" + at).c_str()).AsReal(), 100.0);
        EXPECT_EQ(cell(3, ("G" + at).c_str()).AsText(), "D2");
        EXPECT_EQ(cell(3, ("I" + at).c_str()).AsText(), "=B2+C2");
        EXPECT_EQ(cell(3, ("J" + at).c_str()).AsText(), "=B2+C2");
        EXPECT_EQ(cell(3, ("L" + at).c_str()).AsReal(), 2.5);
    }
    EXPECT_TRUE(found);
    // Closed without saving before Quit, so the office has no changed workbook to ask about.
    opened->Call("Close", {Variant(false)});
    app->Call("Quit");

    // The CSV makes the same name safe.
    const auto csv = Admin(ConfigArg(inst.Config().File) + " results --csv");
    // A CSV field has no type to mark it as text, so the name gets a leading apostrophe here,
    // while the workbook keeps it unchanged.
    EXPECT_NE(csv.Out.find("01010000002,'=1+1,"), std::string::npos) << csv.Out;
    EXPECT_NE(csv.Out.find("01010000003,王五,3000,0,否,-,-,-,-,-,-,-,-,"), std::string::npos) << csv.Out;
}

}  // namespace
}  // namespace quarnel
