// Keys filled at import from a task's model answer, and the demo's keys, which are made that way,
// checked by check-key on the untouched task documents of a first start.
#include "AdminRun.h"
#include "admin/GradeCommand.h"
#include "common/Lines.h"
#include "session/ExamData.h"
#include "session/Sections.h"
#include "session/SessionBuild.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using test::Admin;
using test::ConfigArg;

std::string Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string Key(db::Connection& bank, const std::string& stNo) {
    const auto rows =
        bank.Select("select st_da1 from 试题 where st_no = :v_stno", {{"v_stno", db::Value(stNo)}}, nullptr);
    return rows.empty() ? std::string("<none>") : rows[0].Values[0].AsText();
}

std::string Pack(const std::string& model, const std::string& grade) {
    return "questions:\n"
           "  - number: D00001\n"
           "    text: 文件操作\n"
           "    environment: ['1,练习,,']\n"
           "    model: " +
           model +
           "\n"
           "    grade:\n" +
           grade;
}

// Covers three ways to give a point: fields without a value, a ready key line whose value is
// empty, and fields with a value that the model must confirm.
const char* const kGrade =
    "      - {id: 2, object: '练习\\成绩', text: 新建文件夹, points: 20}\n"
    "      - '3,练习\\笔记.txt,,内容,20,,0,'\n"
    "      - {id: 1, object: '练习\\旧.txt', value: '1', text: 删除, points: 10}\n";

