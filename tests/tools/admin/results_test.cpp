/*
 * Fills a bank through the client's own record writers and checks what the administrator's results
 * and reset commands make of it. The fixture's single data module plays one workstation after
 * another: a candidate is chosen, the section scores are prepared, the exam is marked started and
 * sections are written, in that order. The tests then run the tool or call its functions directly,
 * and compare exit status, output and stored rows. They share three candidates at different stages
 * (handed in, still running, never started), so a change to the setup shifts the rows expected by
 * several tests.
 */
#include "admin/Results.h"
#include "AdminRun.h"
#include "Backends.h"
#include "admin/AdminOps.h"
#include "common/Lines.h"
#include "session/ExamData.h"
#include "session/RecordWrites.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace quarnel {
namespace {

using test::Admin;
using test::ConfigArg;

// Results of candidates whose records the client's own writers filled.
class Results : public ::testing::TestWithParam<test::Backend> {
  protected:
    void SetUp() override {
        inst.AddCandidate("01010000001", "张三");
        inst.AddCandidate("01010000002", "李四");
        inst.AddCandidate("01010000003", "王五", 3000);
        module = std::make_unique<TExamData>(inst.Config());
        module->sysconn.Connect();

        // A finished exam: what the session start, the typing test and the final grading write.
        As("01010000001");
        InitSectionScores(*module);
        WriteExamStatus(*module, 1);
        // A last field of -1 marks a right answer; 1 and 0 count nothing. The two right lines here
        // give one mark each, while a right line of section 1 gives two.
        WriteSectionScore(*module, 0,
                          JoinLines({"A00001,0,,0,2,-1,", "A00002,0,,0,,1,", "A00003,0,,0,3,-1,"}));
        WriteSectionScore(*module, 1, JoinLines({"X00001,0,,0,13,-1,", "X00002,0,,0,1,1,"}));
        WriteSectionScore(*module, 2, "C00001,1,type,7,,-1,");
        // From this section on the fourth field holds tenths of a mark: 20 with -1 gives 2 marks,
        // and the 10 with 1 adds nothing.
        WriteSectionScore(*module, 3,
                          JoinLines({"D00001,2,建立文件夹,20,-1,-1,", "D00001,1,删除文件,10,-1,1,"}));
        WriteSectionScore(*module, 4, "E00001,11,标题字体,15,黑体,-1,");
        WriteSectionScore(*module, 5,
                          JoinLines({"F00001~100~求和~25~=B2+C2~-1~", "F00001~15~加粗~10~False~0~"}));
        WriteSectionScore(*module, 6, "G00001,90,标题,5,数据处理,-1,");
        WriteTotalScore(*module, 17);

        // An exam still running: started, typing not taken, nothing graded.
        As("01010000002");
        // The preparation leaves typing at 0 marks and the other six sections without a result,
        // which this candidate's row shows as one 0 among dashes.
        InitSectionScores(*module);
        WriteExamStatus(*module, 1);
    }
    void TearDown() override { module.reset(); }
    // The writers store to the candidate that kszkh names, so this must come before any write
    // meant for another.
    void As(const std::string& zkh) { module->kszkh = zkh; }

