// The demo installation, built by its own script with the real office, and a session started on it.
#include "admin/AdminOps.h"
#include "admin/Results.h"
#include "session/ExamData.h"
#include "session/SessionBuild.h"
#include "support/Installation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace quarnel {
namespace {

namespace fs = std::filesystem;

// Builds the demo installation with the admin binary, checks what its bank holds, and then takes a
// candidate through a first start without the client. The session half repeats the client's order:
// identify the candidate, build the session, then prepare the Windows folder and the three office
// tasks. The result is judged by the questions in the candidate's database and the files in the
// work folder.
TEST(Demo, BuildsAndAFirstStartGetsTheWholePaperAndItsFiles) {
    test::TempDir dir;
    const std::string inst = dir.Path() + "/demo";
    test::BuildDemo(QUARNEL_ADMIN_BIN, inst);

    const Settings s = Settings::Load(inst + "/quarnel.conf");
    {
        // The block closes this connection before the session begins to work on the same bank.
        db::Connection bank;
        admin::ConnectBank(s, bank);
        const auto config = admin::ReadConfig(s, bank);
        EXPECT_EQ(config.Type, "模拟考试");
        EXPECT_EQ(config.DisplayScore, "客户端");
        // The order by Guid fixes the positions that the name checks rely on.
        const auto files = bank.Select("select Guid, FileName from 附加文件 order by Guid", {}, nullptr);
        ASSERT_EQ(files.size(), 4u);
        EXPECT_EQ(files[1].Values[1].AsText(), "wordst.doc");
        EXPECT_EQ(files[2].Values[1].AsText(), "Excelst.xls");
        EXPECT_EQ(files[3].Values[1].AsText(), "powerpointst.ppt");
        const auto results = admin::CollectResults(s, bank);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].xm, "张小明");
        EXPECT_EQ(results[1].Status, "0");
    }

    // What the client does for a first start of the first candidate.
    auto module = std::make_unique<TExamData>(s);
    module->kszkh = "01010000001";
    module->ksxm = "张小明";
    module->kssj = 5400;
    // The folder is derived from the admission number, so kszkh has to be set first.
    module->KsPath = module->WorkFolderOf(module->kszkh);
    BuildExamSession(*module);
    SetupWindowsTask(*module, module->KsPath);
    // Each pattern selects question numbers by their first letter.
    for (const char* kind : {"E%", "F%", "G%"}) PrepareOfficeTask(*module, kind);

    db::Query paper(module->ksconn, "select st_no from 考生试题 order by st_no");
    paper.Open();
    std::string kinds;
    for (paper.First(); !paper.Eof(); paper.Next())
        kinds += paper.FieldByName("st_no").AsString().substr(0, 1);
    // One letter for each question, in sorted order: eleven in all, with four A and two X.
    EXPECT_EQ(kinds, "AAAACDEFGXX");
    for (const char* f :
         {"wordst.doc", "Excelst.xls", "powerpointst.ppt", "练习/说明.txt", "练习/资料/旧文件.txt"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(module->KsPath) / f)) << f;
    EXPECT_TRUE(fs::is_directory(fs::path(module->KsPath) / "练习"));
}

}  // namespace
}  // namespace quarnel
