// The sealed work on real banks (file and server): what a seal keeps and gives back, that only this
// installation reads it and only for its candidate, the minute's seal of what changed, the final grading
// of the seal whatever the folder holds afterwards, the comparison at a continue, and the upgrade.
#include "session/WorkSeal.h"

#include "common/CandidateKey.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/ExamSchema.h"
#include "session/FinalGrading.h"
#include "session/RecordWrites.h"
#include "session/Session.h"
#include "support/TempDir.h"
#include "tools/admin/Backends.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace quarnel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kZkh = "0101S000001";

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WorkSeal : public ::testing::TestWithParam<test::Backend> {
  protected:
    WorkSeal() : inst(GetParam()) {
        inst.AddCandidate(kZkh, "赵六", 5400);
        m = Module(inst.Config());
    }

    // A candidate's data module on a working folder with its keyed candidate database.
    std::unique_ptr<TExamData> Module(Settings s) {
        s.SealFileLimit = 16;
        s.SealFolderLimit = 40;
        auto d = std::make_unique<TExamData>(s);
        d->kszkh = kZkh;
        d->KsPath = d->WorkFolderOf(kZkh);
        fs::create_directories(d->KsPath);
        d->sysconn.Connect();
        if (!fs::exists(d->KsPath + "/" + Settings::CandidateDatabaseName())) {
            d->TbMainFile.Open();
            EXPECT_TRUE(d->TbMainFile.Locate("Guid", "1"));
            d->TbMainFile.FieldByName("Filestream")
                .SaveToFile(d->KsPath + "/" + Settings::CandidateDatabaseName());
            KeyCandidateDatabase(d->Config(), d->KsPath);
            d->TbMainFile.Close();
        }
        d->SetKsConnection();
        d->ksconn.Connect();
        return d;
    }
    fs::path Work() const { return m->KsPath; }
    std::string Column(const std::string& column) {
        const auto rows = inst.Bank().Select("select " + column + " from 考生信息 where zkh = :z",
                                             {{"z", db::Value(kZkh)}}, nullptr);
        return m->Decode(rows.at(0).Values.at(0).AsText());
    }
    // A working folder with two documents and a file-system task's folder of every kind of entry.
    void MakeWork() {
        shell::WriteFile(Work() / "wordst.doc", "the word document, first version");
        shell::WriteFile(Work() / "Excelst.xls", "the workbook");
        fs::create_directories(Work() / "练习" / "成绩");
        shell::WriteFile(Work() / "练习" / "笔记.txt", "计算机基础");  // 15 bytes: kept
        shell::WriteFile(Work() / "练习" / "说明.txt", "只读");
        fs::permissions(Work() / "练习" / "说明.txt", fs::perms::owner_read | fs::perms::group_read);
        shell::WriteFile(Work() / "练习" / ".hidden", "笔记.txt\n");
        shell::WriteFile(Work() / "练习" / "大文件.txt", std::string(100, 'x'));  // beyond file_limit
        fs::create_symlink("笔记.txt", Work() / "练习" / "链接");
        shell::WriteFile(Work() / ".~lock.wordst.doc#", "the office's lock");
    }

    test::Installation inst;
    std::unique_ptr<TExamData> m;
};

