// Registering, changing and removing candidates: one validation whatever the command, every fault of a
// roster in one run, and a roster's encoding decided for the whole file.
#include "AdminRun.h"
#include "Backends.h"
#include "admin/AdminOps.h"
#include "common/FieldCipher.h"
#include "platform/text/Codepage.h"
#include "platform/text/Utf.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quarnel {
namespace {

using test::Admin;
using test::ConfigArg;

// Runs the admin tool through Admin, one command string at a time, and judges it by its exit
// status, its output and what the bank holds afterwards. The Candidates tests each build their own
// installation, so what one test stores is not there for the next. Rosters are written as raw
// bytes into a temporary folder, which lets a test choose the encoding exactly. Stored values are
// read back through Count and ShowCandidate rather than from the tool's own output, so a command
// that reports a refusal but still stores something is caught. The last test leaves candidates
// aside and checks exit statuses and the cleanup after a failed init.
std::string WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The query returns one row with one value whatever the table holds, so the fixed indices hold
// even for an empty table, where the count is 0.
std::int64_t Count(test::Installation& inst) {
    return inst.Bank().Select("select count(*) from 考生信息", {}, nullptr)[0].Values[0].AsInteger();
}

// Puts a candidate into the started state without running a session. The status is encoded with
// the installation's own field key and code page; a bare "1" in the column would not be in the
// form that EncodeField produces.
void MarkStarted(test::Installation& inst, const std::string& zkh) {
    const Settings& s = inst.Config();
    // The statement reports nothing if no row has this number, so the candidate has to be added
    // first.
    inst.Bank().Execute(
        "update 考生信息 set status = :v where zkh = :z",
        {{"v", db::Value(EncodeField("1", s.FieldKey, text::Codepage(s.Codepage)))}, {"z", db::Value(zkh)}});
}

// No statement text, nor the database's own words, reaches the administrator.
void ExpectNoSql(const std::string& err) {
    // The search is case-sensitive and looks for lower-case fragments. EXPECT lets the loop go on,
    // so one run shows each fragment that leaked.
    for (const char* sql :
         {"insert into", "update 考生信息", "select ", "(in: ", "constraint", "value too long"})
        EXPECT_EQ(err.find(sql), std::string::npos) << err;
}

// The parameter is the database backend, which each test hands to AnyInstallation through
// GetParam().
struct Candidates : ::testing::TestWithParam<test::Backend> {};
// GoogleTest runs TEST_P bodies only for an instantiated suite, so a new Candidates test needs no
// more than this line to run on the backends.
QUARNEL_ON_BOTH_BACKENDS(Candidates);

// Sends each faulty name or time through add, import and update and expects the same message from
// all three. Reset takes a time but no name, so it joins in for the time cases alone.
TEST_P(Candidates, EveryCommandRefusesTheSameFaultsInTheSameWords) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const std::string conf = ConfigArg(inst.Config().File);
    // Update and reset need a registered candidate to refuse. Its name and its time of 5400 are
    // compared again at the end to show that no refused command changed them.
    inst.AddCandidate("01010000009", "已在");
    struct Case {
        std::string name, time;
        const char* says;
    };
    // The times 0 and 86401 lie just outside the two ends of the range 1 to 86400. The long name
    // has 10 characters but 30 bytes in UTF-8, so the message also proves that characters are
    // counted. The blank name carries shell quotes so that it reaches the tool as one argument.
    const Case cases[] = {
        {"张三", "0", "is not between 1 and 86400 seconds"},
        {"张三", "-100", "is not between 1 and 86400 seconds"},
        {"张三", "86401", "is not between 1 and 86400 seconds"},
        {"一二三四五六七八九十", "5400", "has 10 characters; a name has 8 at most"},
        {"' '", "5400", "the name is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.time);
        const auto add = Admin(conf + " add-candidate 01010000001 " + c.name + " --time " + c.time);
        EXPECT_EQ(add.Status, 1) << add.Err;
        EXPECT_NE(add.Err.find(c.says), std::string::npos) << add.Err;
        ExpectNoSql(add.Err);

        // In a CSV field the quotes would be part of the test data, so the blank name is written
        // as a bare space there.
        const std::string name = c.name == "' '" ? " " : c.name;
        const auto csv = Admin(
            conf + " import-candidates " +
            WriteFile(dir.Path() + "/c.csv", "01010000002,李四\n01010000001," + name + "," + c.time + "\n"));
        EXPECT_EQ(csv.Status, 1) << csv.Err;
        EXPECT_NE(csv.Err.find("line 2: "), std::string::npos) << csv.Err;
        EXPECT_NE(csv.Err.find(c.says), std::string::npos) << csv.Err;
        ExpectNoSql(csv.Err);

        const auto upd = Admin(conf + " update-candidate 01010000009 --name " + c.name + " --time " + c.time);
        EXPECT_EQ(upd.Status, 1) << upd.Err;
        EXPECT_NE(upd.Err.find(c.says), std::string::npos) << upd.Err;
        ExpectNoSql(upd.Err);

        const auto reset = Admin(conf + " reset 01010000009 --yes --time " + c.time);
        // For the name cases the time is 5400, which is valid, so the outcome of reset is not
        // checked there. Such a reset leaves the time at the 5400 expected below.
        if (std::string(c.says).find("seconds") != std::string::npos) {
            EXPECT_EQ(reset.Status, 1) << reset.Err;
            EXPECT_NE(reset.Err.find(c.says), std::string::npos) << reset.Err;
        }
    }
    EXPECT_EQ(Count(inst), 1) << "a refused command stored a candidate";
    // In the list that ShowCandidate returns, entry 1 is the name and entry 2 the exam time; the
    // other tests rely on the same positions.
    const auto show = admin::ShowCandidate(inst.Config(), inst.Bank(), "01010000009");
    EXPECT_EQ(show[1].second, "已在");
    EXPECT_EQ(show[2].second, "5400");
}

// Seven different faults stand in one roster, and a single run must name them all. The import
// therefore cannot stop at the first bad line, nor store the good one.
TEST_P(Candidates, ARosterReportsEveryFaultyLineAtOnceAndStoresNothing) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const std::string conf = ConfigArg(inst.Config().File);
    inst.AddCandidate("01010000009", "已在");
    const std::string csv =
        "准考证号,姓名,时间\n"
        "01010000001,张三,0\n"              // line 2: time
        "01010000002,李四\n"                // good
        "1010000003,王五\n"                 // line 4: zeros lost
        "01010000002,赵六,60\n"             // line 5: duplicate of line 3
        "01010000005,一二三四五六七八九\n"  // line 6: name
        "01010000009,重复\n"                // line 7: registered
        "01010000007\n"                     // line 8: fields
        "01010000008,孙七,九十分钟\n";      // line 9: time
    const auto r = Admin(conf + " import-candidates " + WriteFile(dir.Path() + "/c.csv", csv));
    EXPECT_EQ(r.Status, 1);
    for (const char* named :
         {"line 2: the exam time 0", "line 4: admission number \"1010000003\"", "write 01010000003",
          "line 5: admission number 01010000002 stands in line 3 too", "line 6: the name",
          "line 7: admission number 01010000009 is registered already", "line 8: expected admission number",
          "line 9: the exam time \"九十分钟\" is not a whole number", "7 faults, nothing stored"})
        EXPECT_NE(r.Err.find(named), std::string::npos) << named << "\n" << r.Err;
    EXPECT_EQ(r.Err.find("line 3:"), std::string::npos) << "a good line was reported\n" << r.Err;
    EXPECT_EQ(Count(inst), 1);

