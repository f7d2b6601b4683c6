/*
 * Tests how a candidate's session is made from the bank: a strategy text says which questions to
 * draw, BuildExamSession empties the working folder and puts the drawn paper into a database
 * there, and the task functions then turn the drawn questions' stored lines into folders and
 * files. The tests fill the bank first, build, and then look at the paper and the folder tree. The
 * task functions work from the paper, so a build has to come before them. Bank files and a server
 * are both covered where the draw's SQL matters, and the line parsers are tested alone at the end.
 */
#include "session/SessionBuild.h"

#include "common/Errors.h"

#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using db::Value;

std::string Bytes(const db::Blob& b) { return std::string(b.begin(), b.end()); }
db::Blob Blob(const std::string& s) { return db::Blob(s.begin(), s.end()); }

class SessionBuildTest : public ::testing::Test {
  protected:
    // The working folder is derived from the admission number, so kszkh is set first; the build
    // refuses a folder that does not belong to the number.
    void SetUp() override {
        FDm = std::make_unique<TExamData>(FInst.Config());
        FDm->kszkh = "0101A000001";
        FDm->ksxm = "张三";
        FDm->kssj = 5400;
        FDm->KsPath = FDm->WorkFolderOf(FDm->kszkh);
    }
    void TearDown() override { FDm.reset(); }

    fs::path Work() const { return FDm->KsPath; }
    fs::path Root() const { return FInst.Config().WorkRoot; }

    // Title and comment are made from the number, so a mixed-up row would show. The bank's ksda is
    // set to 9 on purpose: a build that copied it would hand the candidate a question already
    // answered.
    void AddQuestion(const std::string& no, const std::string& hj = "", const std::string& da1 = "") {
        FInst.Bank().Execute(
            "insert into 试题 (st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_da, ksda, st_hj, "
            "st_da1, "
            "st_comment) values (:no, :lr, 'a', 'b', 'c', 'd', '1', '9', :hj, :da1, :c)",
            {{"no", Value(no)},
             {"lr", Value("题目" + no)},
             {"hj", Value(hj)},
             {"da1", Value(da1)},
             {"c", Value("注" + no)}});
    }
    void SetStrategy(const std::string& s) {
        FInst.Bank().Execute("update sysconfig set 试题策略 = :s", {{"s", Value(s)}});
    }
    // Returns the new record's number by taking the highest one, which holds because nothing else
    // adds files meanwhile. Record 1 is the candidate database template.
    std::int64_t AddFile(const std::string& name, const std::string& bytes) {
        FInst.Bank().Execute("insert into 附加文件 (FileName, Filestream) values (:n, :b)",
                             {{"n", Value(name)}, {"b", Value(Blob(bytes))}});
        return FInst.Bank()
            .Select("select max(Guid) from 附加文件", {}, nullptr)
            .at(0)
            .Values.at(0)
            .AsInteger();
    }
    // Reads from the candidate's database, so a build must have opened ksconn. The order is the
    // one the rows are stored in, as the query asks for none.
    std::vector<std::string> Paper() {
        db::Query q(FDm->ksconn, "select st_no from 考生试题");
        q.Open();
        std::vector<std::string> out;
        for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("st_no").AsString());
        return out;
    }
    // Everything below a folder, relative, sorted.
    static std::vector<std::string> Tree(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            out.push_back(fs::relative(e.path(), dir).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Gives the message of whatever standard exception the call throws, or a fixed text if it
    // throws none, so a missing error fails the comparison readably.
    std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no error)";
    }

    test::Installation FInst;
    std::unique_ptr<TExamData> FDm;
};

