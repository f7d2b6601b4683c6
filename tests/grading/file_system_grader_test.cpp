/*
 * Checks a grader that compares files and folders under a working folder with expected values. The
 * fixture builds a fresh folder tree for each test, with files in several encodings and links
 * leading in and out. Tests then grade one record at a time through FillGradeInfo, or a list of
 * comma-separated lines through WinGrade, which rewrites them in place. In both the examined value
 * is compared with the key, and -1 means yes or right while 1 means no or wrong.
 */
#include "common/Progress.h"
#include "grading/FileSystemGrader.h"
#include "platform/shell/Shell.h"
#include "platform/text/Utf.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quarnel {
namespace {

namespace fs = std::filesystem;

// Builds the bytes by hand so the result doesn't depend on the host's byte order. The mark comes
// first, then two bytes per unit: 'a' (0x0061) becomes 61 00 in little-endian and 00 61 in
// big-endian. The braces make a two-character string, so a zero byte is kept and doesn't end the
// text.
std::string Utf16(const std::u16string& s, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : s) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

class WinGradeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The working folder sits two levels down so that its parent can hold files the grader
        // must not reach, while everything still lies inside the temporary folder.
        FWork = fs::path(FDir.Path()) / "K" / "0101A000001";
        fs::create_directories(FWork / "Docs");
        fs::create_directories(FWork / "子目录");
        Put("Docs/Readme.TXT", "a,b\r\nsecond");
        Put("trail.txt", "a,b\nsecond\n");
        Put("breaks.txt", "x\ry\r\n\r\nz");
        Put("blanks.txt", " \t inner  text \r\n\r\n");
        Put("wide.txt", "\xE3\x80\x80x\xE3\x80\x80");  // ideographic spaces at both ends
        Put("empty.txt", "");
        Put("gbk.txt", text::Codepage("CP936").FromUtf8("中文,测试\r\n"));
        Put("utf8.txt", "中文,测试");
        Put("bom8.txt", "\xEF\xBB\xBF中文\r\n");
        Put("le.txt", Utf16(u"中文,ab\r\n", false));
        Put("be.txt", Utf16(u"中文,ab", true));
        Put("odd.txt", "\xFF\xFE\x41");  // UTF-16 cut in the middle of a unit
        Put("子目录/文件.txt", "深");
        Put("ro.txt", "r");
        // Without any write permission the file counts as read-only, which the attribute rows
        // expect to see as 33 instead of 32.
        fs::permissions(FWork / "ro.txt",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        Put(".hid.txt", "h");
        Put("plain.txt", "p");
        shell::WriteFile(FWork.parent_path() / "secret.txt", "secret");
        fs::create_symlink(FWork.parent_path() / "secret.txt", FWork / "link-out.txt");
        // This link leads to the parent, so a path through it can come back into the working
        // folder. The table expects even that detour to count as missing.
        fs::create_directory_symlink(FWork.parent_path(), FWork / "up");
        fs::create_symlink(FWork / "plain.txt", FWork / "link-in.txt");
    }
    void Put(const std::string& rel, const std::string& bytes) { shell::WriteFile(FWork / rel, bytes); }

    // Passes an empty key, so only the examined value means anything here; the verdict is dropped.
    std::string Examine(std::int32_t id, const std::string& objStr) {
        TGradeInfo g{id, objStr, "", "desc", 10, "", 0};
        TFileSystemGrader().FillGradeInfo(g, FWork.string(), 1);
        return g.ExamineValue;
    }

    test::TempDir FDir;
    fs::path FWork;
};