    // No bytes at all, a heading without candidates and nothing but blank lines are each refused,
    // so an empty roster does not pass as a successful import of nobody.
    for (const std::string empty : {"", "zkh,xm\n", "\r\n\r\n"}) {
        const auto e = Admin(conf + " import-candidates " + WriteFile(dir.Path() + "/e.csv", empty));
        EXPECT_EQ(e.Status, 1) << e.Out;
        EXPECT_NE(e.Err.find("holds no candidate"), std::string::npos) << e.Err;
    }
}

TEST_P(Candidates, ARostersEncodingIsDecidedForTheWholeFile) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const std::string conf = ConfigArg(inst.Config().File);
    const std::string text = "01010000001,张三,4000\r\n01010000002,李四\r\n";
    // Builds the byte order mark and then two bytes for each code unit. For 张, U+5F20,
    // little-endian gives 20 5F and big-endian 5F 20.
    auto utf16 = [&](bool little) {
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t u : text::Utf8ToUtf16(text)) {
            const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            // The braces make a string of exactly two characters, so the zero byte of an ASCII
            // character is kept rather than ending the string.
            out += little ? std::string{lo, hi} : std::string{hi, lo};
        }
        return out;
    };
    const text::Codepage gbk("CP936");
    struct Good {
        const char* kind;
        std::string bytes;
    };
    // The same two candidates arrive in five encodings and must read back identically. The text
    // has CRLF line ends, so the exact comparisons also show that no carriage return stays in a
    // name or time.
    for (const Good& g :
         {Good{"UTF-8", text}, Good{"UTF-8 with BOM", "\xEF\xBB\xBF" + text}, Good{"GBK", gbk.FromUtf8(text)},
          Good{"UTF-16LE", utf16(true)}, Good{"UTF-16BE", utf16(false)}}) {
        SCOPED_TRACE(g.kind);
        const auto r = Admin(conf + " import-candidates " + WriteFile(dir.Path() + "/g.csv", g.bytes));
        ASSERT_EQ(r.Status, 0) << r.Err;
        const auto show = admin::ShowCandidate(inst.Config(), inst.Bank(), "01010000001");
        EXPECT_EQ(show[1].second, "张三");
        EXPECT_EQ(show[2].second, "4000");
        EXPECT_EQ(admin::ShowCandidate(inst.Config(), inst.Bank(), "01010000002")[1].second, "李四");
        // Both candidates must go before the next round, because a number that is already
        // registered is a fault in a plain import.
        ASSERT_EQ(Admin(conf + " remove-candidate 01010000001").Status, 0);
        ASSERT_EQ(Admin(conf + " remove-candidate 01010000002").Status, 0);
    }
    struct Bad {
        const char* kind;
        std::string bytes;
        const char* says;
    };
    for (const Bad& b :
         {Bad{"UTF-8 then GBK", "01010000001,张三\n01010000002,李四\n" + gbk.FromUtf8("01010000003,王五\n"),
              "line 3: the file mixes encodings"},
          Bad{"BOM then GBK",
              "\xEF\xBB\xBF"
              "01010000001,ab\n" +
                  gbk.FromUtf8("01010000002,王五\n"),
              "line 2: the file says it is UTF-8"},
          Bad{"bytes of no encoding", "01010000001,ab\n01010000002,\x81\x20\x81\n",
              "line 2: the text is neither UTF-8 nor code page"},
          Bad{"half a UTF-16 pair",
              std::string("\xFF\xFE"
                          "0\0\n\0\x00\xD8",
                          8),
              "line 2: the UTF-16 text holds half a character pair"}}) {
        SCOPED_TRACE(b.kind);
        const auto r = Admin(conf + " import-candidates " + WriteFile(dir.Path() + "/b.csv", b.bytes));
        EXPECT_EQ(r.Status, 1);
        EXPECT_NE(r.Err.find(b.says), std::string::npos) << r.Err;
    }
    // Zero also covers the valid lines that came before the faults, since the earlier loop removed
    // its own two candidates.
    EXPECT_EQ(Count(inst), 0);
}