TEST_F(SessionBuildTest, BuildsFolderDatabasePaperAndTaskFiles) {
    // Inserted out of number order, so that the bank's order can be told from a sorted one.
    for (const char* no : {"A03", "A01", "A02", "A05", "A04"}) AddQuestion(no);
    for (int i = 1; i <= 8; ++i) AddQuestion("X0" + std::to_string(i));
    // The first field chooses the action: 1 makes a folder, 2 a file, and 9 is passed over. The
    // parent folder is listed before its child because only one level is made at a time.
    AddQuestion("D01", "1,我的文件夹,,\r\n1,我的文件夹\\子,,\r\n2,我的文件夹\\说明.txt,x,\r\n9,忽略,,",
                "1,a,-1,d,10,,0,");
    const auto doc = AddFile("w.doc", "word-bytes");
    const auto xls = AddFile("x.xls", "excel-bytes");
    // One folder, one stored file, a blank line that is skipped and a copy command that does
    // nothing. The file line names its record by the number AddFile returned.
    AddQuestion("E01", "md,,文档,,,\r\nfile," + std::to_string(doc) + ",,,wordst.doc,\r\n\r\ncopy,1,x,y,z,");
    AddQuestion("F01", "file," + std::to_string(xls) + ",,,Excelst.xls,");
    AddQuestion("G01", "");
    // After kind, title and item count come three fields for each item: a kind, a pattern and how
    // many to draw. The first line draws 5 of A% and 2 of A0%, whose surrounding blanks do not
    // count in the match, and ignores the junk after its last item. Z% matches nothing, the third
    // line has no items, and A01 with 0 adds nothing.
    SetStrategy(
        "1,单选,2,1,A%,5,2, A0% ,2,junk\r\n"
        "2,多选,2,1,X%,3,1,Z%,4,\r\n"
        "3,空,0,\r\n"
        "4,操作,5,1,D%,1,1,E%,1,1,F%,1,1,G%,1,1,A01,0,\r\n");

    BuildExamSession(*FDm);
    EXPECT_EQ(FDm->ksStatus, 1);  // the template's status is blank
    EXPECT_TRUE(shell::FileExists(Work() / "考生题库.dat"));
    ASSERT_TRUE(FDm->ksconn.Connected());

    const auto paper = Paper();
    // Five and two from the first line, three from the second, none from the third and four from
    // the last make 14.
    ASSERT_EQ(paper.size(), 5u + 2 + 3 + 4);
    // As many as match: all, in the bank's order.
    EXPECT_EQ(std::vector<std::string>(paper.begin(), paper.begin() + 5),
              (std::vector<std::string>{"A03", "A01", "A02", "A05", "A04"}));
    // Fewer: distinct among themselves; an overlapping pattern may repeat an earlier item's question.
    const std::set<std::string> second(paper.begin() + 5, paper.begin() + 7);
    EXPECT_EQ(second.size(), 2u);
    for (const auto& no : second) EXPECT_EQ(no[0], 'A');
    const std::set<std::string> multi(paper.begin() + 7, paper.begin() + 10);
    EXPECT_EQ(multi.size(), 3u);
    for (const auto& no : multi) EXPECT_EQ(no[0], 'X');
    EXPECT_EQ(std::vector<std::string>(paper.begin() + 10, paper.end()),
              (std::vector<std::string>{"D01", "E01", "F01", "G01"}));

    // The columns of a bank question, in the paper's order, the answer not yet given.
    db::Query q(FDm->ksconn, "select * from 考生试题 where st_no = 'D01'");
    q.Open();
    EXPECT_EQ(q.FieldByName("st_lr").AsString(), "题目D01");
    EXPECT_EQ(q.FieldByName("st_item4").AsString(), "d");
    EXPECT_EQ(Bytes(q.FieldByName("st_tx").AsBlob()), "注D01");
    EXPECT_EQ(q.FieldByName("st_da").AsString(), "1");
    EXPECT_TRUE(q.FieldByName("ksda").IsNull());
    EXPECT_EQ(q.FieldByName("st_da1").AsString(), "1,a,-1,d,10,,0,");

    // The session's row in the candidate database.
    ASSERT_EQ(FDm->TbKsxxk.GetConnection(), &FDm->ksconn);
    EXPECT_EQ(FDm->TbKsxxk.FieldByName("zkh").AsString(), "0101A000001");
    EXPECT_EQ(FDm->TbKsxxk.FieldByName("xm").AsString(), "张三");
    EXPECT_EQ(FDm->TbKsxxk.FieldByName("zsj").AsInteger(), 5400);

    // The Windows task takes the folder as an argument, while the office tasks are chosen by
    // question pattern. G01 has no instructions and so adds nothing to the tree.
    SetupWindowsTask(*FDm, FDm->KsPath);
    for (const char* kind : {"E%", "F%", "G%"}) PrepareOfficeTask(*FDm, kind);
    EXPECT_EQ(Tree(Work()),
              (std::vector<std::string>{"Excelst.xls", "wordst.doc", "我的文件夹", "我的文件夹/子",
                                        "我的文件夹/说明.txt", "文档", "考生题库.dat"}));
    // A file made by an environment line gets this fixed content; the x in the line's third field
    // plays no part.
    EXPECT_EQ(shell::ReadFile(Work() / "我的文件夹/说明.txt"), "abc");
    EXPECT_EQ(shell::ReadFile(Work() / "wordst.doc"), "word-bytes");
    EXPECT_EQ(shell::ReadFile(Work() / "Excelst.xls"), "excel-bytes");
    EXPECT_TRUE(FDm->FilterQuery.Active());
}

