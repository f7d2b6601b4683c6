/*
 * Drives the admin tool by its command line and checks its exit status, its output and what the
 * bank holds afterwards. The plain tests cover init, help and single commands, while the
 * parameterised suites run each case twice, with the bank in a file and on the server. Most tests
 * act through the tool and then read back through a bank connection or the admin functions, so a
 * result does not rest on the tool's word alone. Faults that the tool itself would refuse are
 * written straight into the bank. Tests that need an installation make their own, so they do not
 * depend on the order in which they run.
 */
#include "AdminRun.h"
#include "Backends.h"
#include "admin/AdminOps.h"
#include "admin/Results.h"
#include "common/FieldCipher.h"
#include "platform/text/Codepage.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace quarnel {
namespace {

using test::Admin;
using test::ConfigArg;

// Deciphers a stored field with the key and code page of the installation it came from; with
// another installation's settings the result would not be comparable.
std::string Decode(const Settings& s, const std::string& cipher) {
    return DecodeField(cipher, s.FieldKey, text::Codepage(s.Codepage));
}

// Gives the path back so that a call can stand inside a command line being put together. The
// stream is a temporary and is closed before the return, so the tool finds the whole content. The
// folder must exist already.
std::string WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A flat office document of the kind ("text", "spreadsheet", "presentation"), as its bytes tell it.
std::string FlatDocument(const std::string& kind) {
    // Only the mimetype differs between the kinds, so two documents can carry the same file name
    // and still be told apart by their content.
    return "<?xml version=\"1.0\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "office:mimetype=\"application/vnd.oasis.opendocument." +
           kind + "\"/>";
}

// The modes the package gives: settings 0640, a file bank 0660, the work root 0771.
void TightenModes(const Settings& s) {
    namespace fs = std::filesystem;
    // Set outright, since the modes that files get when a test makes them depend on the umask of
    // the run, and `check` reports modes that are too open. All the paths must exist, as
    // fs::permissions throws on a missing one.
    fs::permissions(s.File, fs::perms(0640));
    if (!s.BankIsServer()) fs::permissions(s.BankLocation, fs::perms(0660));
    fs::permissions(s.WorkRoot, fs::perms(0771));
}

// The suites are empty because each test builds its installation from GetParam(). They are
// separate types so that every group of commands has its own name in the test list.
struct AdminConfig : ::testing::TestWithParam<test::Backend> {};
struct AdminAttach : ::testing::TestWithParam<test::Backend> {};
struct AdminCandidates : ::testing::TestWithParam<test::Backend> {};
struct AdminCheck : ::testing::TestWithParam<test::Backend> {};
// Without these lines the TEST_P bodies would have no parameters to run with. Each makes two
// instances per test, with names such as
// Banks/AdminCheck.FindsWhatWouldStopTheExamAndSaysWhatToDo/File.
QUARNEL_ON_BOTH_BACKENDS(AdminCheck);
QUARNEL_ON_BOTH_BACKENDS(AdminConfig);
QUARNEL_ON_BOTH_BACKENDS(AdminAttach);
QUARNEL_ON_BOTH_BACKENDS(AdminCandidates);

// Takes init through its defaults: the settings it writes, the configuration it stores and the
// secrets it prints or keeps back. A second run on the same folder must fail.
TEST(AdminTool, InitMakesAnInstallationAndRefusesToOverwriteIt) {
    test::TempDir dir;
    const auto r = Admin("init " + dir.Path() + "/x");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const Settings s = Settings::Load(dir.Path() + "/x/quarnel.conf");
    EXPECT_EQ(s.FieldKey.size(), 7u);
    // The bank and candidate passwords belong in the settings file only. The proctor passwords
    // checked below are the exception, since the administrator has to hand them out.
    EXPECT_EQ((r.Out + r.Err).find(s.BankPassword), std::string::npos) << "init printed a secret";
    EXPECT_EQ((r.Out + r.Err).find(s.CandidatePassword), std::string::npos) << "init printed a secret";
    {
        // A formal exam with the score on the server unless asked otherwise.
        db::Connection bank;
        admin::ConnectBank(s, bank);
        const auto config = admin::ReadConfig(s, bank);
        EXPECT_EQ(config.Type, "正式考试");
        EXPECT_EQ(config.DisplayScore, "服务器");
        // The proctor passwords made at random are printed once, and shown again on request.
        const auto pw = admin::ReadProctorPasswords(s, bank);
        EXPECT_EQ(pw.Retry.size(), 12u);
        EXPECT_NE(r.Out.find(pw.Retry), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find(pw.Continue), std::string::npos) << r.Out;
        const auto shown = Admin("config --show-proctor-passwords " + ConfigArg(s.File));
        ASSERT_EQ(shown.Status, 0) << shown.Err;
        // The label and the line end are part of the expected text, so a shortened password or one
        // under the wrong label would not match.
        EXPECT_NE(shown.Out.find("重考密码: " + pw.Retry + "\n"), std::string::npos) << shown.Out;
        EXPECT_NE(shown.Out.find("续考密码: " + pw.Continue + "\n"), std::string::npos) << shown.Out;
        // Without the option the same command must leave the password out.
        EXPECT_EQ(Admin("config " + ConfigArg(s.File)).Out.find(pw.Retry), std::string::npos);
    }
    const auto again = Admin("init " + dir.Path() + "/x");
    EXPECT_NE(again.Status, 0);
    EXPECT_NE(again.Err.find("exists"), std::string::npos) << again.Err;
}

// Each "-" takes one line of standard input, the retry password first. The first line ends in CR
// LF and the second in LF, so the comparison below also shows that no CR stays in the password.
TEST(AdminTool, InitTakesThePasswordsFromStandardInputAndRefusesUnknownTexts) {
    test::TempDir dir;
    const auto r =
        Admin("init " + dir.Path() + "/x --retry-password - --continue-password -", "重考-1\r\nc-2\n");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const Settings s = Settings::Load(dir.Path() + "/x/quarnel.conf");
    db::Connection bank;
    admin::ConnectBank(s, bank);
    const auto pw = admin::ReadProctorPasswords(s, bank);
    EXPECT_EQ(pw.Retry, "重考-1");
    EXPECT_EQ(pw.Continue, "c-2");
    // Only passwords made at random need printing; one that was typed in is known already.
    EXPECT_EQ(r.Out.find("c-2"), std::string::npos) << "a password given was printed";

    // Two characters swapped, a word cut short and an empty text. The quotes in the last one make
    // the shell pass an empty argument instead of none.
    for (const char* bad : {"--type 正试考试", "--display 客户", "--type ''"}) {
        const auto refused = Admin("init " + dir.Path() + "/y " + bad);
        EXPECT_NE(refused.Status, 0) << bad;
        // The three runs share one folder. Were a refused run to leave settings there, the next
        // could be refused merely because they exist.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/y/quarnel.conf")) << bad;
    }
}

// The settings option may stand before or after the command. A misspelt command is answered with
// the word as typed and the nearest real one.
TEST(AdminTool, CommandsAreFoundWhereverTheSettingsOptionStandsAndMisspeltOnesAreNamed) {
    test::Installation inst;
    for (const std::string& cmd :
         {ConfigArg(inst.Config().File) + " config", "config " + ConfigArg(inst.Config().File)}) {
        const auto r = Admin(cmd);
        EXPECT_EQ(r.Status, 0) << cmd << r.Err;
        EXPECT_NE(r.Out.find("名称: 测试考试"), std::string::npos) << cmd << r.Out;
    }
    // Two letters swapped, a missing last letter and a letter missing in the middle.
    struct Case {
        const char* typed;
        const char* nearest;
    } cases[] = {{"resluts", "results"}, {"import-candidate", "import-candidates"}, {"chek", "check"}};
    for (const auto& c : cases) {
        const auto r = Admin(ConfigArg(inst.Config().File) + " " + c.typed);
        EXPECT_NE(r.Status, 0) << c.typed;
        EXPECT_NE(r.Err.find(std::string("\"") + c.typed + "\""), std::string::npos) << r.Err;
        // The question mark after the closing quote ties the match to the suggestion, apart from
        // the place where the typed word is repeated.
        EXPECT_NE(r.Err.find(std::string("\"") + c.nearest + "\"?"), std::string::npos) << r.Err;
    }
}

TEST(AdminTool, CandidatesAreAddedShownAndNotDuplicated) {
    test::Installation inst;
    const std::string conf = ConfigArg(inst.Config().File);
    const auto added = Admin(conf + " add-candidate 0101A000007 王五 --time 3600");
    ASSERT_EQ(added.Status, 0) << added.Err;
    EXPECT_NE(added.Out.find("0101A000007 王五 registered, exam time 3600 seconds"), std::string::npos)
        << added.Out;
    // Same number with a small letter and another name: it must be refused, and the lines below
    // show that 王五 is still the one stored.
    const auto dup = Admin(conf + " add-candidate 0101a000007 赵六");
    EXPECT_NE(dup.Status, 0);
    const auto show = Admin(conf + " show 0101A000007");
    ASSERT_EQ(show.Status, 0) << show.Err;
    EXPECT_NE(show.Out.find("xm: 王五"), std::string::npos) << show.Out;
    EXPECT_NE(show.Out.find("zsj: 3600"), std::string::npos) << show.Out;
    EXPECT_NE(show.Out.find("status: 0"), std::string::npos) << show.Out;
    // A number that nobody has must fail, not print an empty record.
    EXPECT_NE(Admin(conf + " show 0000000000X").Status, 0);
}

// The output of `encode` goes back in as the input of `decode`. The empty third line has to
// survive both ways, since a dropped line would shift every value after it.
TEST(AdminTool, EncodeAndDecodeEveryLine) {
    test::Installation inst;
    const std::string conf = ConfigArg(inst.Config().File);
    const auto enc = Admin(conf + " encode", "模拟考试\n客户端\n\n17\n");
    ASSERT_EQ(enc.Status, 0) << enc.Err;
    const auto dec = Admin(conf + " decode", enc.Out);
    ASSERT_EQ(dec.Status, 0) << dec.Err;
    EXPECT_EQ(dec.Out, "模拟考试\n客户端\n\n17\n");
    EXPECT_NE(Admin(conf + " decode", "ZZ\n").Status, 0);
}

TEST(AdminTool, AMissingSettingsFileIsAClearError) {
    // The message must hold the path, so that the administrator sees which file was looked for.
    const auto r = Admin("--config /nonexistent/quarnel.conf show 0101A000001");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Err.find("/nonexistent/quarnel.conf"), std::string::npos) << r.Err;
}

