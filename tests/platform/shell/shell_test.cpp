/*
 * Exercises the shell helpers on real files, folders and symbolic links in a temporary directory.
 * The ShellTest fixture supplies that directory and Touch, which plants files; a test builds a
 * small tree, calls a helper and inspects the result or what is left on disk. Two rules run
 * through the path cases: a stored Windows-style path is matched to names on a case-sensitive file
 * system, and neither its ".." steps nor a link may lead it out of the folder given. Failure is an
 * exception, false or an empty optional depending on the helper, and the tests pin which.
 */
#include "platform/shell/Shell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace quarnel::shell {
namespace {

class ShellTest : public ::testing::Test {
  protected:
    fs::path Root() const { return FDir.Path(); }
    // Returns the full path of the planted file. The parent folders are made first because
    // WriteFile throws when the target's folder is missing.
    fs::path Touch(const fs::path& rel, std::string_view content = "x") {
        const fs::path p = Root() / rel;
        fs::create_directories(p.parent_path());
        WriteFile(p, content);
        return p;
    }
    test::TempDir FDir;
};

TEST_F(ShellTest, DeleteTreeRemovesEverythingButNeverFollowsALinkOut) {
    // Sits beside work, not in it, but a folder link and a file link in work lead to it. A delete
    // that went through either would lose it.
    const fs::path outside = Touch("outside/keep.txt", "precious");
    Touch("work/a/b/c.txt");
    Touch("work/.hidden/d");
    fs::create_directory_symlink(Root() / "outside", Root() / "work/a/link-to-outside");
    fs::create_symlink(outside, Root() / "work/file-link");
    fs::create_symlink(Root() / "nowhere", Root() / "work/dangling");
    // A folder locked by its owner still goes.
    fs::permissions(Root() / "work/a/b", fs::perms::owner_read | fs::perms::owner_exec);

    DeleteTree(Root() / "work");
    EXPECT_FALSE(EntryExists(Root() / "work"));
    EXPECT_EQ(ReadFile(outside), "precious");

    EXPECT_NO_THROW(DeleteTree(Root() / "work"));  // nothing there is no error
}

TEST_F(ShellTest, DeleteTreeOnALinkedFolderRemovesOnlyTheLink) {
    const fs::path kept = Touch("real/inside.txt");
    fs::create_directory_symlink(Root() / "real", Root() / "work");
    DeleteTree(Root() / "work");
    EXPECT_FALSE(EntryExists(Root() / "work"));
    EXPECT_TRUE(FileExists(kept));
}

TEST_F(ShellTest, MakeFolderMakesOneLevelOnly) {
    EXPECT_TRUE(MakeFolder(Root() / "one"));
    EXPECT_TRUE(MakeFolder(Root() / "one"));  // already there
    // Fails for want of the parent; the next check shows that the parent was not made along the
    // way.
    EXPECT_FALSE(MakeFolder(Root() / "missing/two"));
    EXPECT_FALSE(EntryExists(Root() / "missing"));
    Touch("file");
    // A file that holds the name does not count as a folder already there.
    EXPECT_FALSE(MakeFolder(Root() / "file"));
}

TEST_F(ShellTest, WriteFileCreatesAndReplaces) {
    const fs::path p = Root() / "f.bin";
    // The length is explicit because the text holds a NUL: 12 characters, the NUL and the x make
    // 14 bytes. The shorter "abc" must then cut the file; if it only overwrote the start, the file
    // would read "abcg content" and so on.
    WriteFile(p, std::string("long content\0x", 14));
    WriteFile(p, "abc");
    EXPECT_EQ(ReadFile(p), "abc");
    // An empty file reads as an empty string, distinct from the nullopt that a folder or a missing
    // file gives below.
    WriteFile(p, "");
    EXPECT_EQ(ReadFile(p), "");
    EXPECT_THROW(WriteFile(Root() / "no/such/folder.txt", "x"), ShellError);
    MakeFolder(Root() / "dir");
    EXPECT_THROW(WriteFile(Root() / "dir", "x"), ShellError);
    EXPECT_EQ(ReadFile(Root() / "dir"), std::nullopt);
    EXPECT_EQ(ReadFile(Root() / "none"), std::nullopt);
}

// Dropping trailing dots and blanks can leave a name empty, and such a name counts for nothing. So
// the last case, "Docs" followed by ".. " with a blank, stays at Docs and is no step up, while a
// plain ".." as in "x\..\docs" is one.
TEST_F(ShellTest, ResolvesStoredPathsAsWindowsFindsThem) {
    Touch("Docs/Readme.TXT");
    Touch("考试/文件.txt");
    Touch("Twin/a.txt");
    // Differs from the file above in case only. "A" sorts before "a", so "a.TXT", which matches
    // neither exactly, finds A.txt.
    Touch("Twin/A.txt");
    struct Case {
        const char* stored;
        const char* expected;  // relative to the root
    } cases[] = {
        {"docs\\readme.txt", "Docs/Readme.TXT"},
        {"DOCS/README.txt", "Docs/Readme.TXT"},
        {"考试\\文件.TXT", "考试/文件.txt"},
        {"docs\\new\\x.txt", "Docs/new/x.txt"},  // the missing rest kept as written
        {"Twin\\A.txt", "Twin/A.txt"},           // an exact match wins
        {"twin\\a.TXT", "Twin/A.txt"},           // else the first in name order
        {".\\docs\\\\.\\readme.txt", "Docs/Readme.TXT"},
        {"x\\..\\docs\\readme.txt", "Docs/Readme.TXT"},
        {"", ""},
        // a leading separator starts at the folder itself
        {"\\Docs\\Readme.TXT", "Docs/Readme.TXT"},
        {"/docs/readme.txt", "Docs/Readme.TXT"},
        {"\\", ""},
        // trailing dots and blanks of names go, as Windows drops them
        {"Docs.\\Readme.TXT.", "Docs/Readme.TXT"},
        {"docs . \\readme.txt  ", "Docs/Readme.TXT"},
        {"Docs\\new. \\x.txt...", "Docs/new/x.txt"},
        {"Docs\\...\\Readme.TXT", "Docs/Readme.TXT"},
        {"Docs\\.. ", "Docs"},
    };
    // An empty expectation stands for the root itself. Root() / "" would add a trailing separator
    // and compare unequal to Root().
    for (const auto& c : cases)
        EXPECT_EQ(ResolveBelow(Root(), c.stored), *c.expected ? Root() / c.expected : Root()) << c.stored;
}

// Steps up are counted along the way: "a\..\..\x" goes one down and two up, which ends above the
// folder. Double leading separators, drive letters and colons are refused as well.
TEST_F(ShellTest, RefusesStoredPathsThatLeaveTheirFolder) {
    for (const char* stored : {"..\\x", "a\\..\\..\\x", "..", "\\..\\x", "\\\\server\\share",
                               "//server/share", "\\/x", "C:\\x", "c:x", "a\\b:stream"}) {
        EXPECT_THROW(ResolveBelow(Root(), stored), UnsafePathError) << stored;
        // The same refusal without an exception, for callers that prefer an empty result.
        EXPECT_EQ(TryResolveBelow(Root(), stored), std::nullopt) << stored;
    }
    // The file system ends a name at a NUL: "..\0x" is ".." there.
    for (const std::string& stored : {std::string("..\0x", 4), std::string("a\\..\\..\0", 8)})
        EXPECT_THROW(ResolveBelow(Root(), stored), UnsafePathError);
}

TEST_F(ShellTest, NoLinkLeadsAStoredPathOutOfItsFolder) {
    Touch("outside/secret.txt", "secret");
    const fs::path work = Root() / "work";
    Touch("work/Docs/a.txt", "inside");
    fs::create_symlink(Root() / "outside/secret.txt", work / "to-file");
    fs::create_directory_symlink(Root() / "outside", work / "to-dir");
    fs::create_symlink("../..", work / "Docs/up");
    // The target does not exist, yet the link is still refused: creating a file through it would
    // write outside work.
    fs::create_symlink(Root() / "outside/none", work / "to-nothing");
    fs::create_symlink(work / "Docs/a.txt", work / "near");
    fs::create_directory_symlink("Docs", work / "docs-again");
    for (const char* stored : {"to-file", "TO-FILE", "to-dir\\secret.txt", "to-dir\\missing.txt", "to-dir",
                               "Docs\\up\\outside\\secret.txt", "to-nothing"}) {
        EXPECT_THROW(ResolveBelow(work, stored), UnsafePathError) << stored;
        EXPECT_EQ(TryResolveBelow(work, stored), std::nullopt) << stored;
    }
    // Links that stay inside are followed, as a shortcut would be.
    EXPECT_EQ(ResolveBelow(work, "NEAR"), work / "near");
    // Case is ignored behind a link too, and the result keeps the link's name instead of its
    // target, Docs.
    EXPECT_EQ(ResolveBelow(work, "docs-again\\A.TXT"), work / "docs-again/a.txt");
}

TEST_F(ShellTest, ReadFileHeadReadsNoFurtherThanAskedAndNothingOutside) {
    const fs::path work = Root() / "work";
    const fs::path file = Touch("work/f.txt", "0123456789");
    Touch("outside.txt", "secret");
    fs::create_symlink(Root() / "outside.txt", work / "out");
    fs::create_symlink(file, work / "in");
    MakeFolder(work / "dir");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((work / "pipe").c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::size_t max;
        std::optional<std::string> bytes;
        // True only if the bytes returned are the complete file: 10 of 10 is whole, 4 of 10 is
        // not. A limit of 0 gives an empty string that is not whole, which still differs from a
        // refusal.
        bool whole;
    } cases[] = {
        {"f.txt", 100, "0123456789", true}, {"f.txt", 10, "0123456789", true},
        {"f.txt", 4, "0123", false},        {"f.txt", 0, "", false},
        {"in", 100, "0123456789", true},    {"out", 100, std::nullopt, false},
        {"dir", 100, std::nullopt, false},  {"pipe", 100, std::nullopt, false},
        {"none", 100, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto head = ReadFileHead(work, work / c.name, c.max);
        // An assertion, since the lines below dereference both optionals.
        ASSERT_EQ(head.has_value(), c.bytes.has_value()) << c.name;
        if (!head) continue;
        EXPECT_EQ(head->Bytes, *c.bytes) << c.name << " " << c.max;
        EXPECT_EQ(head->Whole, c.whole) << c.name << " " << c.max;
    }
    // The check is on the file itself, whatever path names it.
    EXPECT_EQ(ReadFileHead(work, Root() / "outside.txt", 100), std::nullopt);
    // The same link that was refused below work is accepted here, because its target lies below
    // the root.
    EXPECT_TRUE(ReadFileHead(Root(), work / "out", 100).has_value());
}

TEST(PlainFolderName, AcceptsOneNameOnly) {
    EXPECT_TRUE(IsPlainFolderName("0101A000001"));
    EXPECT_TRUE(IsPlainFolderName("考生 1"));
    // The element type is spelled out so that the last name keeps its length of 3; read as a C
    // string it would end at the NUL and be just "a".
    for (std::string_view bad : std::initializer_list<std::string_view>{
             "", ".", "..", "a/b", "a\\b", "/", "a\tb", "a\nb", std::string_view("a\0b", 3)})
        EXPECT_FALSE(IsPlainFolderName(bad)) << bad;
}

TEST_F(ShellTest, DosAttributesAsTheDesktopShowsThem) {
    Touch("plain.txt");
    const fs::path ro = Touch("ro.txt");
    fs::permissions(ro, fs::perms::owner_read | fs::perms::group_read);
    Touch(".dot.txt");
    Touch("listed.txt");
    // Names further hidden files, one to a line. The entry that matters follows a CRLF line and
    // ends in a bare LF, so both line ends have to work.
    Touch(".hidden", "other\r\nlisted.txt\n");
    const fs::path roHidden = Touch(".both");
    fs::permissions(roHidden, fs::perms::owner_read);
    MakeFolder(Root() / "dir");
    fs::create_symlink(ro, Root() / "link");

    struct Case {
        const char* name;
        // Compared as a whole, so a surplus attribute fails as much as a missing one; a folder,
        // for instance, must not carry the archive bit.
        std::uint32_t attrs;
    } cases[] = {
        {"plain.txt", kAttrArchive},
        {"ro.txt", kAttrArchive | kAttrReadOnly},
        {".dot.txt", kAttrArchive | kAttrHidden},
        {"listed.txt", kAttrArchive | kAttrHidden},
        {".both", kAttrArchive | kAttrHidden | kAttrReadOnly},
        {"dir", kAttrDirectory},
        {"link", kAttrArchive | kAttrReadOnly},  // the target's
    };
    for (const auto& c : cases) EXPECT_EQ(DosAttributes(Root() / c.name), c.attrs) << c.name;
    EXPECT_EQ(DosAttributes(Root() / "absent"), std::nullopt);
}

TEST_F(ShellTest, ExistenceFollowsLinks) {
    const fs::path f = Touch("f");
    fs::create_symlink(f, Root() / "lf");
    fs::create_directory_symlink(Root(), Root() / "ld");
    fs::create_symlink(Root() / "gone", Root() / "dangling");
    EXPECT_TRUE(FileExists(Root() / "lf"));
    EXPECT_FALSE(FolderExists(Root() / "lf"));
    EXPECT_TRUE(FolderExists(Root() / "ld"));
    EXPECT_FALSE(FileExists(Root() / "ld"));
    EXPECT_FALSE(FileExists(Root() / "dangling"));
    // Only EntryExists looks at the link itself; FileExists follows it and finds no target.
    EXPECT_TRUE(EntryExists(Root() / "dangling"));
}

}  // namespace
}  // namespace quarnel::shell
