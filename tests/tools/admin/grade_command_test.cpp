// `quarnel-admin grade` against the graders themselves, on a real folder and a real workbook.
#include "AdminRun.h"
#include "admin/GradeCommand.h"
#include "common/Progress.h"
#include "grading/ExcelGrader.h"
#include "grading/FileSystemGrader.h"
#include "platform/office/Automation.h"
#include "session/ExamData.h"
#include "session/WorkSeal.h"
#include "support/Installation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using test::Admin;

// Checks the grade command by running the graders directly on the same material and demanding
// identical output from the tool. A key is a list of lines that a grader completes in place, so
// each comparison starts from a copy of the unfilled key. Folders are built by hand, while
// workbooks and documents are converted by a real office, which must be installed. Tests that
// could leave temporary files or office processes behind point TMPDIR at a folder of their own and
// look there afterwards.
std::string Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Gives a key the form it has in a file and on the tool's output, with a newline after each line
// including the last, so whole outputs can be compared as strings.
std::string Lines(const TStrings& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Counts matches that do not overlap. The text searched for must not be empty, because the search
// moves on by its length.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

// The key mixes right and wrong answers, so that agreement with the grader covers more than one
// outcome.
TEST(AdminGrade, AFolderGradesExactlyAsTheFileSystemGrader) {
    test::TempDir dir;
    const std::string ks = dir.Path() + "/01010000001";
    Write(ks + "/练习/笔记.txt", "计算机,基础\r\n第二行\n");
    Write(ks + "/练习/说明.txt", "x");
    fs::create_directories(ks + "/练习/成绩");
    // The paths use backslashes as in Windows, although the folder was built with slashes; the
    // grader has to bring the two together.
    const TStrings key = {
        "2,练习\\成绩,-1,新建文件夹,20,,1,",            // right
        "1,练习\\资料\\旧文件.txt,-1,文件还在,20,,1,",  // wrong: it is not there
        "3,练习\\笔记.txt,计算机 基础  第二行,内容,20,,1,",
        "4,练习\\说明.txt,33,只读,20,,1,",
        "3,练习\\无.txt,NULL,无此文件,10,x,0,",
    };
    const std::string linesFile = Write(dir.Path() + "/key.txt", Lines(key));

    // WinGrade writes its findings into the list it is given, so it gets a copy and key stays
    // unfilled for the guard below and for the tool's standard input.
    TStrings direct = key;
    // The grader reports progress through this handle, which has to be opened before the call and
    // ended after it.
    const std::int32_t handle = TProcessManager::BeginProcess("", 0, 100, -1);
    TFileSystemGrader::WinGrade(direct, ks, 1, handle);
    TProcessManager::EndProcess(handle);
    ASSERT_NE(direct, key) << "the grader changed nothing: the comparison would prove nothing";

    const auto r = Admin("grade windows " + ks + " " + linesFile);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, Lines(direct));
    // The caption must appear once for each key line, five times here.
    EXPECT_EQ(Count(r.Err, "正在对　Windows操作题　评分！"), key.size()) << r.Err;
    // The file-system grader steps once a line: the progress counts to the five lines, not to 100.
    EXPECT_NE(r.Err.find("[1/5] "), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("[5/5] "), std::string::npos) << r.Err;

    // The lines may come on standard input; a trailing slash names the same folder.
    const auto piped = Admin("grade windows " + ks + "/ -", Lines(key));
    // Both differences are tried in one run: the "-" in place of a file name and the slash after
    // the folder.
    ASSERT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(piped.Out, Lines(direct));
}