TEST(AdminTool, EveryCommandHasHelp) {
    // No settings are given, so help has to work before any installation exists.
    for (const char* cmd :
         {"init", "config", "import-questions", "attach", "import-candidates", "add-candidate", "show",
          "results", "reset", "check", "grade", "encode", "decode"}) {
        const auto r = Admin(std::string(cmd) + " --help");
        EXPECT_EQ(r.Status, 0) << cmd;
        EXPECT_NE(r.Out.find("Usage:"), std::string::npos) << cmd;
    }
    // The counterpart of the loop: it would prove little if the tool accepted any word as a
    // command.
    EXPECT_NE(Admin("no-such-command").Status, 0);
}

// Sets every field of the configuration in one command and reads the row back undeciphered, to see
// which columns hold cipher text and which hold plain text.
TEST_P(AdminConfig, StoresTheSettingsWithThePasswordsEnciphered) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const std::string conf = ConfigArg(inst.Config().File);
    const std::string strategy =
        WriteFile(dir.Path() + "/s.txt", "1,单选,1,1,A%,2,\n2,操作,2,1,D%,1,2,E%,1,\n");
    const auto r = Admin(conf + " config --name 期末模拟 --type 正式考试 --display 服务器 --strategy " +
                             strategy + " --retry-password - --continue-password -",
                         "重考口令\nresume-9\n");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The tool prints the configuration after storing it, as the strategy line expected next
    // shows, and the passwords must be missing from that print.
    EXPECT_EQ(r.Out.find("重考口令"), std::string::npos) << "a password was shown";
    EXPECT_NE(r.Out.find("2,操作,2,1,D%,1,2,E%,1,"), std::string::npos) << r.Out;

    const auto rows = inst.Bank().Select(
        "select 名称, 类型, 显示成绩, 重考密码, 续考密码, 试题策略 from sysconfig", {}, nullptr);
    ASSERT_EQ(rows.size(), 1u);
    // The indexes follow the select list: 0 name, 1 type, 2 score display, 3 retry password, 4
    // continue password, 5 strategy. The name and the strategy are stored in the clear, the other
    // four enciphered.
    const auto& v = rows[0].Values;
    EXPECT_EQ(v[0].AsText(), "期末模拟");
    EXPECT_EQ(Decode(inst.Config(), v[1].AsText()), "正式考试");
    EXPECT_EQ(Decode(inst.Config(), v[2].AsText()), "服务器");
    // Compared before deciphering, so that a password stored in the clear would fail here.
    EXPECT_NE(v[3].AsText(), "重考口令");
    EXPECT_EQ(Decode(inst.Config(), v[3].AsText()), "重考口令");
    EXPECT_EQ(Decode(inst.Config(), v[4].AsText()), "resume-9");
    // The file had LF line ends; the bank holds CR LF after each line, the last one included.
    EXPECT_EQ(v[5].AsText(), "1,单选,1,1,A%,2,\r\n2,操作,2,1,D%,1,2,E%,1,\r\n");
}

