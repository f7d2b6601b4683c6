/*
 * Imports question packs written in YAML through the import-questions command and reads the
 * question table back, on both database backends. The fixture gives each test its own installation
 * and a folder for the pack file. One good pack is the base: it is stored as it stands, spoilt in
 * one place at a time to see the fault's line named, and used as the stored state for a
 * replacement. The last test calls the pack reader directly, to see several faults gathered in one
 * error.
 */
#include "AdminRun.h"
#include "Backends.h"
#include "admin/QuestionPack.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quarnel {
namespace {

using test::Admin;
using test::ConfigArg;

const char* const kGoodPack = R"(questions:
  - number: A00001
    text: 第一小题
    options: [甲, 乙, 丙, 丁]
    answer: B
    note: 解析
    comment: 备注
  - number: X00001
    text: 多选
    options: [甲, 乙, 丙]
    answer: CA
  - number: X00002
    text: 多选二
    options: [甲, 乙, 丙, 丁]
    answer: 124
  - number: C00001
    text: 打字原文。
  - number: D00001
    text: 建立文件夹
    environment: ['1,练习,,', '2,练习\旧.txt,,']
    grade:
      - {id: 2, object: 练习\新建, value: "-1", text: 建立文件夹, points: 20}
      - '1,练习\旧.txt,1,删除旧文件,10,,1,'
  - number: F00001
    text: 表格
    instructions: ["file,3,,,Excelst.xls,"]
    grade:
      - {id: 100, object: D2, value: "=B2+C2", text: 求和, points: 25}
)";

struct PackFixture : ::testing::TestWithParam<test::Backend> {
    test::AnyInstallation inst{GetParam()};
    test::TempDir dir;
    // Members are initialised in the order of their declaration, so inst must stay above conf.
    std::string conf = ConfigArg(inst.Config().File);

