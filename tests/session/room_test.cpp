// The proctor's reading of the room and what it may do to a session, on a bank file and on the test
// server: workstations' data modules claim candidates and save their minutes through the session code.
#include "session/Room.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/RecordWrites.h"
#include "session/Session.h"
#include "session/SessionLease.h"
#include "tools/admin/Backends.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

namespace quarnel {
namespace {

// The names tell the state that the first test brings each candidate to; the other tests use them
// as plain admission numbers. All five start alike, with 3000 seconds and no session.
constexpr const char* kNotStarted = "0101M000001";
constexpr const char* kSitting = "0101M000002";
constexpr const char* kLost = "0101M000003";
constexpr const char* kHandedIn = "0101M000004";
constexpr const char* kFailed = "0101M000005";

class Room : public ::testing::TestWithParam<test::Backend> {
  protected:
    Room() : inst(GetParam()) {
        for (const char* z : {kNotStarted, kSitting, kLost, kHandedIn, kFailed})
            inst.AddCandidate(z, "考生", 3000);
    }
    // A workstation that has logged the candidate in and claimed it, its session started (status 1).
    std::unique_ptr<TExamData> Sit(const std::string& zkh, const std::string& host) {
        // The claim needs the workstation's name, the admission number and the status found at
        // login, so these are filled in before ClaimSession. The scores and the status are written
        // only once the claim is held.
        auto m = std::make_unique<TExamData>(inst.Config());
        m->Lease.Host = host;
        m->sysconn.Connect();
        const auto rows = m->sysconn.Select("select status, zsj from 考生信息 where zkh = :z",
                                            {{"z", db::Value(zkh)}}, nullptr);
        m->kszkh = zkh;
        // The status is handed over as it is stored, without deciphering it.
        m->Lease.LoginStatus = rows.at(0).Values.at(0).AsText();
        m->kssj = static_cast<std::int32_t>(rows.at(0).Values.at(1).AsInteger());
        ClaimSession(*m);
        InitSectionScores(*m);
        WriteExamStatus(*m, 1);
        SetLeaseState(*m, TLeaseState::Typing);
        return m;
    }
    // Moves the last contact into the past instead of waiting: after Age(z, 30) a session that has
    // just made contact looks 30 seconds old to the bank's clock.
    void Age(const std::string& zkh, int seconds) {
        inst.Bank().Execute("update 考试机 set contact = contact - :s where zkh = :z",
                            {{"s", db::Value(seconds)}, {"z", db::Value(zkh)}});
    }
    // Reads the whole room again on each call, so the row shows the state at that moment. A
    // missing row fails the test but still returns an empty row, and the checks after it run on.
    TRoomRow Row(const std::string& zkh) {
        for (const TRoomRow& r : ReadRoom(inst.Config(), inst.Bank()).Rows)
            if (r.Zkh == zkh) return r;
        ADD_FAILURE() << "no row " << zkh;
        return {};
    }
    // Time and text are joined by one blank; the pattern for the audit trail further down expects
    // the bracketed workstation name right after it.
    std::vector<std::string> Log(const std::string& zkh) {
        std::vector<std::string> out;
        for (const auto& e : ReadSessionLog(inst.Bank(), zkh)) out.push_back(e.Time + " " + e.Text);
        return out;
    }