TEST_P(AdminConfig, ABadStrategyLineIsRefusedAndNamedAndNothingChanges) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const std::string conf = ConfigArg(inst.Config().File);
    struct Case {
        const char* strategy;
        const char* named;
    };
    // An unknown type or display text is refused with a message that names the accepted ones
    // ("neither ...").
    for (const char* bad : {"--type 正试考试", "--display 客户", "--type 'mock exam'"}) {
        const auto r = Admin(conf + " config " + bad);
        EXPECT_NE(r.Status, 0) << bad;
        EXPECT_NE(r.Err.find("neither"), std::string::npos) << r.Err;
    }
    for (const Case& c :
         {Case{"1,单选,1,1,A%,2,\n2,多选,1,1,X%,二,\n", "strategy line 2"},
          Case{"1,单选,2,1,A%,2,\n", "strategy line 1"}, Case{"1,单选,1,1,A%,11,\n", "strategy line 1"},
          Case{"1,单选,1,1,A%,2\n", "strategy line 1"}}) {
        const std::string file = WriteFile(dir.Path() + "/bad.txt", c.strategy);
        const auto r = Admin(conf + " config --name 不该存 --strategy " + file);
        EXPECT_NE(r.Status, 0) << c.strategy;
        EXPECT_NE(r.Err.find(c.named), std::string::npos) << c.strategy << r.Err;
    }
    // Each command with a bad strategy also carried a good new name. The old name here shows that
    // the command is checked as a whole before anything is stored.
    const auto stored = admin::ReadConfig(inst.Config(), inst.Bank());
    EXPECT_EQ(stored.Name, "测试考试");
    EXPECT_EQ(stored.Type, "模拟考试");
    EXPECT_EQ(stored.DisplayScore, "客户端");
    EXPECT_EQ(stored.Strategy, std::vector<std::string>{"1,单选,1,1,A%,2,"});
}