// Candidate 1 has not started and candidate 2 has, so the same commands can be compared on both.
// The steps build on each other: later counts and values depend on the earlier changes.
TEST_P(Candidates, AStartedCandidateChangesOnlyWithForceAndTheChangeIsLogged) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const std::string conf = ConfigArg(inst.Config().File);
    inst.AddCandidate("01010000001", "张三");
    inst.AddCandidate("01010000002", "李四");
    MarkStarted(inst, "01010000002");

    auto upd = Admin(conf + " update-candidate 01010000001 --name 张山 --time 3000");
    ASSERT_EQ(upd.Status, 0) << upd.Err;
    auto show = admin::ShowCandidate(inst.Config(), inst.Bank(), "01010000001");
    EXPECT_EQ(show[1].second, "张山");
    EXPECT_EQ(show[2].second, "3000");

    for (const std::string cmd : {"update-candidate 01010000002 --time 60", "remove-candidate 01010000002"}) {
        const auto refused = Admin(conf + " " + cmd);
        EXPECT_EQ(refused.Status, 1) << cmd;
        EXPECT_NE(refused.Err.find("has started the exam"), std::string::npos) << refused.Err;
    }
    // The refused update asked for 60 seconds; 5400 shows that the stored time was left alone.
    EXPECT_EQ(admin::ShowCandidate(inst.Config(), inst.Bank(), "01010000002")[2].second, "5400");
    ASSERT_EQ(Admin(conf + " update-candidate 01010000002 --time 60 --force").Status, 0);
    const auto log = Admin(conf + " show 01010000002");
    EXPECT_NE(log.Out.find("考试日志: "), std::string::npos) << log.Out;
    EXPECT_NE(log.Out.find("with --force"), std::string::npos) << log.Out;
    // Number 3 was never registered. Update refuses it rather than creating it, and --force is not
    // what is lacking here.
    EXPECT_EQ(Admin(conf + " update-candidate 01010000003 --time 60").Status, 1);

    // A roster with --update changes those who have not started, and refuses the whole file for one
    // who has.
    const std::string roster = dir.Path() + "/u.csv";
    auto r = Admin(conf + " import-candidates --update " +
                   WriteFile(roster, "01010000001,张三,4000\n01010000004,新人\n01010000002,李思\n"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("line 3: candidate 01010000002 has started"), std::string::npos) << r.Err;
    EXPECT_EQ(Count(inst), 2);
    r = Admin(conf + " import-candidates --update " +
              WriteFile(roster, "01010000001,张三,4000\n01010000004,新人\n"));
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Without the started candidate the same lines pass: number 4 is new and number 1 is updated,
    // which makes three in the bank.
    EXPECT_NE(r.Out.find("1 candidates registered, 1 updated"), std::string::npos) << r.Out;
    show = admin::ShowCandidate(inst.Config(), inst.Bank(), "01010000001");
    EXPECT_EQ(show[1].second, "张三");
    EXPECT_EQ(show[2].second, "4000");

    ASSERT_EQ(Admin(conf + " remove-candidate 01010000002 --force").Status, 0);
    // Of the three, numbers 1 and 4 remain.
    EXPECT_EQ(Count(inst), 2);
}