    test::Installation inst;
};

TEST_P(Room, TellsEveryStateWithItsWorkstationTimeAndMarks) {
    // The modules stay in variables until the end of the test, so their connections remain open
    // while the room is read.
    auto sitting = Sit(kSitting, "ws-02");
    Age(kSitting, 30);
    auto lost = Sit(kLost, "ws-03");
    // 500 seconds is beyond the configured NoContactAfter and the 30 above is within it; that
    // difference alone separates the lost session from the sitting one.
    Age(kLost, 500);
    auto handed = Sit(kHandedIn, "ws-04");
    WriteSectionScore(*handed, 0, "A00001,0,,0,1,-1,\r\nA00002,0,,0,2,1,\r\n");
    // Replaces the starting text of the other graded kinds, so that none of them still holds what
    // InitSectionScores put there.
    for (int kind : FinalGradingKinds())
        if (kind != 0) WriteSectionScore(*handed, kind, "");
    WriteTotalScore(*handed, 1);
    SetLeaseState(*handed, TLeaseState::HandedIn);
    auto failed = Sit(kFailed, "ws-05");
    SetLeaseState(*failed, TLeaseState::GradingFailed);
    // The fault text that the room shows for this candidate comes from this log entry; the lease
    // state by itself only says that the grading failed.
    LogCandidateEvent(*failed, "final grading: the word section was not graded: the document is gone");

    const TRoom room = ReadRoom(inst.Config(), inst.Bank());
    ASSERT_EQ(room.Rows.size(), 5u);
    // Each of the five candidates falls under exactly one count, so the counts add up to the
    // number of rows.
    const TRoomCounts c = room.Counts();
    EXPECT_EQ(c.NotStarted, 1);
    EXPECT_EQ(c.Sitting, 1);
    EXPECT_EQ(c.HandedIn, 1);
    EXPECT_EQ(c.Failed, 1);
    EXPECT_EQ(c.NoContact, 1);

    EXPECT_EQ(Row(kNotStarted).State, TRoomState::NotStarted);
    EXPECT_EQ(Row(kNotStarted).TimeLeft, 3000);
    // Without a session there is no contact time, which reads as 0.
    EXPECT_EQ(Row(kNotStarted).Contact, 0);
    const TRoomRow s = Row(kSitting);
    EXPECT_EQ(s.State, TRoomState::Sitting);
    EXPECT_EQ(s.Host, "ws-02");
    EXPECT_EQ(s.LeaseState, "typing");
    // A live session's time runs down from its last heartbeat by the bank's clock.
    EXPECT_NEAR(s.TimeLeft, 3000 - 30, 2);
    EXPECT_NEAR(s.ContactAge, 30, 2);
    // One whose heartbeat stopped keeps the time it had.
    const TRoomRow l = Row(kLost);
    EXPECT_EQ(l.State, TRoomState::NoContact);
    EXPECT_EQ(l.TimeLeft, 3000);
    EXPECT_NE(LastContactText(l, inst.Config().NoContactAfter).find("无联系"), std::string::npos);
    const TRoomRow h = Row(kHandedIn);
    EXPECT_EQ(h.State, TRoomState::HandedIn);
    EXPECT_EQ(h.Total, 1);
    // Tenths of a mark: the one mark earned in section 0 reads as 10.
    EXPECT_EQ(h.Tenths[0], 10);
    EXPECT_TRUE(h.Faults.empty());
    const TRoomRow f = Row(kFailed);
    EXPECT_EQ(f.State, TRoomState::Failed);
    EXPECT_NE(f.Faults.find("the document is gone"), std::string::npos) << f.Faults;
    // No total was written for this candidate, so there is none to show, which differs from a
    // total of 0.
    EXPECT_FALSE(f.Total);
}

TEST_P(Room, ExtraTimeReachesTheRunningClientAtItsMinuteSaveAndNothingElse) {
    const Settings& s = inst.Config();
    // Not started: the exam time itself.
    GiveExtraTime(s, inst.Bank(), kNotStarted, 5, "proctor-pc");
    // Five minutes are 300 seconds: 3000 + 300.
    EXPECT_EQ(Row(kNotStarted).TimeLeft, 3300);

    auto m = Sit(kSitting, "ws-02");
    // The client's clock stands at 1200 and is saved, so the ten minutes given next make 1200 +
    // 600 = 1800 in the room, with 600 marked as not yet taken up.
    m->kssj = 1200;
    SaveRemainingTime(*m);
    GiveExtraTime(s, inst.Bank(), kSitting, 10, "proctor-pc");
    // Shown at once, taken up by the client at its next save, once.
    EXPECT_NEAR(Row(kSitting).TimeLeft, 1800, 2);
    EXPECT_EQ(Row(kSitting).PendingExtra, 600);
    // A minute later the client saves 1140 and gets the 600 added to its own clock, giving 1740.
    // The save at 1680 must leave the clock alone, or the same ten minutes would be granted twice.
    m->kssj = 1140;
    SaveRemainingTime(*m);
    EXPECT_EQ(m->kssj, 1740);
    m->kssj = 1680;
    SaveRemainingTime(*m);
    EXPECT_EQ(m->kssj, 1680);
    const auto zsj =
        inst.Bank().Select("select zsj from 考生信息 where zkh = :z", {{"z", db::Value(kSitting)}}, nullptr);
    EXPECT_EQ(zsj.at(0).Values.at(0).AsInteger(), 1680);
    EXPECT_EQ(Row(kSitting).PendingExtra, 0);
    // The results stay as they were.
    EXPECT_EQ(m->Decode(inst.Bank()
                            .Select("select xz1_fs from 考生信息 where zkh = :z",
                                    {{"z", db::Value(kSitting)}}, nullptr)
                            .at(0)
                            .Values.at(0)
                            .AsText()),
              "NULL");

    // The audit trail: the bank's time, the workstation, what was done.
    const auto log = Log(kSitting);
    const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[)");
    // Both sides leave an entry: the proctor's machine when the time is given, the workstation
    // when it takes it up.
    bool given = false, taken = false;
    for (const auto& e : log) {
        EXPECT_TRUE(std::regex_search(e, stamp)) << e;
        given = given || e.find("[proctor-pc] extra time given: 10 minutes") != std::string::npos;
        taken = taken || e.find("[ws-02] extra time taken up: 10 minutes") != std::string::npos;
    }
    EXPECT_TRUE(given && taken) << ::testing::PrintToString(log);

    // Refused: no time, too much, nobody, a candidate who has handed in.
    for (const auto& [zkh, minutes] :
         std::vector<std::pair<std::string, int>>{{kSitting, 0}, {kSitting, 601}, {"0101M999999", 5}}) {
        EXPECT_THROW(GiveExtraTime(s, inst.Bank(), zkh, minutes, "proctor-pc"), RoomError) << zkh << minutes;
    }
    auto handed = Sit(kHandedIn, "ws-04");
    // The lease still says typing here. The written results of the graded sections are what mark
    // this candidate as finished.
    for (int kind : FinalGradingKinds()) WriteSectionScore(*handed, kind, "");
    EXPECT_THROW(GiveExtraTime(s, inst.Bank(), kHandedIn, 5, "proctor-pc"), RoomError);
}

TEST_P(Room, AToolTakesTheCandidateFromALiveSessionWhichThenStoresNothing) {
    const Settings& s = inst.Config();
    // A candidate who has not been claimed has no live session.
    EXPECT_FALSE(LiveSessionOf(s, inst.Bank(), kSitting));
    auto m = Sit(kSitting, "ws-02");
    const auto live = LiveSessionOf(s, inst.Bank(), kSitting);
    ASSERT_TRUE(live);
    EXPECT_NE(live->find("ws-02"), std::string::npos) << *live;
    // Old enough is no longer live.
    Age(kSitting, s.NoContactAfter + 5);
    EXPECT_FALSE(LiveSessionOf(s, inst.Bank(), kSitting));
    // Being out of contact does not end a lease: the same module renews it and counts as live
    // again.
    RenewLease(*m);
    ASSERT_TRUE(LiveSessionOf(s, inst.Bank(), kSitting));

    EndLease(inst.Bank(), kSitting);
    EXPECT_FALSE(LiveSessionOf(s, inst.Bank(), kSitting));
    // The module has not been told that its lease was ended. It finds out at its next save, which
    // sets Lost and stores nothing, so the bank keeps 3000 and not 100.
    m->kssj = 100;
    SaveRemainingTime(*m);
    EXPECT_TRUE(m->Lease.Lost);
    const auto zsj =
        inst.Bank().Select("select zsj from 考生信息 where zkh = :z", {{"z", db::Value(kSitting)}}, nullptr);
    EXPECT_EQ(zsj.at(0).Values.at(0).AsInteger(), 3000);
}

QUARNEL_ON_BOTH_BACKENDS(Room);

}  // namespace
}  // namespace quarnel