TEST_F(SessionBuildTest, FewerThanMatchDrawsDistinctQuestionsAtRandom) {
    // Thirty questions, A10 to A39, of which six are drawn.
    for (int i = 10; i < 40; ++i) AddQuestion("A" + std::to_string(i));
    SetStrategy("1,单选,1,1,A%,6,\r\n");
    std::set<std::vector<std::string>> papers;
    // Each round builds again in the same folder, so the paper read is that round's alone. Papers
    // are compared with their order, and with 593775 possible choices of six, four equal ones by
    // chance are out of the question.
    for (int run = 0; run < 4; ++run) {
        BuildExamSession(*FDm);
        const auto paper = Paper();
        ASSERT_EQ(paper.size(), 6u);
        EXPECT_EQ(std::set<std::string>(paper.begin(), paper.end()).size(), 6u);
        papers.insert(paper);
    }
    EXPECT_GT(papers.size(), 1u);  // four equal papers of 6 out of 30 would be a broken draw
}

TEST_F(SessionBuildTest, MoreThanMatchTakesEachMatchOnceAndNoMatchAddsNothing) {
    for (const char* no : {"A02", "A01", "B01"}) AddQuestion(no);
    // Asking for 5 of two matches gives both, Q% has no match, and counts of 0 and -2 draw
    // nothing, so B01 never appears.
    SetStrategy("1,x,4,1,A%,5,1,Q%,3,1,B%,0,1,B%,-2,\r\n");
    BuildExamSession(*FDm);
    EXPECT_EQ(Paper(), (std::vector<std::string>{"A02", "A01"}));
}

// The draw narrows a pattern to ranges of the st_no index; what matches must stay what LIKE matches,
// ignoring the case of ASCII letters, on either bank.
TEST(SessionDraw, APatternMatchesAsLikeDoesInEveryLetterCaseOnEitherBank) {
    // The patterns cover the shapes a range can get wrong: a letter prefix in either case, a
    // wildcard after one letter, a leading wildcard that leaves no prefix to narrow by, a
    // non-ASCII prefix, a leading digit and no wildcard at all. @A1 sits right below the letter A
    // in ASCII, so a lower bound set too low would let it in.
    const struct {
        const char* pattern;
        std::vector<std::string> matches;  // in the bank's order
    } cases[] = {{"a%", {"A01", "a02", "AB1", "Ab2"}},
                 {"aB%", {"AB1", "Ab2"}},
                 {"A_1", {"A01", "AB1"}},
                 {"%2", {"a02", "Ab2", "1A2"}},
                 {"题%", {"题1"}},
                 {"1a%", {"1A2"}},
                 {"A01", {"A01"}},
                 {"C%", {}}};
    for (const auto backend : {test::Backend::File, test::Backend::Server}) {
        test::Installation inst(backend);
        for (const char* no : {"A01", "a02", "B01", "AB1", "题1", "Ab2", "1A2", "@A1"})
            inst.Bank().Execute("insert into 试题 (st_no, st_lr, st_da) values (:no, 'x', '1')",
                                {{"no", Value(no)}});
        // Declared after the installation, so it is destroyed before the bank it uses.
        TExamData m(inst.Config());
        m.kszkh = "0101A000001";
        m.ksxm = "张三";
        m.kssj = 5400;
        m.KsPath = m.WorkFolderOf(m.kszkh);
        for (const auto& c : cases) {
            // Ten is more than any pattern matches, so all matches are taken in the bank's order
            // and the lists can be compared exactly.
            inst.Bank().Execute("update sysconfig set 试题策略 = :s",
                                {{"s", Value(std::string("1,x,1,1,") + c.pattern + ",10,\r\n")}});
            BuildExamSession(m);
            db::Query q(m.ksconn, "select st_no from 考生试题");
            q.Open();
            std::vector<std::string> paper;
            for (q.First(); !q.Eof(); q.Next()) paper.push_back(q.FieldByName("st_no").AsString());
            EXPECT_EQ(paper, c.matches)
                << c.pattern << (backend == test::Backend::File ? " file" : " server");
        }
    }
}

