// quarnel-admin room, extend, and the guard that keeps finish and reset off a live session, run as an
// administrator runs them while a workstation's data module holds a candidate (file bank and server).
#include "session/ExamData.h"
#include "session/RecordWrites.h"
#include "session/Room.h"
#include "session/SessionLease.h"
#include "tools/admin/AdminRun.h"
#include "tools/admin/Backends.h"

#include <gtest/gtest.h>

#include <memory>

namespace quarnel {
namespace {

constexpr const char* kSitting = "0101Q000001";
constexpr const char* kIdle = "0101Q000002";

class RoomCommand : public ::testing::TestWithParam<test::Backend> {
  protected:
    // inst must stay declared above config, since members are built in that order and config is
    // made from inst's file.
    RoomCommand() : inst(GetParam()), config(test::ConfigArg(inst.Config().File)) {
        inst.AddCandidate(kSitting, "张一", 3000);
        inst.AddCandidate(kIdle, "李二", 3000);
    }
    // A workstation holds the candidate: claimed, started, in the typing workspace.
    std::unique_ptr<TExamData> Sit() {
        // The host name, the stored status and the remaining time are set before the claim, and
        // the exam records are written after it. The caller owns the module and keeps it while the
        // commands run.
        auto m = std::make_unique<TExamData>(inst.Config());
        m->Lease.Host = "ws-07";
        m->sysconn.Connect();
        m->kszkh = kSitting;
        m->Lease.LoginStatus =
            m->sysconn
                .Select("select status from 考生信息 where zkh = :z", {{"z", db::Value(kSitting)}}, nullptr)
                .at(0)
                .Values.at(0)
                .AsText();
        m->kssj = 3000;
        ClaimSession(*m);
        InitSectionScores(*m);
        WriteExamStatus(*m, 1);
        // The room list shows this state as 考试中（打字题）.
        SetLeaseState(*m, TLeaseState::Typing);
        return m;
    }
    std::int64_t Zsj(const std::string& zkh) {
        // Read straight from the bank, so the check doesn't depend on what a command reports;
        // at(0) throws for an unknown number.
        return inst.Bank()
            .Select("select zsj from 考生信息 where zkh = :z", {{"z", db::Value(zkh)}}, nullptr)
            .at(0)
            .Values.at(0)
            .AsInteger();
    }

    test::Installation inst;
    std::string config;
};

TEST_P(RoomCommand, ShowsTheRoomAsATableAndAsCsv) {
    auto m = Sit();
    const test::AdminRun table = test::Admin(config + " room");
    ASSERT_EQ(table.Status, 0) << table.Err;
    // One not started, one sitting; none handed in, failed in grading or out of contact.
    EXPECT_NE(table.Out.find("未开始 1  考试中 1  已交卷 0  评分失败 0  失去联系 0"), std::string::npos)
        << table.Out;
    const test::AdminRun csv = test::Admin(config + " room --csv");
    ASSERT_EQ(csv.Status, 0) << csv.Err;
    EXPECT_NE(csv.Out.find("准考证号,姓名,考试机,状态,剩余时间,最后联系"), std::string::npos) << csv.Out;
    EXPECT_NE(csv.Out.find(std::string(kSitting) + ",张一,ws-07,考试中（打字题）,"), std::string::npos)
        << csv.Out;
    // The idle candidate has no workstation and no contact yet, and 3000 seconds print as 50:00.
    EXPECT_NE(csv.Out.find(std::string(kIdle) + ",李二,,未开始,50:00,未联系"), std::string::npos) << csv.Out;
    // The watch ends after two rounds. Each prints the heading and two candidates, so 2 times 3
    // gives 6 line ends.
    const test::AdminRun watch = test::Admin(config + " room --watch --interval 0.2 --times 2 --csv");
    ASSERT_EQ(watch.Status, 0) << watch.Err;
    EXPECT_EQ(std::count(watch.Out.begin(), watch.Out.end(), '\n'), 6) << watch.Out;
}

TEST_P(RoomCommand, ExtendGivesMinutesAndShowPrintsTheTrail) {
    const test::AdminRun r = test::Admin(config + " extend " + kIdle + " 7");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The minutes are added to the seconds left: 3000 + 420 = 3420.
    EXPECT_EQ(Zsj(kIdle), 3000 + 7 * 60);
    const test::AdminRun none = test::Admin(config + " extend 0101Q999999 7");
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Err.find("no candidate 0101Q999999"), std::string::npos) << none.Err;
    // The extra time must also leave an entry in the candidate's trail, under the tool's own name.
    const test::AdminRun show = test::Admin(config + " show " + kIdle);
    ASSERT_EQ(show.Status, 0) << show.Err;
    EXPECT_NE(show.Out.find("quarnel-admin] extra time given: 7 minutes"), std::string::npos) << show.Out;
}

TEST_P(RoomCommand, FinishAndResetSkipALiveSessionUnlessForced) {
    auto m = Sit();
    const test::AdminRun finish = test::Admin(config + " finish " + kSitting);
    EXPECT_EQ(finish.Status, 1);
    // The skip is reported on the output, the workstation holding the session on the error stream.
    EXPECT_NE(finish.Out.find(std::string(kSitting) + ": skipped, still sitting"), std::string::npos)
        << finish.Out;
    EXPECT_NE(finish.Err.find("ws-07"), std::string::npos) << finish.Err;

    // The stored time is moved to 2000 first, so that a reset going through despite the refusal
    // would show as 5400.
    m->kssj = 2000;
    WriteRemainingTime(*m, m->kssj);
    const test::AdminRun reset = test::Admin(config + " reset --yes " + kSitting);
    EXPECT_EQ(reset.Status, 1);
    EXPECT_NE(reset.Err.find("still sitting"), std::string::npos) << reset.Err;
    EXPECT_EQ(Zsj(kSitting), 2000);

    const test::AdminRun forced = test::Admin(config + " reset --yes --force " + kSitting);
    ASSERT_EQ(forced.Status, 0) << forced.Err;
    EXPECT_NE(forced.Err.find("acting anyway"), std::string::npos) << forced.Err;
    EXPECT_EQ(Zsj(kSitting), 5400);
    // The workstation that still runs stores nothing more onto the record that says not started.
    SaveRemainingTime(*m);
    // The module still holds 2000 seconds in memory. Its save after the forced reset must find the
    // lease lost and leave 5400 in place.
    EXPECT_TRUE(m->Lease.Lost);
    EXPECT_EQ(Zsj(kSitting), 5400);
    // The forced reset must also end the session in the bank, or the record would still count as
    // held by the workstation.
    EXPECT_FALSE(LiveSessionOf(inst.Config(), inst.Bank(), kSitting));
}

QUARNEL_ON_BOTH_BACKENDS(RoomCommand);

}  // namespace
}  // namespace quarnel
