// The final grading on a real candidate database and system bank (file and server), with the real
// file-system grader on a real working folder.
#include "common/CandidateKey.h"
#include "common/Lines.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/RecordWrites.h"
#include "session/Session.h"
#include "session/SessionLease.h"
#include "tools/admin/Backends.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace quarnel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kZkh = "0101F000001";

class FinalGrading : public ::testing::TestWithParam<test::Backend> {
  protected:
    FinalGrading() : inst(GetParam()) {
        inst.AddCandidate(kZkh, "王五", 5400);
        m = std::make_unique<TExamData>(inst.Config());
        m->kszkh = kZkh;
        m->KsPath = m->WorkFolderOf(kZkh);
        fs::create_directories(m->KsPath);
        m->sysconn.Connect();
        m->TbMainFile.Open();
        EXPECT_TRUE(m->TbMainFile.Locate("Guid", "1"));
        m->TbMainFile.FieldByName("Filestream")
            .SaveToFile(m->KsPath + "/" + Settings::CandidateDatabaseName());
        KeyCandidateDatabase(m->Config(), m->KsPath);
        m->TbMainFile.Close();
        m->SetKsConnection();
        m->ksconn.Connect();
        InitSectionScores(*m);
    }
    void Question(const std::string& no, const std::string& da, const db::Value& ksda,
                  const std::string& da1 = "") {
        m->ksconn.Execute("insert into 考生试题 (st_no, st_da, ksda, st_da1) values (:n, :a, :k, :g)",
                          {{"n", db::Value(no)}, {"a", db::Value(da)}, {"k", ksda}, {"g", db::Value(da1)}});
    }
    std::string Column(const std::string& column) {
        const auto rows = inst.Bank().Select("select " + column + " from 考生信息 where zkh = :z",
                                             {{"z", db::Value(kZkh)}}, nullptr);
        return m->Decode(rows.at(0).Values.at(0).AsText());
    }
    void Store(const std::string& column, const std::string& plain) {
        inst.Bank().Execute("update 考生信息 set " + column + " = :v where zkh = :z",
                            {{"v", db::Value(m->Encode(plain))}, {"z", db::Value(kZkh)}});
    }
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        for (const auto& e : ReadSessionLog(inst.Bank(), kZkh)) out.push_back(e.Text);
        return out;
    }

    test::Installation inst;
    std::unique_ptr<TExamData> m;
};

// A paper of every kind the file system can grade, worked out by hand: single choice 1 of 3 (one wrong,
// one unanswered), multiple choice 1 of 2 (a partial answer earns nothing), typing 8 as the typing test
// stored it, the file-system task 1.5 of 3.5 marks: 1 + 2 + 8 + 1.5 = 12.5, stored as 12.
TEST_P(FinalGrading, StoresEverySectionAndTheTruncatedTotal) {
    Question("A00001", "1", db::Value("1"));
    Question("A00002", "2", db::Value("3"));
    Question("A00003", "4", db::Value());
    Question("X00001", "134", db::Value("134"));
    Question("X00002", "24", db::Value("2"));
    Question("D00001", "", db::Value(),
             "2,练习\\成绩,-1,新建文件夹,15,,0,\r\n3,练习\\笔记.txt,计算机基础,文件内容,20,,0,\r\n");
    fs::create_directories(fs::path(m->KsPath) / "练习" / "成绩");
    shell::WriteFile(fs::path(m->KsPath) / "练习" / "笔记.txt", "计算机");
    WriteSectionScore(*m, 2, "C00001,1,type,8,,-1,\r\n");

    const TFinalGradingResult r = RunFinalGrading(*m, 0);
    EXPECT_TRUE(r.Complete()) << r.Faults();
    EXPECT_EQ(Column("xz1_fs"), "A00001,0,,0,1,-1,\r\nA00002,0,,0,3,1,\r\nA00003,0,,0,,1,\r\n");
    EXPECT_EQ(Column("pd_fs"), "X00001,0,,0,134,-1,\r\nX00002,0,,0,2,1,\r\n");
    EXPECT_EQ(Column("dz_fs"), "C00001,1,type,8,,-1,\r\n");
    EXPECT_EQ(Column("win_fs"), "D00001,2,新建文件夹,15,-1,-1,\r\nD00001,3,文件内容,20,计算机,1,\r\n");
    // No question of the kind: the empty text.
    EXPECT_EQ(Column("word_fs"), "");
    EXPECT_EQ(Column("excel_fs"), "");
    EXPECT_EQ(Column("ppt_fs"), "");
    EXPECT_EQ(Column("zf"), "12");
    EXPECT_EQ(r.Total, 12);
    EXPECT_EQ(StoredTotalScore(*m), 12);
    EXPECT_TRUE(Log().empty());
}