// Scripts can tell failures apart by status: 2 for a command line that makes no sense, 3 for a
// bank that cannot be opened, and 1, as in the tests above, for refused input.
TEST(AdminManners, ExitStatusesSayWhatWentWrong) {
    test::TempDir dir;
    const auto version = Admin("--version");
    EXPECT_EQ(version.Status, 0);
    EXPECT_NE(version.Out.find("quarnel-admin "), std::string::npos) << version.Out;
    EXPECT_EQ(Admin("grade wrod x y").Status, 2);
    EXPECT_EQ(Admin("add-candidate").Status, 2);
    EXPECT_EQ(Admin("results --no-such-option").Status, 2);
    EXPECT_EQ(Admin("import-candidates x.csv --config " + dir.Path() + "/missing.conf").Status != 0, true);
    // A bank that cannot be reached is a failing part, not refused input.
    ASSERT_EQ(Admin("init " + dir.Path() + "/i").Status, 0);
    Settings s = Settings::Load(dir.Path() + "/i/quarnel.conf");
    // A directory in place of the bank file gives a path that exists but cannot be opened as a
    // database, whatever rights the test runs with.
    std::filesystem::remove(s.BankLocation);
    std::filesystem::create_directory(s.BankLocation);
    EXPECT_EQ(Admin("results " + ConfigArg(s.File)).Status, 3);
    // A failed init leaves nothing behind.
    const auto refused = Admin("init " + dir.Path() +
                               "/j/k --bank postgresql://127.0.0.1:1/none --bank-user u "
                               "--bank-password p");
    EXPECT_NE(refused.Status, 0);
    // The parent folder is checked, not just the target "k", so folders that init made on the way
    // must be gone as well.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/j")) << refused.Err;
}

}  // namespace
}  // namespace quarnel