// Every item and entry comes back as it was sealed, with its SHA-256; a file beyond the bound keeps its
// name, mode and hash but no content; the bank holds none of the work in the clear.
TEST_P(WorkSeal, GivesBackTheWorkAsItWasSealed) {
    MakeWork();
    const auto written = SealWork(*m, TSealEvent::Leave);
    EXPECT_EQ(written, (std::vector<std::string>{"wordst.doc", "Excelst.xls", "考生题库.dat", "folder"}));

    for (const db::Row& r : inst.Bank().Select("select data from 作业封存", {}, nullptr)) {
        const db::Blob b = r.Values.at(0).AsBlob();
        const std::string bytes(b.begin(), b.end());
        EXPECT_EQ(bytes.find("word document"), std::string::npos);
        EXPECT_EQ(bytes.find("计算机基础"), std::string::npos);
    }
    const auto seal = ReadWorkSeal(m->Config(), inst.Bank(), kZkh);
    ASSERT_TRUE(seal);
    EXPECT_EQ(seal->LastEvent(), "leave");
    const TSealedItem* word = seal->Find("wordst.doc");
    ASSERT_TRUE(word);
    EXPECT_EQ(word->Data, "the word document, first version");
    // sha256sum of the text above.
    EXPECT_EQ(word->Sha256, "bb344bb9ea3ea00cfd52f539684a77a43b4997f52e75daba35aa74864206dc72");

    const TSealedFolder copy(*seal, kZkh);
    const fs::path c = copy.WorkFolder();
    EXPECT_EQ(c.filename(), kZkh);
    struct stat st {};
    ASSERT_EQ(::stat(c.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Read(c / "Excelst.xls"), "the workbook");
    EXPECT_EQ(Read(c / Settings::CandidateDatabaseName()), Read(Work() / Settings::CandidateDatabaseName()));
    EXPECT_EQ(Read(c / "练习" / "笔记.txt"), "计算机基础");
    EXPECT_EQ(Read(c / "练习" / ".hidden"), "笔记.txt\n");
    EXPECT_TRUE(fs::is_directory(c / "练习" / "成绩"));
    EXPECT_EQ(fs::read_symlink(c / "练习" / "链接"), "笔记.txt");
    EXPECT_EQ(shell::DosAttributes(c / "练习" / "说明.txt"),
              shell::DosAttributes(Work() / "练习" / "说明.txt"));
    EXPECT_EQ(shell::DosAttributes(c / "练习" / "笔记.txt"),
              shell::DosAttributes(Work() / "练习" / "笔记.txt"));
    EXPECT_EQ(fs::last_write_time(c / "练习" / "笔记.txt"),
              fs::last_write_time(Work() / "练习" / "笔记.txt"));
    EXPECT_TRUE(fs::exists(c / "练习" / "大文件.txt"));
    EXPECT_EQ(fs::file_size(c / "练习" / "大文件.txt"), 0u);
    EXPECT_FALSE(fs::exists(c / ".~lock.wordst.doc#"));
    const auto entries = ParseSealedFolder(seal->Find("folder")->Data);
    const auto big = std::find_if(entries.begin(), entries.end(),
                                  [](const TSealedEntry& e) { return e.Path == "练习/大文件.txt"; });
    ASSERT_NE(big, entries.end());
    EXPECT_FALSE(big->HasContent);
    EXPECT_EQ(big->Size, 100u);
    EXPECT_EQ(big->Sha256.size(), 64u);
    // The file beyond the bound is named for the proctor.
    const auto log = ReadSessionLog(inst.Bank(), kZkh);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].Text.find("大文件.txt: 100 bytes"), std::string::npos) << log[0].Text;
}

// Another installation's secret, a row moved to another candidate, a changed byte: each refused.
TEST_P(WorkSeal, OnlyThisInstallationReadsItAndOnlyForItsCandidate) {
    MakeWork();
    SealWork(*m, TSealEvent::Leave);
    Settings other = m->Config();
    other.CandidatePassword = "another installation";
    EXPECT_THROW(ReadWorkSeal(other, inst.Bank(), kZkh), SealError);

    inst.AddCandidate("0101S000002", "钱七", 5400);
    inst.Bank().Execute("update 作业封存 set zkh = '0101S000002' where item = 'wordst.doc'");
    EXPECT_THROW(ReadWorkSeal(m->Config(), inst.Bank(), "0101S000002"), SealError);
    inst.Bank().Execute("update 作业封存 set zkh = :z where item = 'wordst.doc'", {{"z", db::Value(kZkh)}});
    ASSERT_TRUE(ReadWorkSeal(m->Config(), inst.Bank(), kZkh));

    const auto rows = inst.Bank().Select("select data from 作业封存 where item = 'Excelst.xls'", {}, nullptr);
    db::Blob b = rows.at(0).Values.at(0).AsBlob();
    b[b.size() / 2] ^= 1;
    inst.Bank().Execute("update 作业封存 set data = :d where item = 'Excelst.xls'", {{"d", db::Value(b)}});
    EXPECT_THROW(ReadWorkSeal(m->Config(), inst.Bank(), kZkh), SealError);
}