TEST_F(SessionBuildTest, StatusIsTheAppendedRowsStatusPlusOne) {
    // A template whose 考生信息 fills status itself.
    const fs::path scratch = Root() / "scratch.db";
    {
        db::Query t(FInst.Bank(), "select Filestream from 附加文件 where Guid = 1");
        t.Open();
        t.FieldByName("Filestream").SaveToFile(scratch.string());
    }
    {
        // Uses the template's own connection settings with only the file exchanged. The inner
        // block closes the connection before the file is read back, so the trigger is complete in
        // what gets stored.
        db::Connection c;
        c.SetConnectionText(FInst.Config().CandidateTemplateConnectionText(Root().string()));
        auto p = c.Params();
        p.DataSource = scratch.string();
        c.SetParams(p);
        c.Connect();
        // The status column holds enciphered text, so the trigger writes the encoded form of 4.
        // The build reads it from the row it has just appended and adds one, giving 5.
        c.Execute("create trigger s after insert on 考生信息 begin update 考生信息 set status = '" +
                  FDm->Encode("4") + "' where rowid = new.rowid; end");
    }
    FInst.Bank().Execute("update 附加文件 set Filestream = :b where Guid = 1",
                         {{"b", Value(Blob(*shell::ReadFile(scratch)))}});
    AddQuestion("A01");
    BuildExamSession(*FDm);
    EXPECT_EQ(FDm->ksStatus, 5);
}

TEST_F(SessionBuildTest, ARetakeStartsFromAnEmptyFolder) {
    AddQuestion("A01");
    AddQuestion("D01", "1,旧,,\r\n");
    SetStrategy("1,x,2,1,A%,1,1,D%,1,\r\n");
    // Lies beside the working folder, as the target of the link made below.
    shell::WriteFile(Root() / "outside.txt", "kept");
    BuildExamSession(*FDm);
    SetupWindowsTask(*FDm, FDm->KsPath);
    // What the earlier session left: answers, documents, a locked folder, a link out.
    shell::WriteFile(Work() / "wordst.doc", "answered");
    fs::create_directories(Work() / "旧/深/更深");
    // Without write permission on this folder its child cannot simply be deleted, so the clearing
    // has to deal with the permission first.
    fs::permissions(Work() / "旧/深", fs::perms::owner_read | fs::perms::owner_exec);
    // Clearing must remove the link itself and not follow it to the file outside.
    fs::create_symlink(Root() / "outside.txt", Work() / "link");

    // The second paper has no D question, so whatever remains apart from the database would be
    // left over from the first session.
    SetStrategy("1,x,1,1,A%,1,\r\n");
    BuildExamSession(*FDm);
    EXPECT_EQ(Tree(Work()), (std::vector<std::string>{"考生题库.dat"}));
    EXPECT_EQ(Paper(), (std::vector<std::string>{"A01"}));
    EXPECT_EQ(shell::ReadFile(Root() / "outside.txt"), "kept");
}