// Attaches a document, replaces it under the same record number, and then tries record 1, which
// holds the candidate database template.
TEST_P(AdminAttach, StoresAndReplacesATaskDocumentButNeverTheTemplate) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const std::string conf = ConfigArg(inst.Config().File);
    // The length is given because the bytes contain a zero, where a plain literal would end. Four
    // bytes before it, the zero, and seven after it make the 12 that the replacement message
    // reports.
    const std::string doc =
        WriteFile(dir.Path() + "/wordst.doc", std::string("\xD0\xCF\x11\xE0\0\x01 first", 12));
    const auto first = Admin(conf + " attach 2 " + doc);
    ASSERT_EQ(first.Status, 0) << first.Err;
    EXPECT_EQ(first.Out.find("replacing"), std::string::npos) << first.Out;
    WriteFile(doc, "second");
    const auto second = Admin(conf + " attach 2 " + doc);
    ASSERT_EQ(second.Status, 0) << second.Err;
    EXPECT_NE(second.Out.find("replacing wordst.doc (12 bytes)"), std::string::npos) << second.Out;
    const auto rows =
        inst.Bank().Select("select Guid, FileName, Filestream from 附加文件 order by Guid", {}, nullptr);
    // The template and one document: the second attach replaced record 2 instead of adding a row.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Values[0].AsInteger(), 2);
    EXPECT_EQ(rows[1].Values[1].AsText(), "wordst.doc");
    EXPECT_EQ(rows[1].Values[2].AsText(), "second");

    // Record 1 is refused even though the file is fine and the number is in use, and the name read
    // back below is unchanged.
    const auto tmpl = Admin(conf + " attach 1 " + doc);
    EXPECT_NE(tmpl.Status, 0);
    EXPECT_NE(tmpl.Err.find("template"), std::string::npos) << tmpl.Err;
    EXPECT_EQ(
        inst.Bank().Select("select FileName from 附加文件 where Guid = 1", {}, nullptr)[0].Values[0].AsText(),
        "考生题库.dat");
    // The file is missing, so the command must fail although the record number is free.
    EXPECT_NE(Admin(conf + " attach 3 " + dir.Path() + "/missing.doc").Status, 0);
}