// A missing target gives a different value for each check: 1 for existence, "NULL" for content and
// an empty string for attributes. An empty file gives empty content, so it stays distinct from an
// unreadable one. In content every line break counts as CR LF and each of its two characters
// becomes a blank: "x\ry" gives "x  y", and the two breaks before z give four blanks. Blanks and
// tabs at the ends are trimmed, ideographic spaces are not. Attributes start at 32; read-only adds
// 1 and a leading dot adds 2.
TEST_F(WinGradeTest, ValueTable) {
    struct Case {
        std::int32_t id;
        const char* objStr;
        const char* value;
    } cases[] = {
        // existence: a folder is not a file, a file is not a folder
        {1, "plain.txt", "-1"},
        {1, "Docs", "1"},
        {1, "missing.txt", "1"},
        {2, "Docs", "-1"},
        {2, "plain.txt", "1"},
        {2, "子目录", "-1"},
        // content
        {3, "Docs\\Readme.TXT", "a b  second"},
        {3, "trail.txt", "a b  second"},  // a final line break changes nothing
        {3, "breaks.txt", "x  y    z"},
        {3, "blanks.txt", "inner  text"},
        {3, "wide.txt", "\xE3\x80\x80x\xE3\x80\x80"},
        {3, "empty.txt", ""},
        {3, "missing.txt", "NULL"},
        {3, "Docs", "NULL"},
        {3, "gbk.txt", "中文 测试"},
        {3, "utf8.txt", "中文 测试"},
        {3, "bom8.txt", "中文"},
        {3, "le.txt", "中文 ab"},
        {3, "be.txt", "中文 ab"},
        {3, "odd.txt", "NULL"},
        {3, "子目录\\文件.txt", "深"},
        // attributes
        {4, "plain.txt", "32"},
        {4, "ro.txt", "33"},
        {4, ".hid.txt", "34"},
        {4, "missing.txt", ""},
        {4, "Docs", ""},
        // letter case as Windows ignores it
        {1, "docs\\README.txt", "-1"},
        {2, "DOCS", "-1"},
        {3, "DOCS\\readme.txt", "a b  second"},
        // nothing outside the working folder is seen
        {1, "..\\secret.txt", "1"},
        {3, "..\\secret.txt", "NULL"},
        {4, "..\\secret.txt", ""},
        {1, "Docs\\..\\..\\secret.txt", "1"},
        {1, (fs::path(FDir.Path()) / "K" / "secret.txt").c_str(), "1"},
        {3, "C:\\secret.txt", "NULL"},
        {1, "link-out.txt", "1"},
        {3, "link-out.txt", "NULL"},
        {4, "link-out.txt", ""},
        {2, "up", "1"},
        {3, "up\\secret.txt", "NULL"},
        {1, "UP\\0101A000001\\plain.txt", "1"},
        // a link that stays inside is followed
        {1, "link-in.txt", "-1"},
        {3, "link-in.txt", "p"},
        {4, "link-in.txt", "32"},
        // as Windows keys write paths: from the working folder, names without trailing dots and blanks
        {1, "\\plain.txt", "-1"},
        {3, "\\子目录\\文件.txt", "深"},
        {2, "\\Docs.", "-1"},
        {3, "Docs \\Readme.TXT. ", "a b  second"},
        {1, "\\..\\secret.txt", "1"},
        // unknown checks
        {5, "plain.txt", "file not found"},
        {0, "", "file not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(Examine(c.id, c.objStr), c.value) << c.id << " " << c.objStr;
}

TEST_F(WinGradeTest, KeyModeAndVerdict) {
    TFileSystemGrader grader;
    TGradeInfo key{3, "Docs\\Readme.TXT", "old", "d", 10, "ex", 7};
    // Mode -1 records the answer key: the value found replaces "old" in the standard field, while
    // the examined value "ex" and the verdict 7 stay as they were.
    grader.FillGradeInfo(key, FWork.string(), -1);
    EXPECT_EQ(key, (TGradeInfo{3, "Docs\\Readme.TXT", "a b  second", "d", 10, "ex", 7}));

    struct Case {
        const char* standard;
        std::int32_t isRight;
    } cases[] = {{"a b  second", -1}, {"a b  second ", 1}, {"A B  SECOND", 1}, {"", 1}};
    // The comparison is exact. One trailing blank, other letter case or an empty key each make the
    // verdict 1.
    for (const auto& c : cases) {
        TGradeInfo g{3, "Docs\\Readme.TXT", c.standard, "d", 10, "", 0};
        grader.FillGradeInfo(g, FWork.string(), 1);
        EXPECT_EQ(g.ExamineValue, "a b  second");
        EXPECT_EQ(g.StandardValue, c.standard);
        EXPECT_EQ(g.IsRight, c.isRight) << c.standard;
    }
    TGradeInfo none{4, "missing.txt", "", "d", 10, "x", 0};
    grader.FillGradeInfo(none, FWork.string(), 1);
    EXPECT_EQ(none.IsRight, -1);  // an empty key matches a missing file's empty attributes
}

TEST_F(WinGradeTest, AContentCheckReadsNoMoreThanTheKeyCouldMatch) {
    // A sparse file far longer than its text: the key cannot match it, and it is not read to its end.
    Put("huge.txt", "abc");
    // Extends the three bytes to 64 MiB; the added part reads as zero bytes, none of which may
    // show up in the examined value.
    fs::resize_file(FWork / "huge.txt", std::uintmax_t{64} << 20);
    TGradeInfo g{3, "huge.txt", "abc", "d", 10, "", 0};
    TFileSystemGrader().FillGradeInfo(g, FWork.string(), 1);
    EXPECT_EQ(g.IsRight, 1);
    EXPECT_EQ(g.ExamineValue, "abc\u2026");  // the text read, marked as going on

    // Blank lines and a byte-order mark beyond the key's length still match.
    Put("padded.txt", Utf16(u"\r\n  abc\r\n\r\n\r\n\r\n", false));
    // The file takes 32 bytes, a mark and 15 two-byte units, against a key of three. A read limit
    // taken from the key's length alone would cut the text short and turn a right answer wrong.
    TGradeInfo p{3, "padded.txt", "abc", "d", 10, "", 0};
    TFileSystemGrader().FillGradeInfo(p, FWork.string(), 1);
    EXPECT_EQ(p.ExamineValue, "abc");
    EXPECT_EQ(p.IsRight, -1);

    // A cut inside a character loses the character, not the text.
    Put("long.txt", std::string(5000, 'x') + "中文");
    TGradeInfo c{3, "long.txt", std::string(4, 'x'), "d", 10, "", 0};
    TFileSystemGrader().FillGradeInfo(c, FWork.string(), 1);
    EXPECT_EQ(c.IsRight, 1);
    EXPECT_TRUE(text::IsValidUtf8(c.ExamineValue));
    // The file holds 5006 bytes and the key four, so a value below 5000, continuation mark
    // included, shows that reading stopped early.
    EXPECT_LT(c.ExamineValue.size(), 5000u);
}

TEST_F(WinGradeTest, MissingWorkingFolderIsNoError) {
    // The folder is never created. The check must answer as for a missing file, without throwing,
    // so the key -1 is simply not met.
    const std::string gone = (FWork.parent_path() / "absent").string();
    TGradeInfo g{1, "plain.txt", "-1", "d", 5, "", 0};
    TFileSystemGrader().FillGradeInfo(g, gone, 1);
    EXPECT_EQ(g.ExamineValue, "1");
    EXPECT_EQ(g.IsRight, 1);
}

TEST_F(WinGradeTest, WinGradeRewritesEveryLineAndReportsEachPoint) {
    const auto h = TProcessManager::BeginProcess("", 0, 100, 0);
    TStrings lines = {"1,plain.txt,-1,有文件,20,,0,", "2,plain.txt,-1,没有文件夹,15,,0,extra",
                      "3,gbk.txt,中文 测试,内容,5,,0,"};
    // Commas separate the fields, which is why the comma in gbk.txt has to become a blank before
    // its content is written back. The second line asks for a folder where a file stands, so it
    // gets 1 and fails; its text after the last comma is dropped.
    TFileSystemGrader::WinGrade(lines, FWork.string(), 1, h);
    EXPECT_EQ(lines, (TStrings{"1,plain.txt,-1,有文件,20,-1,-1,", "2,plain.txt,-1,没有文件夹,15,1,1,",
                               "3,gbk.txt,中文 测试,内容,5,中文 测试,-1,"}));
    // One step per graded line, so three lines leave the position at 3. It is read before the
    // process is ended.
    EXPECT_EQ(TProcessManager::View(h)->Position(), 3);
    TProcessManager::EndProcess(h);
}

TEST_F(WinGradeTest, AnUnreadableLineStopsTheGradingAndLeavesTheRest) {
    TStrings lines = {"1,plain.txt,-1,a,10,,0,", "x,plain.txt,-1,b,10,,0,", "1,plain.txt,-1,c,10,,0,",
                      "1,plain.txt,-1,d,10,,0"};
    const TStrings before = lines;
    // The id "x" is not a number, so the second line throws. Lines are rewritten as they are
    // graded, so the caller keeps the first result and finds the following lines untouched.
    EXPECT_THROW(TFileSystemGrader::WinGrade(lines, FWork.string(), 1, 0), ParseError);
    EXPECT_EQ(lines[0], "1,plain.txt,-1,a,10,-1,-1,");
    EXPECT_EQ(lines[1], before[1]);
    EXPECT_EQ(lines[2], before[2]);
}

// Here each character is replaced one for one, so a lone CR gives a single blank. The two blanks
// that the content check yields for it therefore come from widening the break before this step.
TEST(FlattenText, ReplacesCommasAndLineBreaksOnly) {
    EXPECT_EQ(FlattenText("a,b\r\nc\rd\ne\t~;"), "a b  c d e\t~;");
    EXPECT_EQ(FlattenText("，中文"), "，中文");  // the ideographic comma stays
}

}  // namespace
}  // namespace quarnel