TEST_P(FinalGrading, AnEmptyPaperStoresEmptySectionsAndCountsTheUntakenTypingTestAsZero) {
    const TFinalGradingResult r = RunFinalGrading(*m, 0);
    EXPECT_TRUE(r.Complete()) << r.Faults();
    for (const char* c : {"xz1_fs", "pd_fs", "win_fs", "word_fs", "excel_fs", "ppt_fs"})
        EXPECT_EQ(Column(c), "") << c;
    EXPECT_EQ(Column("dz_fs"), "C0,1,type,0,,-1,");
    EXPECT_EQ(Column("zf"), "0");
}

// A section that cannot be graded keeps what it held, the others are still stored, the proctor finds
// the cause in the log, and no total is stored that leaves a section out.
TEST_P(FinalGrading, AFailingSectionIsLoggedAndTheOthersAreStillStored) {
    Question("A00001", "1", db::Value("1"));
    Question("D00001", "", db::Value(), "this is no grade line\r\n");
    Question("X00001", "12", db::Value("12"));
    Store("zf", "55");

    const TFinalGradingResult r = RunFinalGrading(*m, 0);
    EXPECT_FALSE(r.Complete());
    ASSERT_EQ(r.Failures.size(), 1u);
    EXPECT_EQ(r.Failures[0].Kind, 3);
    EXPECT_NE(r.Faults().find("Windows操作题评分失败"), std::string::npos) << r.Faults();
    EXPECT_EQ(Column("xz1_fs"), "A00001,0,,0,1,-1,\r\n");
    EXPECT_EQ(Column("pd_fs"), "X00001,0,,0,12,-1,\r\n");
    EXPECT_EQ(Column("win_fs"), "NULL");
    EXPECT_EQ(Column("excel_fs"), "");
    EXPECT_EQ(Column("zf"), "55");
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("windows section was not graded"), std::string::npos) << log[0];
}

// The total's own errors are no longer swallowed: they are reported and logged, and zf stays.
TEST_P(FinalGrading, AStoredLineThatDoesNotParseStopsTheTotalAndIsReported) {
    WriteSectionScore(*m, 2, "not a score line\r\n");
    Store("zf", "41");
    const TFinalGradingResult r = RunFinalGrading(*m, 0);
    EXPECT_TRUE(r.Failures.empty());
    EXPECT_FALSE(r.Total);
    EXPECT_FALSE(r.TotalError.empty());
    EXPECT_EQ(Column("zf"), "41");
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_THROW(ComputeTotalScore(*m), std::exception);
}

// Operation marks are tenths, added in single precision and truncated: 79.5 is stored as 79.
TEST_P(FinalGrading, TheTotalAddsTenthsAndTruncates) {
    struct Case {
        const char *typing, *word, *excel, *win;
        const char* zf;
    } cases[] = {
        {"C1,1,type,75,,-1,", "E1,1,a,15,,-1,", "F1~1~a~25~~-1~", "D1,1,a,5,,-1,", "79"},
        {"C1,1,type,75,,-1,", "E1,1,a,15,,-1,", "F1~1~a~25~~-1~", "D1,1,a,5,,1,", "79"},
        {"C1,1,type,0,,-1,", "E1,1,a,15,,-1,", "F1~1~a~25~~-1~", "", "4"},
        {"C1,1,type,9,,1,", "E1,1,a,9,,-1,", "", "", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zf);
        Store("dz_fs", c.typing);
        Store("word_fs", c.word);
        Store("excel_fs", c.excel);
        Store("win_fs", c.win);
        for (const char* col : {"xz1_fs", "pd_fs", "ppt_fs"}) Store(col, "");
        EXPECT_EQ(std::to_string(ComputeTotalScore(*m)), c.zf);
        EXPECT_EQ(Column("zf"), c.zf);
    }
}