TEST_P(AdminCandidates, ACsvRoundTripsThroughTheResults) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const std::string conf = ConfigArg(inst.Config().File);
    // A header, a quoted name with a comma, CR LF line ends, a default time and an empty last line.
    const std::string csv =
        "zkh,xm,zsj\r\n01010000001,张三,\r\n01010000002,\"李,四\",3000\r\n01010000003,\"王\"\"五\","
        "60\r\n\r\n";
    // Stores three candidates from one file; the header and the empty last line must not become
    // rows.
    const auto r = Admin(conf + " import-candidates " + WriteFile(dir.Path() + "/c.csv", csv));
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto out = Admin(conf + " results --csv");
    ASSERT_EQ(out.Status, 0) << out.Err;
    // rfind with position 0 looks only at the start of the text, so this asks whether the output
    // begins with the mark.
    ASSERT_EQ(out.Out.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    std::string firstColumns;
    // Starts after the three bytes of the mark and cuts each line down to its first three columns,
    // so that the comparison does not depend on the columns that follow. Every line is expected to
    // end in CR LF.
    for (std::size_t pos = 3; pos < out.Out.size();) {
        const std::size_t end = out.Out.find("\r\n", pos);
        const std::string line = out.Out.substr(pos, end - pos);
        // zkh, xm and zsj come first; the name may be quoted and hold commas, so cut after the third field.
        std::size_t cut = 0;
        // Commas count only outside quotes. In 01010000002,"李,四",3000, the one inside the name is
        // passed over, and the third that counts is the one after 3000. A doubled quote flips the
        // flag twice and so leaves it as it was.
        bool quoted = false;
        int commas = 0;
        for (; cut < line.size(); ++cut) {
            if (line[cut] == '"') quoted = !quoted;
            if (line[cut] == ',' && !quoted && ++commas == 3) break;
        }
        firstColumns += line.substr(0, cut) + "\r\n";
        pos = end + 2;
    }
    // The header is in the tool's own words, not those of the imported file, and the empty time of
    // 张三 has become the default of 5400 seconds. Names with a comma or a quote come back quoted as
    // they went in.
    EXPECT_EQ(firstColumns,
              "准考证号,姓名,剩余秒数\r\n01010000001,张三,5400\r\n01010000002,\"李,四\",3000\r\n01010000003,"
              "\"王\"\"五\","
              "60\r\n");
}

