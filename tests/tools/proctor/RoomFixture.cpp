/*
 * Writes the rows of a simulated room straight into the bank, without running any client. Each
 * candidate's condition follows from the index i alone, so two calls with the same n give the same
 * mix, with only the times moving with the clock. A started candidate gets an updated exam record,
 * a lease row and seal rows, which have to agree with one another on whether the work was handed
 * in. Section texts, status and total go through the field cipher, while lease and seal columns
 * are written plain.
 */
#include "RoomFixture.h"

#include "common/FieldCipher.h"
#include "session/FinalGrading.h"
#include "session/Room.h"
#include "session/Sections.h"
#include "session/SessionLease.h"
#include "session/WorkSeal.h"

#include <cstdio>
#include <ctime>

namespace quarnel::test {

namespace {
// A seal's time, seconds ago, as the seal writes it.
std::string SealTimeAgo(int seconds) {
    const std::time_t t = std::time(nullptr) - seconds;
    std::tm local{};
    ::localtime_r(&t, &local);
    // The text takes 23 characters and a terminator; the milliseconds are a fixed ".000", as
    // time_t counts whole seconds.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S.000", &local);
    return text;
}
}  // namespace

void FillRoom(Installation& inst, int n) {
    const Settings& s = inst.Config();
    const text::Codepage cp(s.Codepage);
    // Encodes with the installation's own key and codepage, so that code reading the bank under
    // the same settings can decode the fields.
    auto enc = [&](const std::string& plain) { return db::Value(EncodeField(plain, s.FieldKey, cp)); };
    static const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    static const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "磊",
                                         "洋", "勇", "艳", "杰", "涛", "明"};
    static const TLeaseState kWorkspaces[] = {TLeaseState::Objective, TLeaseState::Typing,
                                              TLeaseState::Operation};
    db::Connection& bank = inst.Bank();
    // Contact times are reckoned from the bank's clock inside the SQL, not from this process's
    // clock.
    const std::string now = BankNowExpr(bank);
    bank.BeginTransaction();
    for (int i = 1; i <= n; ++i) {
        char zkh[16], host[16];
        std::snprintf(zkh, sizeof zkh, "0101P%06d", i);
        std::snprintf(host, sizeof host, "ws-%03d", i);
        // 7 and 5 share no factor with 12, so both indexes run through the whole list of given
        // names; the combinations repeat after 60 candidates.
        const std::string name = std::string(kSurnames[i % 10]) + kGiven[(i * 7) % 12] + kGiven[(i * 5) % 12];
        inst.AddCandidate(zkh, name, 5400);
        // One in twelve not started, one in seven handed in; one lost, one failed; the rest sitting.
        const bool notStarted = i % 12 == 0, handedIn = i % 7 == 0, lost = i == 5, failed = i == 9;
        // Tested first, so it wins where the rules overlap: candidate 84, divisible by 12 and by
        // 7, stays not started and gets neither lease nor seal.
        if (notStarted) continue;
        const db::Params who = {{"z", db::Value(zkh)}};
        db::Params update = who;
        std::string sql = "update 考生信息 set status = :st";
        update["st"] = enc("1");
        for (const TSection& sec : Sections()) {
            sql += ", " + std::string(sec.Column) + " = :" + sec.Column;
            update[sec.Column] = enc(sec.InitialText);
        }
        if (handedIn) {
            // Only the parameter's value is replaced here; the column must already stand in the
            // statement, from the loop over Sections().
            update[SectionColumn(section::SingleChoice)] =
                enc("A00001,0,,0,1,-1,\r\nA00002,0,,0,2,-1,\r\nA00003,0,,0,1,1,\r\n");
            update[SectionColumn(section::MultipleChoice)] = enc("X00001,0,,0,12,-1,\r\n");
            for (int kind : FinalGradingKinds())
                if (kind > section::MultipleChoice) update[SectionColumn(kind)] = enc("");
            // The total is not among the section columns, so it needs its own assignment in the
            // statement.
            sql += ", zf = :zf";
            update["zf"] = enc("4");
        }
        bank.Execute(sql + " where zkh = :z", update);
        // Those still sitting take turns by i % 3: candidate 1 is at Typing, 2 at Operation, 3 at
        // Objective.
        const TLeaseState state = handedIn ? TLeaseState::HandedIn
                                  : failed ? TLeaseState::GradingFailed
                                           : kWorkspaces[i % 3];
        // The lost candidate's last contact lies 400 back, the others' at most 49.
        const int age = lost ? 400 : i % 50;
        // The time left falls by 37 per candidate: candidate 5 has 5400 - 185 = 5215.
        bank.Execute(
            "insert into 考试机 (zkh, host, session_id, contact, state, remaining) values (:z, :h, :sid, " +
                now + " - :age, :state, :rem)",
            {{"z", db::Value(zkh)},
             {"h", db::Value(host)},
             {"sid", db::Value(std::string(32, 'a'))},
             {"age", db::Value(age)},
             {"state", db::Value(LeaseStateName(state))},
             {"rem", db::Value(5400 - 37 * i)}});
        // The seal's stamps (its items' data is never read by the room): the build's, a task document
        // changed since, or the hand-in's.
        const TSealEvent sealed = handedIn ? TSealEvent::HandIn
                                  : i % 4  ? TSealEvent::Minute
                                           : TSealEvent::Build;
        // Every item of a candidate carries the same event. Candidate 4 has a Build seal 4 * 37 +
        // 600 = 748 seconds old; Minute and HandIn seals are 60 to 109 seconds old. For candidate
        // 28, divisible by 4 and 7, HandIn wins.
        for (const char* item : {"考生题库.dat", kFolderItem, "wordst.doc"})
            bank.Execute(
                "insert into 作业封存 (zkh, item, sj, event, data) values (:z, :i, :sj, :ev, :d)",
                {{"z", db::Value(zkh)},
                 {"i", db::Value(std::string(item))},
                 {"sj", db::Value(SealTimeAgo(sealed == TSealEvent::Build ? 37 * i + 600 : 60 + i % 50))},
                 {"ev", db::Value(std::string(SealEventName(sealed)))},
                 {"d", db::Value(db::Blob{})}});
        // The lease row holds just the state GradingFailed; the cause is put on record here.
        if (failed)
            AppendAudit(bank, zkh, host,
                        "final grading: the excel section was not graded: the workbook cannot be opened");
    }
    bank.Commit();
}

}  // namespace quarnel::test