TEST(ImportKey, EmptyValuesAreFilledFromTheModelAndAFaultStoresNothing) {
    test::Installation inst;
    const std::string conf = ConfigArg(inst.Config().File);
    const std::string dir = inst.Dir() + "/pack";
    fs::create_directories(dir + "/答案/练习/成绩");
    // This text is what the empty value of the second point has to become. No 旧.txt is made, so
    // the given value 1 for the deletion agrees with the model.
    Write(dir + "/答案/练习/笔记.txt", "计算机基础\n");

    // The model is found beside the pack, or in the folder --models names.
    const std::string pack = Write(dir + "/pack.yaml", Pack("答案", kGrade));
    const auto r = Admin(conf + " import-questions '" + pack + "'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Err.find("question D00001: its key from the model"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("[1/3] 正在对　Windows操作题　评分！"), std::string::npos) << r.Err;
    // The same pack again is refused for its stored numbers before any model is graded.
    const auto again = Admin(conf + " import-questions '" + pack + "'");
    // Without --replace a stored number is refused. The word 评分 is part of the progress message,
    // so its absence shows that no grading had begun.
    EXPECT_EQ(again.Status, 1);
    EXPECT_NE(again.Err.find("line 2: number D00001 is in the bank already"), std::string::npos) << again.Err;
    EXPECT_EQ(again.Err.find("评分"), std::string::npos) << "the models were graded first\n" << again.Err;
    // The folder gives -1 and the file its text without the line end, while the third point keeps
    // its own 1. The field that the mappings leave out is stored as 0.
    EXPECT_EQ(Key(inst.Bank(), "D00001"),
              JoinLines({"2,练习\\成绩,-1,新建文件夹,20,,0,", "3,练习\\笔记.txt,计算机基础,内容,20,,0,",
                         "1,练习\\旧.txt,1,删除,10,,0,"}));
    // No 答案 lies beside this pack, so the import can succeed only through --models. It needs
    // --replace because D00001 is stored by now.
    const std::string elsewhere = Write(inst.Dir() + "/other/pack.yaml", Pack("答案", kGrade));
    const auto named = Admin(conf + " import-questions --replace '" + elsewhere + "' --models '" + dir + "'");
    EXPECT_EQ(named.Status, 0) << named.Err;

    struct Case {
        std::string pack;
        std::string says;
    };
    // Each pack has one fault, and the message must name the line of that fault, not the line
    // where the question starts.
    for (const Case& c : {
             // the model lacks the file of the pack's line 14
             Case{Pack("答案", std::string(kGrade) +
                                   "      - {id: 3, object: '练习\\无.txt', text: 无, points: 1}\n"),
                  "pack.yaml, line 14: the model"},
             // a value given that the model contradicts
             Case{
                 Pack("答案", std::string(kGrade) +
                                  "      - {id: 2, object: '练习\\成绩', value: '1', text: 无, points: 1}\n"),
                 "pack.yaml, line 14: the value \"1\" differs from the model's \"-1\""},
             Case{Pack("无此答案", kGrade), "pack.yaml, line 9: model"},
         }) {
        SCOPED_TRACE(c.pack);
        const std::string p = Write(dir + "/pack.yaml",
                                    "questions:\n  - number: A00001\n    text: 题\n"
                                    "    options: [甲, 乙]\n    answer: A\n" +
                                        c.pack.substr(std::string("questions:\n").size()));
        // With --replace the stored D00001 is no reason to refuse, so the failure comes from the
        // planted fault.
        const auto bad = Admin(conf + " import-questions --replace '" + p + "'");
        EXPECT_NE(bad.Status, 0);
        EXPECT_NE(bad.Err.find(c.says), std::string::npos) << bad.Err;
        EXPECT_NE(bad.Err.find("nothing was stored"), std::string::npos) << bad.Err;
        // A00001 has no fault and comes first. Finding it absent shows that one bad question keeps
        // the whole pack out.
        EXPECT_EQ(Key(inst.Bank(), "A00001"), "<none>");
    }
}

TEST(DemoKeys, CheckKeyPassesOnEveryOperationTask) {
    test::TempDir dir;
    const std::string inst = dir.Path() + "/demo";
    test::BuildDemo(QUARNEL_ADMIN_BIN, inst);

    // The untouched tasks: what a first start gives the candidate.
    const Settings s = Settings::Load(inst + "/quarnel.conf");
    auto module = std::make_unique<TExamData>(s);
    module->kszkh = "01010000001";
    module->ksxm = "张小明";
    module->kssj = 5400;
    // The work folder is derived from kszkh, so that must be set first. The session build and the
    // task setup below work with this folder.
    module->KsPath = module->WorkFolderOf(module->kszkh);
    BuildExamSession(*module);
    SetupWindowsTask(*module, module->KsPath);
    // The patterns pick questions by the first letter of their number, matching E00001, F00001 and
    // G00001 in the table below.
    for (const char* kind : {"E%", "F%", "G%"}) PrepareOfficeTask(*module, kind);
    // Copied because the module, which holds the string, is destroyed on the next line. The folder
    // itself is still read by check-key further down.
    const std::string work = module->KsPath;
    module.reset();

    db::Connection bank;
    admin::ConnectBank(s, bank);
    const struct {
        const char* Kind;
        const char* Number;
        std::string Model;
    } tasks[] = {{"windows", "D00001", inst + "/models/windows-answer"},
                 {"word", "E00001", inst + "/models/wordst-answer.doc"},
                 {"excel", "F00001", inst + "/models/Excelst-answer.xls"},
                 {"powerpoint", "G00001", inst + "/models/powerpointst-answer.ppt"}};
    for (const auto& t : tasks) {
        SCOPED_TRACE(t.Kind);
        // The key is checked exactly as the bank stores it, with its own separators and line ends.
        const std::string lines = Write(dir.Path() + "/" + t.Kind + ".txt", Key(bank, t.Number));
        const std::string task = SectionTarget(FindSection(t.Kind)->Kind, work);
        const auto r =
            Admin(std::string("check-key ") + t.Kind + " '" + task + "' '" + t.Model + "' '" + lines + "'");
        EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
        // The leading space matters: without it "10 wrong on the model" would match too. The
        // number of points is left open, so the demo's keys may grow.
        EXPECT_NE(r.Out.find(" 0 wrong on the model, 0 right on both"), std::string::npos) << r.Out;
    }
}

}  // namespace
}  // namespace quarnel