TEST_P(AdminCandidates, ABadLineRefusesTheWholeFileAndNamesIt) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    // Already in the bank, so that one of the files below can clash with a stored candidate and
    // not only with its own lines.
    inst.AddCandidate("01010000009", "已在");
    const std::string conf = ConfigArg(inst.Config().File);
    struct Case {
        std::string csv;
        const char* named;
    };
    for (const Case& c : {Case{"01010000001,张三\n0101000002,李四\n", "line 2"},
                          Case{"01010000001,张三\n01010000002,李四,九十分钟\n", "line 2"},
                          Case{"01010000001,张三\n01010000001,李四\n", "line 2"},
                          Case{"01010000001,张三\n\n01010000009,重复\n", "line 3"},
                          Case{"01010000001,一二三四五六七八九\n", "line 1"},
                          Case{"01010000001,张三,-5\n", "line 1"}, Case{"01010000001,\"张三\n", "line 1"}}) {
        const auto r = Admin(conf + " import-candidates " + WriteFile(dir.Path() + "/c.csv", c.csv));
        EXPECT_NE(r.Status, 0) << c.csv;
        EXPECT_NE(r.Err.find(c.named), std::string::npos) << c.csv << r.Err;
    }
    // Only the candidate added at the start is left, although several of the files begin with a
    // good line: a file is stored whole or not at all.
    const auto rows = inst.Bank().Select("select zkh from 考生信息", {}, nullptr);
    ASSERT_EQ(rows.size(), 1u) << "a refused file stored candidates";
}

TEST_P(AdminCandidates, AnAdmissionNumberThatCannotNameAWorkingFolderIsRefused) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const std::string conf = ConfigArg(inst.Config().File);
    // All but "010100004" have the full eleven characters, so they are refused for a character in
    // them and not for their length. The last one counts eleven characters but takes more bytes in
    // UTF-8.
    for (const std::string zkh : {"0101/000004", "../../tmp/x", "0101\\00000x", "0101:000004", "0101*00000?",
                                  "0101000000.", "0101 000004", "010100004", "0101000000四"}) {
        // Inside single quotes the shell leaves the backslash, the blank and the wildcards alone,
        // so the tool receives the number as listed.
        const auto one = Admin(conf + " add-candidate '" + zkh + "' 张三");
        EXPECT_NE(one.Status, 0) << zkh;
        EXPECT_NE(one.Err.find("cannot name a working folder"), std::string::npos) << zkh << one.Err;
        const auto csv = Admin(conf + " import-candidates " +
                               WriteFile(dir.Path() + "/c.csv", "01010000001,李四\n\"" + zkh + "\",张三\n"));
        EXPECT_NE(csv.Status, 0) << zkh;
        EXPECT_NE(csv.Err.find("line 2"), std::string::npos) << zkh << csv.Err;
    }
    EXPECT_TRUE(inst.Bank().Select("select zkh from 考生信息", {}, nullptr).empty());
}

TEST_P(AdminCandidates, ACsvInTheCodePageIsRead) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    // The bytes are CP936, and nothing on the command line says so: the tool has to notice that
    // the file is not UTF-8.
    const std::string gbk = text::Codepage("CP936").FromUtf8("01010000001,张三,4000\n");
    const auto r =
        Admin(ConfigArg(inst.Config().File) + " import-candidates " + WriteFile(dir.Path() + "/g.csv", gbk));
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto show = admin::ShowCandidate(inst.Config(), inst.Bank(), "01010000001");
    // The pairs come in a fixed order; the second holds the name and the third the exam time.
    EXPECT_EQ(show[1].second, "张三");
    EXPECT_EQ(show[2].second, "4000");
}

