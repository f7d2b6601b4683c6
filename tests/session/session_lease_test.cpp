// One candidate, one live session: two workstations' data modules, each with its own bank connection,
// claim the same candidate through the session code, on a bank file and on the test server.
#include "session/ExamData.h"
#include "session/ExamSchema.h"
#include "session/RecordWrites.h"
#include "session/SessionLease.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>

namespace quarnel {
namespace {

constexpr const char* kZkh = "0101A000001";

class SessionLease : public ::testing::TestWithParam<test::Backend> {
  protected:
    SessionLease() : inst(GetParam()) {
        for (int i = 1; i <= 6; ++i) inst.AddCandidate("0101A00000" + std::to_string(i), "考生", 4200);
    }
    // A workstation's run: its own data module and connection.
    std::unique_ptr<TExamData> Workstation(const std::string& host) {
        auto m = std::make_unique<TExamData>(inst.Config());
        m->Lease.Host = host;
        m->sysconn.Connect();
        return m;
    }
    // What the login reads of the record before the candidate confirms.
    static void LogIn(TExamData& m, const std::string& zkh = kZkh) {
        const auto rows = m.sysconn.Select("select status, zsj from 考生信息 where zkh = :z",
                                           {{"z", db::Value(zkh)}}, nullptr);
        m.kszkh = zkh;
        m.Lease.LoginStatus = rows.at(0).Values.at(0).AsText();
        m.kssj = static_cast<std::int32_t>(rows.at(0).Values.at(1).AsInteger());
    }
    db::Row LeaseRow(const std::string& zkh = kZkh) {
        const auto rows =
            inst.Bank().Select("select host, session_id, state, remaining, " + BankNowExpr(inst.Bank()) +
                                   " - contact from 考试机 where zkh = :z",
                               {{"z", db::Value(zkh)}}, nullptr);
        EXPECT_EQ(rows.size(), 1u);
        return rows.at(0);
    }