TEST_F(SessionBuildTest, MalformedLinesFailNamingTheLine) {
    AddQuestion("A01");
    // The second line lacks the comma that closes its last field. The first line is valid, yet its
    // question must not be kept either.
    SetStrategy("1,单选,1,1,A%,1,\r\n2,坏,1,1,A%,\r\n");
    EXPECT_EQ(ErrorOf([this] { BuildExamSession(*FDm); }),
              "strategy line 2: strategy line has no comma after item Points: \"2,坏,1,1,A%,\"");
    EXPECT_TRUE(Paper().empty());  // none of the paper is kept

    SetStrategy("1,单选,1,1,A%,1,\r\n1,ok,x,\r\n");
    EXPECT_NE(
        ErrorOf([this] { BuildExamSession(*FDm); }).find("strategy line 2: strategy line: ItemCount \"x\""),
        std::string::npos);

    AddQuestion("D01", "1,ok,,\r\n\r\n2,f.txt,,");
    AddQuestion("E01", "md,,a,,,\r\n\r\nfile,2,,,b.doc");
    SetStrategy("1,x,2,1,D%,1,1,E%,1,\r\n");
    BuildExamSession(*FDm);
    EXPECT_EQ(ErrorOf([this] { SetupWindowsTask(*FDm, FDm->KsPath); }),
              "environment line 2: environment line has no comma after ID: \"\"");
    EXPECT_EQ(
        ErrorOf([this] { PrepareOfficeTask(*FDm, "E%"); }),
        "instruction line 3 of E%: instruction line has no comma after its last field: \"file,2,,,b.doc\"");
    EXPECT_TRUE(shell::FolderExists(Work() / "a"));  // the lines before it have run
}

TEST_F(SessionBuildTest, StoredPathsThatLeaveTheWorkingFolderAreMalformed) {
    AddQuestion("A01");
    BuildExamSession(*FDm);
    // Taken from the work root and not just the candidate's folder, so that a file made beside the
    // folder would show too.
    const auto before = Tree(Root());
    // Climbs out directly, after one step down and after a leading backslash, then a network path
    // and two drive forms, one of them without a backslash.
    for (const char* value :
         {"..\\out", "a\\..\\..\\out", "\\..\\out", "\\\\server\\out", "C:\\out", "D:out"}) {
        // 1 would make a folder and 2 a file; both have to refuse the path.
        for (std::int32_t id : {1, 2})
            EXPECT_THROW(ApplyEnvironmentInfo(FDm->KsPath, {id, value, ""}), ParseError) << id << value;
        EXPECT_THROW(RunInstruction(*FDm, {"md", "", value, "", ""}), ParseError) << value;
        EXPECT_THROW(RunInstruction(*FDm, {"file", "1", "", "", value}), ParseError) << value;
    }
    EXPECT_EQ(Tree(Root()), before);
    // Inside it, a climb that stays is fine, and a leading backslash starts at the working folder.
    RunInstruction(*FDm, {"md", "", "a\\..\\b", "", ""});
    EXPECT_TRUE(shell::FolderExists(Work() / "b"));
    RunInstruction(*FDm, {"md", "", "\\c", "", ""});
    EXPECT_TRUE(shell::FolderExists(Work() / "c"));
}

TEST_F(SessionBuildTest, AdmissionNumbersThatAreNoFolderNameAreRefusedBeforeAnythingHappens) {
    shell::WriteFile(Root() / "sentinel", "s");
    AddQuestion("A01");
    // An empty number or a single dot would mean the work root itself and two dots its parent; the
    // others contain a separator or a control character.
    for (const char* zkh : {"", ".", "..", "a/b", "..\\x", "a\nb"}) {
        FDm->kszkh = zkh;
        EXPECT_THROW(FDm->WorkFolderOf(zkh), SessionError) << zkh;
        // Set by hand, because WorkFolderOf refuses these numbers. The build and the clearing must
        // each check for themselves and not rely on the caller having asked.
        FDm->KsPath = FDm->Config().WorkRoot + "/" + zkh;
        EXPECT_THROW(BuildExamSession(*FDm), SessionError) << zkh;
        EXPECT_THROW(ClearWorkFolder(*FDm), SessionError) << zkh;
        EXPECT_EQ(Tree(Root()), (std::vector<std::string>{"sentinel"})) << zkh;
    }
    // A working folder that is not the admission number's folder below the work root.
    FDm->kszkh = "0101A000001";
    // The number is valid here but the folder is the work root. Clearing it would delete every
    // candidate's folder, so the two are compared before anything is removed.
    FDm->KsPath = Root().string();
    EXPECT_THROW(ClearWorkFolder(*FDm), SessionError);
    EXPECT_TRUE(shell::FileExists(Root() / "sentinel"));
}