// The minute's seal writes a document only when its bytes changed, and only that document.
TEST_P(WorkSeal, TheMinuteSealsOnlyTheDocumentThatChanged) {
    MakeWork();
    SealWork(*m, TSealEvent::Build);
    EXPECT_TRUE(SealWork(*m, TSealEvent::Minute).empty());
    // Saved again unchanged: a new time, the same bytes.
    fs::last_write_time(Work() / "Excelst.xls", fs::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_TRUE(SealWork(*m, TSealEvent::Minute).empty());
    shell::WriteFile(Work() / "wordst.doc", "the word document, second version");
    shell::WriteFile(Work() / "练习" / "笔记.txt", "not a document");
    EXPECT_EQ(SealWork(*m, TSealEvent::Minute), std::vector<std::string>{"wordst.doc"});
    const auto seal = ReadWorkSeal(m->Config(), inst.Bank(), kZkh);
    ASSERT_TRUE(seal);
    EXPECT_EQ(seal->Find("wordst.doc")->Data, "the word document, second version");
    EXPECT_EQ(seal->Find("wordst.doc")->Event, "minute");
    EXPECT_EQ(seal->Find("Excelst.xls")->Event, "build");
    EXPECT_EQ(seal->LastEvent(), "minute");
    EXPECT_EQ(ParseSealedFolder(seal->Find("folder")->Data).size(), 7u);
    const TSealedFolder copy(*seal, kZkh);
    EXPECT_EQ(Read(fs::path(copy.WorkFolder()) / "练习" / "笔记.txt"), "计算机基础");
}

// The hand-in grades the seal it makes; what the folder holds afterwards changes nothing, and `finish`'s
// way (a fresh data module on another work root, with the seal alone) grades the same.
TEST_P(WorkSeal, TheHandInGradesTheSealAndTheFolderIsNotTrustedAfterIt) {
    test::TempDir tmp;
    ::setenv("TMPDIR", tmp.Path().c_str(), 1);
    m->ksconn.Execute("insert into 考生试题 (st_no, st_da, ksda, st_da1) values ('D00001', '', null, :g)",
                      {{"g", db::Value("1,练习\\笔记.txt,-1,文件存在,30,,0,\r\n"
                                       "3,练习\\笔记.txt,计算机基础,文件内容,20,,0,\r\n")}});
    InitSectionScores(*m);
    MakeWork();
    const TFinalGradingResult r = GradeSealedHandIn(*m, TSealEvent::HandIn, 0);
    ASSERT_TRUE(r.Complete()) << r.Faults();
    EXPECT_EQ(Column("win_fs"), "D00001,1,文件存在,30,-1,-1,\r\nD00001,3,文件内容,20,计算机基础,-1,\r\n");
    EXPECT_EQ(*r.Total, 5);
    EXPECT_TRUE(fs::is_empty(tmp.Path()));  // the private copy is gone
    EXPECT_EQ(m->KsPath, m->WorkFolderOf(kZkh));
    EXPECT_EQ(ReadWorkSeal(m->Config(), inst.Bank(), kZkh)->LastEvent(), "hand-in");

    // After the hand-in the candidate's account empties the folder.
    fs::remove_all(Work() / "练习");
    Settings elsewhere = m->Config();
    elsewhere.WorkRoot = tmp.Path() + "/another-root";
    TExamData admin(elsewhere);
    admin.kszkh = kZkh;
    admin.sysconn.Connect();
    const auto seal = ReadWorkSeal(elsewhere, admin.sysconn, kZkh);
    ASSERT_TRUE(seal);
    {
        TSealedWorkScope scope(admin, *seal);
        const TFinalGradingResult again = RunFinalGrading(admin, 0);
        ASSERT_TRUE(again.Complete()) << again.Faults();
        EXPECT_EQ(*again.Total, 5);
    }
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
    EXPECT_FALSE(fs::exists(elsewhere.WorkRoot));
    ::unsetenv("TMPDIR");
}

// A seal that cannot be made grades nothing: every section keeps what it held, and the log says why.
TEST_P(WorkSeal, AHandInWhoseSealFailsGradesNothing) {
    InitSectionScores(*m);
    fs::remove(Work() / Settings::CandidateDatabaseName());
    const TFinalGradingResult r = GradeSealedHandIn(*m, TSealEvent::TimeOut, 0);
    EXPECT_FALSE(r.Complete());
    EXPECT_EQ(r.Failures.size(), FinalGradingKinds().size());
    EXPECT_EQ(Column("xz1_fs"), "NULL");
    EXPECT_FALSE(ReadWorkSeal(m->Config(), inst.Bank(), kZkh));
    const auto log = ReadSessionLog(inst.Bank(), kZkh);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().Text.find("not sealed, nothing graded"), std::string::npos) << log.back().Text;
}