    test::Installation inst;
};

TEST_P(SessionLease, TheFirstClaimHoldsTheCandidateAndAnotherWorkstationIsRefusedInEitherOrder) {
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A first" : "B first");
        const std::string zkh = aFirst ? "0101A000001" : "0101A000002";
        auto a = Workstation("ws-a");
        auto b = Workstation("ws-b");
        // Both logins read the record before either starts.
        LogIn(*a, zkh);
        LogIn(*b, zkh);
        TExamData& first = aFirst ? *a : *b;
        TExamData& second = aFirst ? *b : *a;
        ClaimSession(first);
        EXPECT_TRUE(first.Lease.Held);
        try {
            ClaimSession(second);
            ADD_FAILURE() << "the second workstation was let in";
        } catch (const SessionTakenError& e) {
            EXPECT_NE(std::string(e.what()).find(first.Lease.Host), std::string::npos) << e.what();
        }
        EXPECT_FALSE(second.Lease.Held);
        const db::Row row = LeaseRow(zkh);
        EXPECT_EQ(row.Values[0].AsText(), first.Lease.Host);
        EXPECT_EQ(row.Values[1].AsText(), first.Lease.SessionId);
        EXPECT_EQ(row.Values[2].AsText(), "login");
        EXPECT_EQ(row.Values[3].AsInteger(), 4200);
        // The bank's clock, not the workstation's.
        EXPECT_LE(std::abs(row.Values[4].AsInteger()), 2);
    }
}

TEST_P(SessionLease, ALoginThatReadTheRecordBeforeAnotherWorkstationHandedInCannotStart) {
    auto b = Workstation("ws-b");
    LogIn(*b);  // B leaves the confirm box open
    auto a = Workstation("ws-a");
    LogIn(*a);
    ClaimSession(*a);
    WriteTotalScore(*a, 23);
    WriteExamStatus(*a, 1);
    ASSERT_TRUE(SetLeaseState(*a, TLeaseState::HandedIn));
    // A's session has ended, so only the record's change stops B.
    EXPECT_THROW(ClaimSession(*b), SessionTakenError);
    const auto zf =
        inst.Bank().Select("select zf from 考生信息 where zkh = :z", {{"z", db::Value(kZkh)}}, nullptr);
    EXPECT_EQ(a->Decode(zf.at(0).Values.at(0).AsText()), "23");
    // A fresh login reads the record as it is now, and may start (the proctor's retake).
    LogIn(*b);
    EXPECT_NO_THROW(ClaimSession(*b));
}

TEST_P(SessionLease, OfClaimsAtTheSameMomentExactlyOneWins) {
    for (int round = 1; round <= 6; ++round) {
        const std::string zkh = "0101A00000" + std::to_string(round);
        SCOPED_TRACE(zkh);
        auto a = Workstation("ws-a");
        auto b = Workstation("ws-b");
        LogIn(*a, zkh);
        LogIn(*b, zkh);
        std::barrier start(2);
        std::atomic<int> won{0}, refused{0};
        auto claim = [&](TExamData& m) {
            start.arrive_and_wait();
            try {
                ClaimSession(m);
                ++won;
            } catch (const SessionTakenError&) {
                ++refused;
            }
        };
        std::thread ta(claim, std::ref(*a)), tb(claim, std::ref(*b));
        ta.join();
        tb.join();
        EXPECT_EQ(won.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        const db::Row row = LeaseRow(zkh);
        EXPECT_EQ(row.Values[1].AsText(), a->Lease.Held ? a->Lease.SessionId : b->Lease.SessionId);
    }
}

TEST_P(SessionLease, ALeaseWhoseHeartbeatStoppedIsGoneAndItsHolderStoresNothingMore) {
    auto a = Workstation("ws-a");
    LogIn(*a);
    ClaimSession(*a);
    a->kssj = 3000;
    ASSERT_TRUE(RenewLease(*a));
    EXPECT_EQ(LeaseRow().Values[3].AsInteger(), 3000);
    // Just within the bound it still holds.
    inst.Bank().Execute("update 考试机 set contact = contact - :d",
                        {{"d", db::Value(inst.Config().LeaseTimeout - 5)}});
    auto b = Workstation("ws-b");
    LogIn(*b);
    EXPECT_THROW(ClaimSession(*b), SessionTakenError);
    inst.Bank().Execute("update 考试机 set contact = contact - 10");
    ClaimSession(*b);
    EXPECT_TRUE(b->Lease.Held);
    // A's next heartbeat finds the row taken over.
    EXPECT_FALSE(RenewLease(*a));
    EXPECT_TRUE(a->Lease.Lost);
    EXPECT_EQ(LeaseRow().Values[0].AsText(), "ws-b");
}

TEST_P(SessionLease, TheSameWorkstationReclaimsItsCandidateAfterACrash) {
    auto a = Workstation("ws-a");
    LogIn(*a);
    ClaimSession(*a);
    ASSERT_TRUE(SetLeaseState(*a, TLeaseState::Operation));
    a.reset();  // the client died; its lease is fresh
    auto again = Workstation("ws-a");
    LogIn(*again);
    EXPECT_NO_THROW(ClaimSession(*again));
    EXPECT_EQ(LeaseRow().Values[1].AsText(), again->Lease.SessionId);
}

TEST_P(SessionLease, ABankWithoutTheTableIsRefusedUntilTheToolUpgradesIt) {
    inst.Bank().Execute("drop table 考试机");
    auto a = Workstation("ws-a");
    LogIn(*a);
    try {
        ClaimSession(*a);
        ADD_FAILURE() << "claimed without a lease table";
    } catch (const SessionTakenError&) {
        ADD_FAILURE() << "a missing table is no other workstation";
    } catch (const SessionError& e) {
        EXPECT_NE(std::string(e.what()).find("quarnel-admin upgrade"), std::string::npos) << e.what();
    }
    EXPECT_EQ(schema::UpgradeSystemBank(inst.Bank()), std::vector<std::string>{"table 考试机 created"});
    EXPECT_TRUE(schema::UpgradeSystemBank(inst.Bank()).empty());
    ClaimSession(*a);
    EXPECT_TRUE(a->Lease.Held);
    // The unique index came with the table: a second row for the candidate is refused.
    EXPECT_THROW(inst.Bank().Execute("insert into 考试机 (zkh, host, session_id, contact, state, remaining) "
                                     "values (:z, 'x', 'y', 0, '', 0)",
                                     {{"z", db::Value(kZkh)}}),
                 db::DbError);
}

std::string BankName(const ::testing::TestParamInfo<test::Backend>& p) {
    return p.param == test::Backend::Server ? "Server" : "File";
}
INSTANTIATE_TEST_SUITE_P(Banks, SessionLease, ::testing::Values(test::Backend::File, test::Backend::Server),
                         BankName);

}  // namespace
}  // namespace quarnel