    test::AnyInstallation inst{GetParam()};
    std::unique_ptr<TExamData> module;
};

QUARNEL_ON_BOTH_BACKENDS(Results);

// Both started candidates have status 1, yet the graded one alone is shown as handed in (是), so
// that column can't rest on the status.
TEST_P(Results, DecodeWhatTheClientWroteAndCountAsTheFinalGrading) {
    // When the work was last sealed is read from the seal's table, never from its enciphered data.
    for (const char* sj : {"2027-01-02 09:30:00.000", "2027-01-02 10:55:12.345"})
        inst.Bank().Execute(
            "insert into 作业封存 (zkh, item, sj, event, data) values ('01010000001', "
            "'wordst.doc', :sj, :ev, :d)",
            {{"sj", db::Value(sj)},
             {"ev", db::Value(sj[12] == '9' ? "leave" : "hand-in")},
             {"d", db::Value(db::Blob{1, 2, 3})}});
    // The first candidate now has two seals, and the later one, the hand-in at 10:55, must be the
    // one reported.
    const auto r = Admin(ConfigArg(inst.Config().File) + " results --csv");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // 2 + 2 + 7 + 2 + 1.5 + 2.5 + 0.5 = 17.5, truncated to 17.
    // UTF-8 with a byte-order mark, so that a spreadsheet on a Chinese desktop reads it as such.
    EXPECT_EQ(
        r.Out,
        "\xEF\xBB\xBF准考证号,姓名,剩余秒数,状态,交卷,单选,多选,打字,Windows,Word,Excel,PowerPoint,总分,"
        "存储的总分,最近封存\r\n"
        "01010000001,张三,5400,1,是,2,2,7,2,1.5,2.5,0.5,17,17,2027-01-02 10:55:12.345 hand-in\r\n"
        "01010000002,李四,5400,1,否,-,-,0,-,-,-,-,-,0,-\r\n"
        "01010000003,王五,3000,0,否,-,-,-,-,-,-,-,-,0,-\r\n");
    const auto table = Admin(ConfigArg(inst.Config().File) + " results");
    ASSERT_EQ(table.Status, 0) << table.Err;
    EXPECT_NE(table.Out.find("张三"), std::string::npos);
    EXPECT_NE(table.Out.find("1.5"), std::string::npos);
}

TEST(ResultsArithmetic, SectionsAndTotalFollowTheFinalGrading) {
    struct Case {
        int kind;
        std::string text;
        std::optional<std::int64_t> tenths;
    };
    // Results are in tenths: two right lines of kind 1 give 40, a typing result of 10 gives 100
    // because typing points are whole marks, and kind 3 counts 15 for its one right line out of
    // three. Typing with 0 points stays 0, while an empty text or the word NULL gives no value at
    // all.
    for (const Case& c :
         {Case{0, "A1,0,,0,1,-1,\r\nA2,0,,0,1,0,\r\nA3,0,,0,,1,\r\n", 10},
          Case{1, "X1,0,,0,12,-1,\r\nX2,0,,0,12,-1,\r\n", 40}, Case{2, "C0,1,type,0,,-1,\r\n", 0},
          Case{2, "C1,1,type,10,,-1,\r\n", 100},
          Case{3, "D1,1,a,15,-1,-1,\r\nD1,2,b,15,1,1,\r\nD1,3,c,3,x,0,\r\n", 15},
          Case{5, "F1~10~a~25~x~-1~\r\n", 25}, Case{6, "", std::nullopt}, Case{6, "NULL", std::nullopt}}) {
        EXPECT_EQ(admin::SectionTenths(c.kind, c.text), c.tenths) << c.kind << " " << c.text;
    }
    EXPECT_THROW(admin::SectionTenths(5, "F1,10,a,25,x,-1,"), std::exception) << "Excel lines use \"~\"";
    // 79.5 is stored as 79.
    EXPECT_EQ(admin::ComputeTotal({"", "", "C1,1,type,10,,-1,", "D1,1,a,680,,-1,", "E1,1,a,15,,-1,", "", ""}),
              79);
    // Empty sections add nothing to the total above, 10 + 68 + 1.5, but a section that reads NULL
    // makes the total fail instead of counting as 0.
    EXPECT_THROW(admin::ComputeTotal({"NULL", "", "", "", "", "", ""}), std::exception);
    EXPECT_EQ(admin::FormatTenths(0), "0");
    EXPECT_EQ(admin::FormatTenths(15), "1.5");
    EXPECT_EQ(admin::FormatTenths(-25), "-2.5");
}

// One bad column must cost no more than its own cell: the command fails and names the candidate
// and win_fs, while the typing 0 beside it and the first candidate's row are still printed.
TEST_P(Results, ACorruptRecordIsNamedAndTheOthersAreStillShown) {
    inst.Bank().Execute("update 考生信息 set win_fs = :v where zkh = :z",
                        {{"v", db::Value("ZZ99")}, {"z", db::Value("01010000002")}});
    const auto r = Admin(ConfigArg(inst.Config().File) + " results --csv");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Err.find("01010000002"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("win_fs"), std::string::npos) << r.Err;
    EXPECT_NE(r.Out.find("01010000001,张三,5400,1,是,2,2,7,2,1.5,2.5,0.5,17,17"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("01010000002,李四,5400,1,否,-,-,0,无法解密,"), std::string::npos) << r.Out;
}

TEST_P(Results, ValuesBeyondRangeOrCipherAreShownAsSuch) {
    // Typing points are whole marks: three lines of the largest 32-bit number overflow a 32-bit total.
    As("01010000003");
    InitSectionScores(*module);
    WriteExamStatus(*module, 1);
    // Empty texts are enough for the exam to show as handed in (是), though these sections still
    // appear as dashes.
    for (int k : {0, 1, 3, 4, 5, 6}) WriteSectionScore(*module, k, "");
    const std::string big = "C00001,1,type,2147483647,,-1,";
    // Three times 2147483647 is 6442450941, which the typing column must show in full; the total
    // is reported as out of range (超出范围) instead.
    WriteSectionScore(*module, 2, JoinLines({big, big, big}));
    inst.Bank().Execute("update 考生信息 set zf = :v where zkh = :z",
                        {{"v", db::Value("not hex")}, {"z", db::Value("01010000003")}});
    const auto r = Admin(ConfigArg(inst.Config().File) + " results --csv");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Err.find("01010000003"), std::string::npos) << r.Err;
    EXPECT_NE(r.Out.find("01010000003,王五,3000,1,是,-,-,6442450941,-,-,-,-,超出范围,无法解密,-\r\n"),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(r.Out.find("-2147483648"), std::string::npos) << r.Out;
}

// Columns a text takes on a terminal, for the texts used here: ASCII one, Chinese two.
std::size_t Columns(const std::string& s) {
    std::size_t n = 0;
    // The bytes are taken as unsigned because a signed char would make those above 0x7F negative
    // and count them as ASCII. A lead byte counts two and the continuation bytes 0x80 to 0xBF
    // nothing, so the six bytes of 张三 give 4.
    for (unsigned char c : s)
        if (c < 0x80)
            ++n;
        else if (c >= 0xC0)
            n += 2;
    return n;
}

TEST_P(Results, TheTableAlignsChineseNamesByDisplayWidth) {
    // Four Chinese characters take 12 bytes but 8 columns, and Anna takes 4 of both, so padding by
    // bytes would shift the third column.
    inst.AddCandidate("01010000004", "欧阳小明");
    inst.AddCandidate("01010000005", "Anna");
    const auto r = Admin(ConfigArg(inst.Config().File) + " results");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Every line's third column (the remaining seconds) starts at the same display column.
    std::set<std::size_t> starts;
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < r.Out.size(); ++lines) {
        const std::size_t end = r.Out.find('\n', pos);
        const std::string line = r.Out.substr(pos, end - pos);
        pos = end + 1;
        // Columns are parted by at least two spaces. The first two steps find the start of the
        // name, the next two the start of the remaining seconds.
        std::size_t at = line.find("  ");
        at = line.find_first_not_of(' ', at);
        at = line.find("  ", at);
        at = line.find_first_not_of(' ', at);
        starts.insert(Columns(line.substr(0, at)));
        EXPECT_EQ(line.back() == ' ', false) << "a padded line end: " << line;
    }
    EXPECT_EQ(lines, 6u) << r.Out;
    EXPECT_EQ(starts.size(), 1u) << r.Out;
    EXPECT_NE(r.Out.find("交卷"), std::string::npos) << r.Out;
}

TEST_P(Results, ResetListsWhatItWipesAndAsksFirst) {
    const std::string conf = ConfigArg(inst.Config().File);
    // End of input, a plain no and a broken yes must all count as a refusal, and the list of what
    // would be wiped is printed even so.
    for (const char* answer : {"", "no\n", "y es\n"}) {
        const auto r = Admin(conf + " reset 01010000001", answer);
        EXPECT_NE(r.Status, 0) << answer;
        EXPECT_NE(r.Err.find("nothing changed"), std::string::npos) << r.Err;
        for (const char* listed :
             {"status: 1 -> 0", "total (zf): 17 -> 0", "xz1_fs", "3 score lines", "ppt_fs"})
            EXPECT_NE(r.Out.find(listed), std::string::npos) << listed << "\n" << r.Out;
    }
    EXPECT_EQ(admin::CollectResults(inst.Config(), inst.Bank())[0].Status, "1");
    const auto yes = Admin(conf + " reset 01010000001", "yes\n");
    ASSERT_EQ(yes.Status, 0) << yes.Err;
    EXPECT_EQ(admin::CollectResults(inst.Config(), inst.Bank())[0].Status, "0");
}

TEST_P(Results, ResetLetsTheCandidateStartAfresh) {
    const auto r = Admin(ConfigArg(inst.Config().File) + " reset 01010000001 --yes");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto rows = admin::CollectResults(inst.Config(), inst.Bank());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Status, "0");  // the login takes 0 or less for a first start
    EXPECT_EQ(rows[0].zsj, 5400);
    EXPECT_EQ(rows[0].StoredTotal, "0");
    for (const auto& sec : rows[0].Sections) EXPECT_FALSE(sec.Tenths.has_value());
    // The others keep everything.
    EXPECT_EQ(rows[1].Status, "1");
    // The typing 0 written at this candidate's session start must survive, whereas the reset
    // record has no typing result at all.
    EXPECT_EQ(rows[1].Sections[2].Tenths, 0);

    // The client's next session start writes over the reset record as over a new one.
    As("01010000001");
    InitSectionScores(*module);
    WriteExamStatus(*module, 1);
    EXPECT_EQ(admin::CollectResults(inst.Config(), inst.Bank())[0].Status, "1");

    // The --yes option answers the question but waives no check: an unknown candidate and an exam
    // time of 0 still fail.
    EXPECT_NE(Admin(ConfigArg(inst.Config().File) + " reset 09090909090 --yes").Status, 0);
    EXPECT_NE(Admin(ConfigArg(inst.Config().File) + " reset 01010000001 --time 0 --yes").Status, 0);
}

}  // namespace
}  // namespace quarnel