TEST_F(SessionBuildTest, WithoutTemplateOrStrategyTheBuildFails) {
    AddQuestion("A01");
    FInst.Bank().Execute("delete from sysconfig");
    // A missing strategy is reported as no value, and it is the build that turns this into an
    // error.
    EXPECT_EQ(LoadStrategy(*FDm), std::nullopt);
    EXPECT_THROW(BuildExamSession(*FDm), SessionError);

    // Now the template is gone as well. No candidate database may remain, neither from this
    // attempt nor from the failed one before it.
    FInst.Bank().Execute("delete from 附加文件 where Guid = 1");
    EXPECT_THROW(BuildExamSession(*FDm), SessionError);
    EXPECT_FALSE(shell::EntryExists(Work() / "考生题库.dat"));
}

TEST_F(SessionBuildTest, AMissingWorkRootFailsTheBuild) {
    AddQuestion("A01");
    // The build makes the candidate's folder but never the work root; a root that is not there is
    // an error and stays absent.
    fs::remove_all(Root());
    EXPECT_THROW(BuildExamSession(*FDm), shell::ShellError);
    EXPECT_FALSE(shell::EntryExists(Root()));
}

TEST_F(SessionBuildTest, InstructionsAndEnvironmentLinesChangeOnlyWhatTheySay) {
    AddQuestion("A01");
    BuildExamSession(*FDm);
    const auto doc = AddFile("w.doc", "new");
    shell::WriteFile(Work() / "keep.txt", "old");
    // Has the same name as the file instruction below apart from letter case, so the instruction
    // must write into this file and not create a second one beside it.
    shell::WriteFile(Work() / "Wordst.DOC", "old");
    fs::create_directory(Work() / "Dir");
    shell::WriteFile(Work() / "Dir/in.txt", "x");

    RunInstruction(*FDm, {"copy", "1", "x", "y", "keep.txt"});
    RunInstruction(*FDm, {"MD", "", "upper", "", ""});           // commands are compared exactly
    RunInstruction(*FDm, {"md", "", "dir", "", ""});             // exists, in another letter case
    RunInstruction(*FDm, {"md", "", "no\\such\\deep", "", ""});  // one level only, and no error
    RunInstruction(*FDm,
                   {"file", std::to_string(doc), "", "", "wordst.doc"});  // replaces, as Windows finds it
    // The folder exists as Dir, so nothing is made and its content stays. ID 3 is no known action.
    // ID 2 overwrites the existing file with the fixed content and ignores the third field.
    ApplyEnvironmentInfo(FDm->KsPath, {1, "DIR", ""});
    ApplyEnvironmentInfo(FDm->KsPath, {3, "other", ""});
    ApplyEnvironmentInfo(FDm->KsPath, {2, "keep.TXT", "ignored"});
    EXPECT_EQ(Tree(Work()),
              (std::vector<std::string>{"Dir", "Dir/in.txt", "Wordst.DOC", "keep.txt", "考生题库.dat"}));
    EXPECT_EQ(shell::ReadFile(Work() / "Wordst.DOC"), "new");
    EXPECT_EQ(shell::ReadFile(Work() / "keep.txt"), "abc");
    // A file that cannot be made is an error.
    EXPECT_THROW(ApplyEnvironmentInfo(FDm->KsPath, {2, "no\\such\\f.txt", ""}), shell::ShellError);
}

TEST_F(SessionBuildTest, AFileInstructionReadsItsRecordAsANumberAndARecordThatIsNotThereFailsTheBuild) {
    AddQuestion("A01");
    BuildExamSession(*FDm);
    const std::string doc = std::to_string(AddFile("w.doc", "word-bytes"));
    // A leading zero and blanks on either side still give the same record number.
    for (const std::string& written : {doc, "0" + doc, " " + doc, doc + " "}) {
        SCOPED_TRACE("\"" + written + "\"");
        // Removed before each round, so the content checked below was written in that round.
        fs::remove(Work() / "wordst.doc");
        RunInstruction(*FDm, {"file", written, "", "", "wordst.doc"});
        EXPECT_EQ(shell::ReadFile(Work() / "wordst.doc"), "word-bytes");
    }
    try {
        RunInstruction(*FDm, {"file", "9999", "", "", "none.doc"});
        ADD_FAILURE() << "a missing record was taken for done";
    } catch (const SessionError& e) {
        EXPECT_NE(std::string(e.what()).find("9999"), std::string::npos) << e.what();
    }
    // Text that is no number is a malformed line, whereas a number without a record is a session
    // error. Neither may leave an empty file behind.
    EXPECT_THROW(RunInstruction(*FDm, {"file", "two", "", "", "none.doc"}), ParseError);
    EXPECT_FALSE(shell::EntryExists(Work() / "none.doc"));
}