// First puts five faults into one installation and expects five findings, each with its remedy.
// Then mends them all and expects a clean pass, and from there adds further faults singly. The
// order matters, because the last part relies on an installation without findings.
TEST_P(AdminCheck, FindsWhatWouldStopTheExamAndSaysWhatToDo) {
    test::AnyInstallation inst(GetParam());
    test::TempDir dir;
    const Settings& s = inst.Config();
    const std::string conf = ConfigArg(s.File);
    // The strategy asks for two single-choice questions; the bank has one, and a task whose document
    // is not attached.
    const std::string pack = WriteFile(dir.Path() + "/p.yaml", R"(questions:
  - number: A00001
    text: 题一
    options: [甲, 乙, 丙, 丁]
    answer: A
  - number: E00001
    text: 文字处理
    instructions: ["md,,文档,,", "file,2,,,wordst.doc,"]
    grade: ["1,a,b,c,10,,0,"]
)");
    ASSERT_EQ(Admin(conf + " import-questions " + pack).Status, 0);
    // A sound candidate, whose row the later cases spoil and mend.
    inst.AddCandidate("01010000001", "张三");
    // Written past the tool's checks, as another tool might.
    const text::Codepage cp(s.Codepage);
    // The status and the total are both an enciphered "0", as for someone who has not started, so
    // the number is the only thing wrong with this row.
    inst.Bank().Execute("insert into 考生信息 (zkh, xm, zsj, status, zf) values (:z, :x, 5400, :s, :s)",
                        {{"z", db::Value("0101/000004")},
                         {"x", db::Value("李四")},
                         {"s", db::Value(EncodeField("0", s.FieldKey, cp))}});
    // Kept so that the real template can be put back after the four bytes below have replaced it.
    const db::Blob tmpl = inst.Bank()
                              .Select("select Filestream from 附加文件 where Guid = 1", {}, nullptr)[0]
                              .Values[0]
                              .AsBlob();
    inst.Bank().Execute("update 附加文件 set Filestream = :b where Guid = 1",
                        {{"b", db::Value(db::Blob{'n', 'o', 'n', 'e'})}});
    // Must come before the work root is removed, since it sets that folder's mode as well.
    TightenModes(s);
    std::filesystem::remove_all(s.WorkRoot);

    const auto r = Admin("check " + conf);
    // 1 is the status for findings, and a sound installation gives 0 further down.
    EXPECT_EQ(r.Status, 1) << r.Err;
    for (const char* found :
         {"strategy line 1 (1,单选,1,1,A%,2,), item 1 (A%) asks for 2 questions; the bank has 1 that match",
          "question E00001, instruction line 2 (file,2,,,wordst.doc,) unpacks record 2 of 附加文件",
          "what to do: quarnel-admin attach 2 wordst.doc", "candidate \"0101/000004\" (李四)",
          "the candidate database template does not open", "the work root"})
        EXPECT_NE(r.Out.find(found), std::string::npos) << found << "\n" << r.Out;
    // Six texts were looked for, but the missing document accounts for two of them, its finding
    // and its remedy, which makes five findings. Equal counts show that none comes without advice.
    std::size_t findings = 0, todos = 0;
    for (std::size_t p = 0; (p = r.Out.find("finding: ", p)) != std::string::npos; ++p) ++findings;
    for (std::size_t p = 0; (p = r.Out.find("\n    what to do: ", p)) != std::string::npos; ++p) ++todos;
    EXPECT_EQ(findings, 5u) << r.Out;
    EXPECT_EQ(todos, findings) << r.Out;

    // Mended, the installation passes.
    ASSERT_EQ(Admin(conf + " import-questions " + WriteFile(dir.Path() + "/q.yaml", R"(questions:
  - number: A00002
    text: 题二
    options: [甲, 乙, 丙, 丁]
    answer: B
)"))
                  .Status,
              0);
    // A flat text document, because the kind is checked against the task: a spreadsheet under this
    // same name is a finding further down.
    ASSERT_EQ(Admin(conf + " attach 2 " + WriteFile(dir.Path() + "/wordst.doc", FlatDocument("text"))).Status,
              0);
    inst.Bank().Execute("delete from 考生信息 where zkh = :z", {{"z", db::Value("0101/000004")}});
    inst.Bank().Execute("update 附加文件 set Filestream = :b where Guid = 1", {{"b", db::Value(tmpl)}});
    std::filesystem::create_directories(s.WorkRoot);
    // The folder has just been made again with a mode that depends on the umask, so the expected
    // modes are set once more.
    TightenModes(s);
    const auto ok = Admin(conf + " check");
    EXPECT_EQ(ok.Status, 0) << ok.Out << ok.Err;
    EXPECT_NE(ok.Out.find("no findings"), std::string::npos) << ok.Out;

    // Then each fault that check finds beyond those: one at a time, so that each is its own finding.
    const text::Codepage page(s.Codepage);
    auto enc = [&](const std::string& v) { return db::Value(EncodeField(v, s.FieldKey, page)); };
    // spoil adds one fault to the sound installation and mend takes it away again; found is a
    // piece of the finding expected in between.
    struct Case {
        const char* what;
        std::function<void()> spoil, mend;
        const char* found;
    };
    namespace fs = std::filesystem;
    const Case cases[] = {
        {"a workbook attached as the document",
         [&] {
             // Written to a subfolder so that the attached name stays wordst.doc while the good
             // copy beside it is kept for the mend.
             Admin(conf + " attach 2 " +
                   WriteFile(dir.Path() + "/x/wordst.doc", FlatDocument("spreadsheet")));
         },
         [&] { Admin(conf + " attach 2 " + dir.Path() + "/wordst.doc"); },
         "unpacks record 2 (wordst.doc, a spreadsheet) as wordst.doc, which the task opens as a word "
         "processor "
         "document"},
        {"settings readable by all", [&] { fs::permissions(s.File, fs::perms(0644)); },
         [&] { fs::permissions(s.File, fs::perms(0640)); },
         "has mode 0644: every account can read its passwords"},
        {"work root writable by all", [&] { fs::permissions(s.WorkRoot, fs::perms(0777)); },
         [&] { fs::permissions(s.WorkRoot, fs::perms(0771)); },
         "every account can make or replace folders in it"},
        {"not started, with results",
         [&] {
             // The status stays at the enciphered "0", so a result in the first section
             // contradicts it.
             inst.Bank().Execute("update 考生信息 set xz1_fs = :v where zkh = '01010000001'",
                                 {{"v", enc("A00001,0,,0,1,-1,")}});
         },
         [&] { inst.Bank().Execute("update 考生信息 set xz1_fs = null where zkh = '01010000001'"); },
         "has not started, yet it holds results"},
        {"a time that ends the exam at once",
         [&] { inst.Bank().Execute("update 考生信息 set zsj = -100 where zkh = '01010000001'"); },
         [&] { inst.Bank().Execute("update 考生信息 set zsj = 5400 where zkh = '01010000001'"); },
         "the exam time -100 is not between 1 and 86400 seconds"},
        {"a total before the grading ended",
         [&] {
             // Here the section holds the enciphered word NULL, not an SQL null, and check counts
             // it as not graded. With the total of 12 beside it, the row claims a sum before its
             // parts are known.
             inst.Bank().Execute(
                 "update 考生信息 set status = :s, zf = :z, xz1_fs = :n where zkh = '01010000001'",
                 {{"s", enc("1")}, {"z", enc("12")}, {"n", enc("NULL")}});
         },
         [&] {
             // Back to the row of a candidate who has not started, this time with a real SQL null
             // in the section.
             inst.Bank().Execute(
                 "update 考生信息 set status = :s, zf = :s, xz1_fs = null where zkh = '01010000001'",
                 {{"s", enc("0")}});
         },
         "a total is stored although 1 section is not graded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // WriteFile makes no folders, and the first case writes into this one.
        fs::create_directories(dir.Path() + "/x");
        c.spoil();
        const auto found = Admin(conf + " check");
        EXPECT_EQ(found.Status, 1);
        EXPECT_NE(found.Out.find(c.found), std::string::npos) << found.Out;
        // The search resumes one character after the first finding. A second one would mean that
        // the fault sets off another check as well, or that something is left over from the case
        // before.
        EXPECT_EQ(found.Out.find("finding: ", found.Out.find("finding: ") + 1), std::string::npos)
            << "more than one finding\n"
            << found.Out;
        c.mend();
        // Each case must hand a passing installation to the next one, so a mend that does not work
        // is reported under its own case.
        EXPECT_EQ(Admin(conf + " check").Status, 0) << "not mended";
    }
}

}  // namespace
}  // namespace quarnel