// `--sealed` grades the candidate's latest seal in a private folder, removed after: what the folder holds
// since the seal does not count, and a candidate without a seal is named.
TEST(AdminGrade, SealedGradesTheLatestSealNotTheFolder) {
    test::Installation inst;
    inst.AddCandidate("01010000001", "张三");
    TExamData m(inst.Config());
    // WorkFolderOf works from the number, so the number is set first. The files are written before
    // SealWork, since they are what the seal is meant to hold.
    m.kszkh = "01010000001";
    m.KsPath = m.WorkFolderOf(m.kszkh);
    Write(m.KsPath + "/" + Settings::CandidateDatabaseName(), "the candidate database");
    Write(m.KsPath + "/练习/笔记.txt", "计算机");
    m.sysconn.Connect();
    SealWork(m, TSealEvent::Leave);
    // With the live folder emptied of this work, a grade taken from it could not find the file.
    fs::remove_all(m.KsPath + "/练习");
    const TStrings key = {"1,练习\\笔记.txt,-1,文件存在,20,,1,"};
    const std::string linesFile = Write(inst.Dir() + "/key.txt", Lines(key));
    // The tool unpacks under TMPDIR. A fresh folder makes anything it leaves behind visible to the
    // is_empty check.
    const std::string tmp = inst.Dir() + "/tmp";
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const auto r =
        Admin(test::ConfigArg(inst.Config().File) + " grade windows --sealed 01010000001 " + linesFile);
    ::unsetenv("TMPDIR");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The empty sixth field has become -1, the value the key expects in its third field, so the
    // file was found in the seal.
    EXPECT_EQ(r.Out, "1,练习\\笔记.txt,-1,文件存在,20,-1,-1,\n");
    EXPECT_TRUE(fs::is_empty(tmp));
    const auto none =
        Admin(test::ConfigArg(inst.Config().File) + " grade windows --sealed 01010000002 " + linesFile);
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Err.find("01010000002 has no sealed work"), std::string::npos) << none.Err;
    // A failed run must leave standard output empty, so that a caller who reads the lines does not
    // take a partial result for a grade.
    EXPECT_EQ(none.Out, "");
}

TEST(AdminGrade, BadInputIsNamedAndNothingIsPrinted) {
    test::TempDir dir;
    fs::create_directories(dir.Path() + "/ks");
    const std::string bad = Write(dir.Path() + "/bad.txt", "2,a,-1,x,20,,1,\n2,a,-1,x,20,,1\n");
    struct Case {
        std::string args;
        const char* says;
    };
    // The cases with a missing folder or workbook use the bad key too, yet expect the message
    // about the path.
    for (const Case& c :
         {Case{"grade windows " + dir.Path() + "/ks " + bad, "grade line 2"},
          Case{"grade windows " + dir.Path() + "/none " + bad, "does not exist"},
          Case{"grade excel " + dir.Path() + "/none.xls " + bad, "does not exist"},
          Case{"grade windows " + dir.Path() + "/ks " + dir.Path() + "/nokey.txt", "nokey.txt"},
          Case{"grade paint " + dir.Path() + "/ks " + bad, "paint"}}) {
        const auto r = Admin(c.args);
        EXPECT_NE(r.Status, 0) << c.args;
        EXPECT_NE(r.Err.find(c.says), std::string::npos) << c.args << "\n" << r.Err;
        // The key's first line is valid, so empty output also shows that lines are checked before
        // anything is printed.
        EXPECT_EQ(r.Out, "") << c.args;
    }
}

// A workbook made the way the demo makes its documents: a flat ODF source converted by the office.
std::string MakeWorkbook(const std::string& dir) {
    // One row is enough: A1 is bold text, B1 and C1 hold 85 and 80, and D1 adds them to 165. The
    // key can thus ask for a value, a format and a formula.
    const std::string src = Write(dir + "/book.fods", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <style:style style:name="bold" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Sheet1">
  <table:table-row>
   <table:table-cell table:style-name="bold" office:value-type="string"><text:p>成绩表</text:p></table:table-cell>
   <table:table-cell office:value-type="float" office:value="85"><text:p>85</text:p></table:table-cell>
   <table:table-cell office:value-type="float" office:value="80"><text:p>80</text:p></table:table-cell>
   <table:table-cell table:formula="of:=[.B1]+[.C1]" office:value-type="float" office:value="165"><text:p>165</text:p></table:table-cell>
  </table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
)");
    // A profile of its own keeps the conversion apart from any office that is already running,
    // which would otherwise hold the profile locked.
    const std::string cmd = "soffice --headless --norestore --nolockcheck '-env:UserInstallation=file://" +
                            dir + "/convert-profile' --convert-to xls --outdir '" + dir + "' '" + src +
                            "' > /dev/null 2>&1";
    // A failure here does not stop the caller, since EXPECT only records it; the caller therefore
    // asserts that the workbook exists.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir + "/book.xls";
}