// Work done while no client ran shows, file by file, against the latest seal.
TEST_P(WorkSeal, AContinueSeesWhatChangedSinceTheSeal) {
    MakeWork();
    SealWork(*m, TSealEvent::Leave);
    EXPECT_TRUE(CompareWithSeal(*m).empty());
    shell::WriteFile(Work() / "wordst.doc", "changed while no client ran");
    fs::remove(Work() / "Excelst.xls");
    shell::WriteFile(Work() / "练习" / "新文件.txt", "new");
    fs::permissions(Work() / "练习" / "笔记.txt", fs::perms::owner_write, fs::perm_options::remove);
    const auto diff = CompareWithSeal(*m);
    const std::string text = FormatSealDifferences(diff);
    ASSERT_EQ(diff.size(), 4u) << text;
    EXPECT_NE(text.find("改动  wordst.doc"), std::string::npos) << text;
    EXPECT_NE(text.find("删除  Excelst.xls"), std::string::npos) << text;
    EXPECT_NE(text.find("新增  练习/新文件.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("改动  练习/笔记.txt"), std::string::npos) << text;
    EXPECT_EQ(Read(Work() / "wordst.doc"), "changed while no client ran");  // kept
}

// A bank from before the seal says so until `upgrade`, which adds the table once.
TEST_P(WorkSeal, ABankWithoutTheTableIsUpgradedNeverSilently) {
    inst.Bank().Execute("drop table 作业封存");
    try {
        ReadWorkSeal(m->Config(), inst.Bank(), kZkh);
        FAIL() << "no error";
    } catch (const SealError& e) {
        EXPECT_NE(std::string(e.what()).find("quarnel-admin upgrade"), std::string::npos) << e.what();
    }
    EXPECT_EQ(schema::UpgradeSystemBank(inst.Bank()), std::vector<std::string>{"table 作业封存 created"});
    EXPECT_TRUE(schema::UpgradeSystemBank(inst.Bank()).empty());
    EXPECT_FALSE(ReadWorkSeal(m->Config(), inst.Bank(), kZkh));
}

QUARNEL_ON_BOTH_BACKENDS(WorkSeal);

// A sealed folder naming a path outside it, or cut short, is refused before anything is written.
TEST(SealedFolder, RefusesPathsThatLeaveItAndDataCutShort) {
    for (const char* path : {"../x", "/etc/x", "a/../../x", "a//b", ""}) {
        TSealedEntry e;
        e.Path = path;
        EXPECT_THROW(ParseSealedFolder(PackSealedFolder({e})), SealError) << path;
    }
    TSealedEntry ok;
    ok.Path = "a/b.txt";
    ok.Content = "x";
    ok.HasContent = true;
    const std::string data = PackSealedFolder({ok});
    EXPECT_EQ(ParseSealedFolder(data).at(0).Path, "a/b.txt");
    EXPECT_THROW(ParseSealedFolder(data.substr(0, data.size() - 1)), SealError);
    EXPECT_THROW(ParseSealedFolder(data + "x"), SealError);
}

}  // namespace
}  // namespace quarnel