    // Each call overwrites the same file, so a pack must be imported before the next one is
    // written.
    std::string Pack(const std::string& text) {
        const std::string path = dir.Path() + "/pack.yaml";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The tests pick columns by position: 0 is the number, 1 the text, 2 to 5 the options, 6 the
    // answer, 8 the environment or instruction lines, 9 the note or key, 10 the comment. The order
    // by number makes A00001 the first row.
    std::vector<db::Row> Questions() {
        return inst.Bank().Select(
            "select st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_da, ksda, st_hj, st_da1, "
            "st_comment "
            "from 试题 order by st_no",
            {}, nullptr);
    }
};

QUARNEL_ON_BOTH_BACKENDS(PackFixture);

TEST_P(PackFixture, AGoodPackIsStoredInTheBanksForms) {
    const auto r = Admin(conf + " import-questions " + Pack(kGoodPack));
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto rows = Questions();
    ASSERT_EQ(rows.size(), 6u);
    // A missing number is reported and answered with 11 empty values, one for each selected
    // column, so the indexing in the checks stays in range.
    auto row = [&](const std::string& no) {
        for (const auto& q : rows)
            if (q.Values[0].AsText() == no) return q.Values;
        ADD_FAILURE() << no;
        return std::vector<db::Value>(11);
    };
    EXPECT_EQ(row("A00001")[2].AsText(), "甲");
    // Letters are stored as option positions, so B becomes 2.
    EXPECT_EQ(row("A00001")[6].AsText(), "2");
    // A choice question's note goes to the same column that holds the grading key of an operation
    // question.
    EXPECT_EQ(row("A00001")[9].AsText(), "解析");
    EXPECT_EQ(row("A00001")[10].AsText(), "备注");
    EXPECT_TRUE(row("A00001")[7].IsNull()) << "ksda starts Null";
    // The answer CA is stored in ascending order: A is 1 and C is 3, which gives 13.
    EXPECT_EQ(row("X00001")[6].AsText(), "13");
    // Only three options were given, so the fourth is Null.
    EXPECT_TRUE(row("X00001")[5].IsNull());
    EXPECT_EQ(row("X00002")[6].AsText(), "124");
    EXPECT_TRUE(row("C00001")[6].IsNull()) << "the typing budget starts empty";
    // Each line is closed with \r\n, the last one included.
    EXPECT_EQ(row("D00001")[8].AsText(), "1,练习,,\r\n2,练习\\旧.txt,,\r\n");
    // The mapping form leaves one field out and it is stored as 0, while the ready line keeps its
    // own 1.
    EXPECT_EQ(row("D00001")[9].AsText(),
              "2,练习\\新建,-1,建立文件夹,20,,0,\r\n1,练习\\旧.txt,1,删除旧文件,10,,1,\r\n");
    EXPECT_EQ(row("F00001")[8].AsText(), "file,3,,,Excelst.xls,\r\n");
    // Excel points are joined with ~, not with commas.
    EXPECT_EQ(row("F00001")[9].AsText(), "100~D2~=B2+C2~求和~25~~0~\r\n");
}

TEST_P(PackFixture, APackWithABadLineIsRefusedWholeAndNamesTheLine) {
    struct Case {
        std::string replace, with;  // one change to the good pack
        const char* named;
    };
    const Case cases[] = {
        {"number: X00002", "number: Y00002", "line 12"},   // no such kind letter
        {"number: X00002", "number: X000002", "line 12"},  // wider than 6
        {"answer: 124", "answer: 421", "line 15"},         // not ascending
        {"answer: B", "answer: BC", "line 5"},             // one option for single choice
        {"answer: B", "answer: E", "line 5"},              // no such option
        {"answer: CA", "answer: CD", "line 11"},           // option D is empty
        {"text: 打字原文。", "text: 打字原文。\n    answer: \"900\"",
         "line 18"},  // the typing budget is not a key
        {"{id: 100, object: D2,", "{id: 100, object: \"D2~E2\",",
         "line 28"},  // the Excel separator in a field
        {"'1,练习\\旧.txt,1,删除旧文件,10,,1,'", "'1,练习\\旧.txt,1,删除旧文件,10,,1'", "line 23"},
        {"{id: 2,", "{id: zwei,", "line 22"},
        {"options: [甲, 乙, 丙]", "options: [甲, 乙, 丙]\n    answers: 2", "line 11"},  // unknown field
        {"'1,练习,,'", "'x,练习,,'", "line 20"},                       // environment ID not a number
        {"file,3,,,Excelst.xls,", "file,3,,,Excelst.xls", "line 26"},  // instruction without closing comma
        // Paths that would leave the working folder, refused as the session build would refuse them.
        {"'1,练习,,'", "'1,..\\..\\..\\etc\\cron.d,,'", "line 20"},
        {"'2,练习\\旧.txt,,'", "'2,../../../etc/passwd,,'", "line 20"},
        {"file,3,,,Excelst.xls,", "file,3,,,..\\..\\Excelst.xls,", "line 26"},
        {"file,3,,,Excelst.xls,", "file,3,,,C:\\Excelst.xls,", "line 26"},
    };
    for (const Case& c : cases) {
        std::string pack = kGoodPack;
        // Only the first match is changed. "options: [甲, 乙, 丙]" with its closing bracket passes
        // over A00001, whose list goes on, and hits X00001.
        const auto at = pack.find(c.replace);
        // Stops with the search text if the good pack was edited and no longer contains it.
        ASSERT_NE(at, std::string::npos) << c.replace;
        pack.replace(at, c.replace.size(), c.with);
        const auto r = Admin(conf + " import-questions " + Pack(pack));
        EXPECT_NE(r.Status, 0) << c.with;
        EXPECT_NE(r.Err.find(std::string(c.named) + ":"), std::string::npos) << c.with << "\n" << r.Err;
        // The cases share one bank, so it must still be empty after each of them.
        EXPECT_TRUE(Questions().empty()) << "a refused pack stored questions: " << c.with;
    }
}

TEST_P(PackFixture, AStoredNumberIsReplacedOnlyWhenAsked) {
    ASSERT_EQ(Admin(conf + " import-questions " + Pack(kGoodPack)).Status, 0);
    // This pack is a bare list without the "questions:" key, and its answers are given as digits.
    // One number is stored already and the other is new.
    const std::string changed = Pack(
        "- number: A00001\n  text: 改过\n  options: [a, b]\n  answer: 1\n"
        "- number: A00002\n  text: 新\n  options: [a, b]\n  answer: 2\n");
    const auto refused = Admin(conf + " import-questions " + changed);
    EXPECT_NE(refused.Status, 0);
    EXPECT_NE(refused.Err.find("A00001"), std::string::npos) << refused.Err;
    // A00002 alone could have been stored and would have made 7 rows. The count of 6 shows that
    // the refusal covers the new question as well.
    EXPECT_EQ(Questions().size(), 6u) << "the transaction stored part of the pack";

    const auto replaced = Admin(conf + " import-questions --replace " + changed);
    ASSERT_EQ(replaced.Status, 0) << replaced.Err;
    EXPECT_NE(replaced.Out.find("2 questions stored, 1 of them in the place of stored ones: A00001\n"),
              std::string::npos)
        << replaced.Out;
    const auto rows = Questions();
    // Six stored rows and the new A00002. A00001 was overwritten in place and adds none.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].Values[1].AsText(), "改过");
    EXPECT_EQ(rows[0].Values[6].AsText(), "1");
}

TEST_P(PackFixture, EveryFaultOfAPackIsListed) {
    try {
        admin::ReadQuestionPack("- number: Q1\n  text: a\n- number: A1\n  text: b\n  options: [x]\n",
                                "p.yaml");
        FAIL() << "accepted";
    } catch (const admin::AdminError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("p.yaml, line 1:"), std::string::npos) << m;
        EXPECT_NE(m.find("p.yaml, line 3:"), std::string::npos) << m;  // no answer
    }
    // Text that is not valid YAML must arrive as an AdminError as well, not as the parser's own
    // exception.
    EXPECT_THROW(admin::ReadQuestionPack("questions: [", "p.yaml"), admin::AdminError);
    // A pack without questions is refused, not accepted as an import of nothing.
    EXPECT_THROW(admin::ReadQuestionPack("questions: []", "p.yaml"), admin::AdminError);
}

}  // namespace
}  // namespace quarnel