// The draw on a bank in a file and on a server: it picks by row key and fetches only the drawn rows.
class PaperDraw : public ::testing::TestWithParam<test::Backend> {
  protected:
    // The backend has to be known when the installation is constructed, so it is taken from the
    // test's parameter here and not in SetUp.
    PaperDraw() : FInst(GetParam()) {}
    void SetUp() override {
        FDm = std::make_unique<TExamData>(FInst.Config());
        FDm->kszkh = "0101A000001";
        FDm->ksxm = "张三";
        FDm->kssj = 5400;
        FDm->KsPath = FDm->WorkFolderOf(FDm->kszkh);
    }
    void TearDown() override { FDm.reset(); }
    void AddQuestions(const std::vector<std::string>& numbers) {
        for (const auto& no : numbers)
            FInst.Bank().Execute(
                "insert into 试题 (st_no, st_lr, st_da, st_hj, st_da1, st_comment) values (:no, :lr, '1', "
                "'', '', :c)",
                {{"no", Value(no)}, {"lr", Value("题目" + no)}, {"c", Value("注" + no)}});
    }
    void SetStrategy(const std::string& s) {
        FInst.Bank().Execute("update sysconfig set 试题策略 = :s", {{"s", Value(s)}});
    }
    // The paper's question numbers and texts in the order they were drawn.
    std::vector<std::pair<std::string, std::string>> Drawn() {
        // Ordered by rowid because the uniformity test pairs neighbouring rows and needs them
        // exactly as they were added.
        db::Query q(FDm->ksconn, "select st_no, st_lr from 考生试题 order by rowid");
        q.Open();
        std::vector<std::pair<std::string, std::string>> out;
        for (q.First(); !q.Eof(); q.Next())
            out.emplace_back(q.FieldByName("st_no").AsString(), q.FieldByName("st_lr").AsString());
        return out;
    }

    test::Installation FInst;
    std::unique_ptr<TExamData> FDm;
};

// Every pair of a small bank's six questions is drawn about equally often (chi-square over the 15
// pairs, 14 degrees of freedom, p = 0.001 bound 36.1). One strategy line of 750 items, each drawing 2,
// gives 750 draws in one build; the drawn rows arrive whole.
TEST_P(PaperDraw, IsUniformOverTheMatchesAndFetchesTheDrawnRowsWhole) {
    // X1 lies between the matching rows, so the matches' row keys have a gap. A draw that picked
    // keys from the whole span would return it or come up short.
    AddQuestions({"A1", "A2", "X1", "A3", "A4", "A5", "A6"});
    constexpr int kDraws = 750;
    // One line holds all the items: the count 750, then the same three fields 750 times.
    std::string strategy = "1,单选," + std::to_string(kDraws) + ",";
    for (int d = 0; d < kDraws; ++d) strategy += "1,A%,2,";
    SetStrategy(strategy + "\r\n");
    BuildExamSession(*FDm);
    const auto paper = Drawn();
    ASSERT_EQ(paper.size(), 2u * kDraws);
    std::map<std::pair<std::string, std::string>, int> pairs;
    // Rows 0 and 1 come from the first item, 2 and 3 from the second, and so on; this holds
    // because each item finds enough matches to give exactly two rows.
    for (std::size_t i = 0; i < paper.size(); i += 2) {
        for (std::size_t j : {i, i + 1}) {
            ASSERT_EQ(paper[j].first[0], 'A');
            ASSERT_EQ(paper[j].second, "题目" + paper[j].first);
        }
        // Puts the two numbers in a fixed order, so that A1 with A3 and A3 with A1 count as the
        // same pair.
        const auto pair = std::minmax(paper[i].first, paper[i + 1].first);
        ASSERT_NE(pair.first, pair.second);
        ++pairs[pair];
    }
    EXPECT_EQ(pairs.size(), 15u);
    // Six questions form 6 * 5 / 2 = 15 pairs, so each is expected 750 / 15 = 50 times. A pair
    // drawn 60 times adds 10 * 10 / 50 = 2 to the sum.
    const double expected = kDraws / 15.0;
    double chi2 = 0;
    for (const auto& [pair, n] : pairs) chi2 += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chi2, 36.1);
}