// A second hand-in killed inside its writes: the first hand-in's sections and total stay together, then
// the tool's grading (the code of `quarnel-admin finish`) stores the second. The child holds the lease, so
// its transaction ends with the hand-in mark, whose row the test holds locked: the child has written every
// section and the total when it is killed. A server bank only (a file bank's writer holds the whole file).
TEST_P(FinalGrading, AKillInsideTheHandInsWritesLeavesTheEarlierHandInAndFinishStoresTheNewOne) {
    if (GetParam() != test::Backend::Server) GTEST_SKIP() << "row locks are the server's";
    Question("A00001", "1", db::Value("1"));
    Question("X00001", "134", db::Value("134"));
    ASSERT_TRUE(RunFinalGrading(*m, 0).Complete());
    const std::vector<std::string> columns = {"xz1_fs", "pd_fs", "dz_fs", "win_fs", "zf"};
    std::vector<std::string> first;
    for (const auto& c : columns) first.push_back(Column(c));
    ASSERT_EQ(first.back(), "3");  // 1 single choice, 2 multiple choice
    // The continued session changes an answer: its hand-in would store 2.
    m->ksconn.Execute("update 考生试题 set ksda = '2' where st_no = 'A00001'");

    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The client of the continued session, with connections of its own.
        TExamData c(inst.Config());
        c.kszkh = kZkh;
        c.KsPath = m->KsPath;
        c.Lease.Host = "ws-child";
        c.sysconn.Connect();
        c.SetKsConnection();
        c.ksconn.Connect();
        const auto st = c.sysconn.Select("select status, zsj from 考生信息 where zkh = :z",
                                         {{"z", db::Value(kZkh)}}, nullptr);
        c.Lease.LoginStatus = st.at(0).Values.at(0).AsText();
        ClaimSession(c);
        char go = 'c';
        if (::write(toParent[1], &go, 1) != 1 || ::read(toChild[0], &go, 1) != 1) ::_exit(2);
        RunFinalGrading(c, 0);
        ::_exit(3);  // never reached: killed inside the writes
    }
    char got = 0;
    ASSERT_EQ(::read(toParent[0], &got, 1), 1);
    db::Connection& bank = inst.Bank();
    bank.BeginTransaction();
    bank.Select("select state from 考试机 where zkh = :z for update", {{"z", db::Value(kZkh)}}, nullptr);
    ASSERT_EQ(::write(toChild[1], &got, 1), 1);
    // Wait until the child's transaction waits for the locked row.
    bool waiting = false;
    test::Installation& i = inst;
    for (int n = 0; n < 200 && !waiting; ++n) {
        db::Connection probe;
        probe.SetConnectionText(i.Config().BankConnectionText());
        probe.Connect();
        waiting =
            probe.Select("select count(*) from pg_stat_activity where wait_event_type = 'Lock'", {}, nullptr)
                .at(0)
                .Values.at(0)
                .AsInteger() > 0;
        if (!waiting) ::usleep(50000);
    }
    ASSERT_TRUE(waiting);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    bank.Rollback();
    for (std::size_t k = 0; k < columns.size(); ++k) EXPECT_EQ(Column(columns[k]), first[k]) << columns[k];

    const TFinalGradingResult r = RunFinalGrading(*m, 0);
    EXPECT_TRUE(r.Complete()) << r.Faults();
    EXPECT_EQ(Column("zf"), "2");
    EXPECT_EQ(Column("xz1_fs"), "A00001,0,,0,2,1,\r\n");
}

QUARNEL_ON_BOTH_BACKENDS(FinalGrading);

TEST(MakeScoreLines, KeepsTheQuestionTheVerdictAndTheValueAndDropsTheKey) {
    EXPECT_EQ(MakeScoreLines("D001", {"2,a\\b,-1,新建,15,-1,-1,", "3,x,v,内容,20,,1,"}, ','),
              (TStrings{"D001,2,新建,15,-1,-1,", "D001,3,内容,20,,1,"}));
    EXPECT_EQ(MakeScoreLines("F001", {"10~D3~165~总分~10~165~-1~"}, '~'),
              (TStrings{"F001~10~总分~10~165~-1~"}));
    EXPECT_EQ(MakeScoreLines("E001", {}, ','), TStrings{});
    EXPECT_FALSE(MakeScoreLines("F001", {"10,D3,165,总分,10,165,-1,"}, '~'));
    EXPECT_FALSE(MakeScoreLines("D001", {"2,a,-1,b,15,-1,-1,", "2,a,-1,b,x,-1,-1,"}, ','));
}

}  // namespace
}  // namespace quarnel
