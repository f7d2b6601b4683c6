// The client's statements through a real PgBouncer in transaction pooling, with a single server connection
// behind it, so that two workstations' transactions take turns on the same server session: whatever the
// client left in a session (a named prepared statement, a SET, a temporary table) would meet the other.
#include "common/Lines.h"
#include "session/ExamData.h"
#include "session/RecordWrites.h"
#include "session/Session.h"
#include "session/SessionBuild.h"
#include "support/Installation.h"
#include "support/PgBouncer.h"

#include <gtest/gtest.h>

#include <memory>

namespace quarnel {
namespace {

class ThroughAPooler : public ::testing::Test {
  protected:
    void SetUp() override {
        test::PgServer& server = test::PgServer::Shared();
        FAccount = server.NewAccount(admin::RandomSecret(20));
        FLocation = server.NewDatabase(FAccount);
        FDirect = admin::InitInstallation(FDir.Path() + "/inst", test::Installation::DefaultConfig(),
                                          FLocation, FAccount.User, FAccount.Password);
        FBouncer = std::make_unique<test::PgBouncer>(server, std::vector{FAccount},
                                                     test::PgBouncer::Options{"transaction", 20, 1});
        FPooled = FDirect;
        FPooled.BankLocation = FBouncer->Through(FLocation);
    }

    test::TempDir FDir;
    test::PgServer::Account FAccount;
    std::string FLocation;
    Settings FDirect, FPooled;
    std::unique_ptr<test::PgBouncer> FBouncer;
};

TEST_F(ThroughAPooler, TwoWorkstationsShareOneServerSessionFromLoginToHandIn) {
    db::Connection bank;
    admin::ConnectBank(FPooled, bank);
    bank.Execute(
        "insert into 试题 (st_no, st_lr, st_da) values ('A00001', '一', '1'), ('A00002', '二', '2')");
    for (const char* zkh : {"0101A000001", "0101A000002"})
        admin::AddCandidate(FPooled, bank, zkh, "考生", 5400);

    TExamData a(FPooled), b(FPooled);
    for (auto [m, zkh] : {std::pair{&a, "0101a000001"}, std::pair{&b, "0101A000002"}}) {
        ASSERT_TRUE(LocateCandidate(*m, zkh));
        TakeLocatedCandidate(*m);
        m->ksStatus = 1;
        StartExamSession(
            *m);  // the draw is one transaction of the candidate database; the writes go to the bank
    }
    WriteRemainingTime(a, 5000);
    WriteRemainingTime(b, 4000);
    WriteSectionScore(a, 0, JoinLines({"xz1_fs,1,甲,10,1,-1,"}));
    WriteSectionScore(b, 0, JoinLines({"xz1_fs,1,乙,10,2,-1,"}));
    WriteTotalScore(b, 20);
    WriteTotalScore(a, 10);

    // Read back past the pooler.
    TExamData check(FDirect);
    check.sysconn.Connect();
    for (auto [zkh, zsj, line, zf] :
         {std::tuple{"0101A000001", 5000, "甲", "10"}, std::tuple{"0101A000002", 4000, "乙", "20"}}) {
        const auto rows = check.sysconn.Select("select zsj, xz1_fs, zf, status from 考生信息 where zkh = :z",
                                               {{"z", db::Value(zkh)}}, nullptr);
        ASSERT_EQ(rows.size(), 1u) << zkh;
        EXPECT_EQ(rows[0].Values[0].AsInteger(), zsj) << zkh;
        EXPECT_NE(check.Decode(rows[0].Values[1].AsText()).find(line), std::string::npos) << zkh;
        EXPECT_EQ(check.Decode(rows[0].Values[2].AsText()), zf) << zkh;
        EXPECT_EQ(check.Decode(rows[0].Values[3].AsText()), "1") << zkh;
    }
}

TEST_F(ThroughAPooler, TheServerEndsALongStatementByTheTimeoutOnTheBanksRole) {
    db::Connection bank;
    admin::ConnectBank(FPooled, bank);
    const std::string expected = std::to_string(FPooled.Bank.StatementTimeout) + "s";
    EXPECT_EQ(bank.Select("show statement_timeout", {}, nullptr).at(0).Values.at(0).AsText(), expected);
    try {
        bank.Select("select pg_sleep(:s)", {{"s", db::Value(FPooled.Bank.StatementTimeout + 1.5)}}, nullptr);
        ADD_FAILURE() << "the statement outlived the timeout";
    } catch (const db::DbError& e) {
        // The server's own cancel, not the client giving the connection up.
        EXPECT_NE(std::string(e.what()).find("statement timeout"), std::string::npos) << e.what();
    }
    EXPECT_EQ(bank.Select("select 1", {}, nullptr).size(), 1u);
}

}  // namespace
}  // namespace quarnel