TEST_P(PaperDraw, AskingForAllTakesTheMatchesInTheBanksOrder) {
    AddQuestions({"A2", "X1", "A1", "A3"});
    // Exactly as many as match and more than match behave alike: A% gives its three in the order
    // of insertion, then X% gives its only one.
    SetStrategy("1,单选,2,1,A%,3,1,X%,5,\r\n");
    BuildExamSession(*FDm);
    std::vector<std::string> numbers;
    for (const auto& q : Drawn()) numbers.push_back(q.first);
    EXPECT_EQ(numbers, (std::vector<std::string>{"A2", "A1", "A3", "X1"}));
}

INSTANTIATE_TEST_SUITE_P(Banks, PaperDraw, ::testing::Values(test::Backend::File, test::Backend::Server),
                         [](const auto& p) { return p.param == test::Backend::File ? "file" : "server"; });

TEST(StrategyLine, ReadsFieldsUpToEachComma) {
    // The blanks around the first pattern are kept by the parser, a negative item kind is
    // accepted, and the text after the last item's comma is ignored.
    const TStrategyLine r = ParseStrategyLine("7,单选,2,1, A% ,3,-4,X__,10,anything");
    EXPECT_EQ(r.Lx, 7);
    EXPECT_EQ(r.ObjStr, "单选");
    ASSERT_EQ(r.ItemCount, 2);
    ASSERT_EQ(r.Items.size(), 2u);
    EXPECT_EQ(r.Items[0].Lx, 1);
    EXPECT_EQ(r.Items[0].Param1, " A% ");
    EXPECT_EQ(r.Items[0].Points, 3);
    EXPECT_EQ(r.Items[1].Lx, -4);
    EXPECT_EQ(r.Items[1].Param1, "X__");
    EXPECT_EQ(r.Items[1].Points, 10);
    EXPECT_TRUE(ParseStrategyLine("1,,0,").Items.empty());
    EXPECT_EQ(ParseStrategyLine("1,x,1,1,A%,25,").Items[0].Points, 25);  // above 10 stands as it is

    // These fail for an unclosed field, a kind that is no number, an empty count, a blank before a
    // number, a negative count and fewer items than announced. A count of 0 is valid, as shown
    // above.
    for (const char* bad : {"", "1", "1,x", "1,x,1,", "1,x,1,1,A%,2", "a,x,0,", "1,x,,", "1,x,1,1,A%, 2,",
                            "1,x,-1,", "1,x,2,1,A%,2,"})
        EXPECT_THROW(ParseStrategyLine(bad), ParseError) << bad;
}

TEST(EnvironmentLine, ThreeFieldsAndAnIntegerID) {
    const TEnvironmentInfo e = ParseEnvironmentInfo("2,文件夹\\a.txt,x,rest");
    EXPECT_EQ(e.ID, 2);
    EXPECT_EQ(e.Value1, "文件夹\\a.txt");
    EXPECT_EQ(e.Value2, "x");
    // The third field needs its closing comma too, so "1,a,b" fails although all three values are
    // there.
    for (const char* bad : {"", "1,a", "1,a,b", "x,a,b,", ",a,b,"})
        EXPECT_THROW(ParseEnvironmentInfo(bad), ParseError) << bad;
}

TEST(InstructionLine, AtMostFiveClosedFields) {
    struct Case {
        const char* line;
        TInstruction fields;
    } cases[] = {
        {"", {"", "", "", "", ""}},
        {"md,,sub,", {"md", "", "sub", "", ""}},
        {"file,3,,,wordst.doc,", {"file", "3", "", "", "wordst.doc"}},
        {",,,,,", {"", "", "", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitInstruction(c.line), c.fields) << c.line;
    // The first two lack the comma after their last field. The others carry text beyond the fifth
    // field, which is refused here, while strategy and environment lines ignore it.
    for (const char* bad : {"md", "md,,sub", "a,b,c,d,e,f,", "a,b,c,d,e,x"})
        EXPECT_THROW(SplitInstruction(bad), ParseError) << bad;
}

}  // namespace
}  // namespace quarnel