TEST(AdminGrade, AWorkbookGradesExactlyAsTheSpreadsheetGrader) {
    test::TempDir dir;
    const std::string book = MakeWorkbook(dir.Path());
    ASSERT_TRUE(fs::exists(book));
    // B1 is a plain number, so the question whether it is bold gives the one answer marked wrong.
    const TStrings key = {
        "10~A1~成绩表~标题~10~~0~",    // right
        "15~A1~True~标题加粗~10~~0~",  // right
        "15~B1~True~数字加粗~10~~0~",  // wrong
        "10~D1~165~总分~10~~0~",       // right
        "100~D1~=B1+C1~公式~10~~0~",
    };
    const std::string linesFile = Write(dir.Path() + "/key.txt", Lines(key));

    // The grader itself, in an office of this process.
    office::TOfficeConfig c;
    // The process id keeps test runs at the same time from meeting on one pipe. The settings must
    // be in place before the grader starts its office.
    c.Pipe = "quarnel-admin-test-" + std::to_string(::getpid());
    c.ProfileUrl = "file://" + dir.Path() + "/profile";
    c.Headless = true;
    office::Configure(c);
    TStrings direct = key;
    const std::int32_t handle = TProcessManager::BeginProcess("", 0, 100, -1);
    TExcelGrader::ExcelGrade(direct, book, handle);
    TProcessManager::EndProcess(handle);
    // A filled line carries the value found and then the mark: A1 matches and gets -1, while B1 is
    // not bold and gets False and 0.
    EXPECT_EQ(direct[0], "10~A1~成绩表~标题~10~成绩表~-1~");
    EXPECT_EQ(direct[2], "15~B1~True~数字加粗~10~False~0~");
    // This is checked before the tool runs, so the office used for the direct grading is gone by
    // then.
    EXPECT_FALSE(office::FindRunning("excel.application")) << "a progress handle closes the office";

    const auto r = Admin("grade excel " + book + " " + linesFile);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, Lines(direct));
    EXPECT_EQ(Count(r.Err, "正在对　Excel操作题　评分！"), key.size()) << r.Err;
    EXPECT_NE(r.Err.find("准备对　Excel操作题　评分！"), std::string::npos) << r.Err;
    // The spreadsheet grader counts finer than the folder grader: these five key lines make 50
    // steps, not 5.
    EXPECT_NE(r.Err.find("[50/50] "), std::string::npos) << r.Err;
}

// Whether a process of this machine has the text on its command line (its office's profile path).
bool ProcessWith(const std::string& text) {
    // Entries of /proc that are not processes, or processes that end during the scan, give an
    // empty text and do not match. Arguments are separated by zero bytes, so the text looked for
    // has to lie within one argument.
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::ifstream in(e.path() / "cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(in)), {});
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Two documents that cannot be graded are tried in turn. Each must fail with its cause named and
// leave no office process behind.
TEST(AdminGrade, ADocumentThatIsNoWorkbookIsAClearErrorAndLeavesNoOffice) {
    test::TempDir dir;
    const std::string txt = Write(dir.Path() + "/letter.txt", "Dear candidate\n");
    const std::string cmd = "soffice --headless --norestore --nolockcheck '-env:UserInstallation=file://" +
                            dir.Path() + "/convert-profile' --convert-to doc --outdir '" + dir.Path() +
                            "' '" + txt + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string doc = dir.Path() + "/letter.doc";
    const std::string linesFile = Write(dir.Path() + "/key.txt", "10~A1~x~t~10~~0~\n");
    // The tool's private office makes its profile under the temporary folder: this test's own.
    const char* old = std::getenv("TMPDIR");
    // The value is copied because the pointer from getenv may no longer be valid after setenv.
    // Afterwards the pointer serves only to tell whether the variable was set at all.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", dir.Path().c_str(), 1);
    const auto r = Admin("grade excel " + doc + " " + linesFile);
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Err.find(doc + ": not a workbook"), std::string::npos) << r.Err;
    // The office is recognised by its profile path, which lies under this test's folder, so an
    // office of another run is not mistaken for it.
    EXPECT_FALSE(ProcessWith(dir.Path() + "/quarnel-admin-")) << "the tool's office is still running";

    // The presentation grader ends its runs quietly; the tool still fails, naming the cause.
    std::ifstream in(doc, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The first 1000 bytes keep the opening of a real office file, so the file looks plausible at
    // the start but ends too early.
    const std::string cut = Write(dir.Path() + "/powerpointst.ppt", bytes.substr(0, 1000));
    const std::string pptLines = Write(dir.Path() + "/ppt.txt", "12,1,,t,10,,0,\n");
    setenv("TMPDIR", dir.Path().c_str(), 1);
    const auto p = Admin("grade powerpoint " + cut + " " + pptLines);
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_NE(p.Status, 0);
    EXPECT_NE(p.Err.find("cut short"), std::string::npos) << p.Err;
    // The unfilled key line must not come back on standard output, where it would look like a
    // grade.
    EXPECT_EQ(p.Out, "");
    EXPECT_FALSE(ProcessWith(dir.Path() + "/quarnel-admin-")) << "the tool's office is still running";
}

}  // namespace
}  // namespace quarnel
