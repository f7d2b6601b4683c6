// The exam office's record of its process, and the lock files of documents whose office is gone: a
// real office killed with a document open leaves its lock, which is then stale, removed, and no
// longer stops a grading office either way.
#include "OfficeTestSupport.h"
#include "platform/office/ExamOffice.h"
#include "platform/office/uno/DocumentObjects.h"
#include "platform/office/uno/UnoBridge.h"
#include "support/TempDir.h"

#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace quarnel::office {
namespace {

namespace fs = std::filesystem;
using namespace com::sun::star;

TEST(ExamOffice, TheRecordHoldsOnlyWhileTheSameProcessRuns) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto record = ProcessRecord(child);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Uid, ::getuid());
    EXPECT_TRUE(StillRuns(*record));
    TOfficeRecord otherStart = *record, otherOwner = *record;
    ++otherStart.StartTime;
    otherOwner.Uid += 1;
    EXPECT_FALSE(StillRuns(otherStart)) << "a reused pid is another process";
    EXPECT_FALSE(StillRuns(otherOwner)) << "a process of another account is not the record's";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(StillRuns(*record));
    EXPECT_FALSE(ProcessRecord(child));
}

std::string Host() {
    char h[256] = {};
    ::gethostname(h, sizeof h - 1);
    return h;
}

void WriteLock(const std::string& document, const std::string& host, const std::string& profileUrl) {
    std::ofstream(LockFileOf(document)) << ",candidate," << host << ",02.01.2027 10:00," << profileUrl << ";";
}

TEST(ExamOffice, AKilledOfficesLockIsStaleThenRemovedAndALockNeverStopsAGradingOffice) {
    quarnel::test::TempDir dir;
    const std::string folder = dir.Path() + "/work";
    fs::create_directories(folder);
    const std::string doc = folder + "/wordst.doc";
    {
        // An office that edits: it leaves a lock beside the document while it has it open.
        TOfficeConfig c;
        c.Pipe = "quarnel-lock-test-" + std::to_string(::getpid());
        c.ProfileUrl = MakeRunProfile();
        c.RunProfile = true;
        c.WorkFolder = folder;
        c.StartTimeoutMs = 180000;
        c.Headless = true;
        Configure(c);
        // A document made by the office itself, in the task's format.
        auto made = lo::Desktop(true)->loadComponentFromURL("private:factory/swriter", "_blank", 0, {});
        uno::Sequence<beans::PropertyValue> filter(1);
        filter.getArray()[0].Name = "FilterName";
        filter.getArray()[0].Value <<= lo::FromUtf8("MS Word 97");
        uno::Reference<frame::XStorable>(made, uno::UNO_QUERY_THROW)->storeToURL(lo::ToUrl(doc), filter);
        uno::Reference<util::XCloseable>(made, uno::UNO_QUERY_THROW)->close(true);
        lo::Load(doc, DocKind::Text);
        const std::string lock = LockFileOf(doc);
        ASSERT_TRUE(fs::exists(lock));
        EXPECT_FALSE(LockIsStale(lock)) << "its office still runs";
        EXPECT_TRUE(RemoveStaleLocks(folder).empty());
        const pid_t office = lo::StartedPid();
        ASSERT_GT(office, 0);
        ::kill(-office, SIGKILL);
        for (int i = 0; i < 100 && ::kill(office, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lo::Disconnect();
        ASSERT_TRUE(fs::exists(lock)) << "a killed office leaves its lock";
        EXPECT_TRUE(LockIsStale(lock));
        EXPECT_EQ(RemoveStaleLocks(folder), std::vector<std::string>{doc});
        EXPECT_FALSE(fs::exists(lock));
        lo::RemoveRunProfile(c.ProfileUrl);
    }
    // Locks of other owners, one row each: only a gone owner's is stale.
    struct Case {
        const char* what;
        std::string host, profile;
        bool stale;
    } cases[] = {
        {"a profile no office runs on", Host(), "file:///tmp/quarnel-office-gone/user", true},
        {"an office on another machine", "another-host", "file:///tmp/quarnel-office-gone/user", false},
    };
    for (const Case& c : cases) {
        WriteLock(doc, c.host, c.profile);
        EXPECT_EQ(LockIsStale(LockFileOf(doc)), c.stale) << c.what;
    }
    // A grading office opens a document whatever lock lies beside it, and leaves the lock as it was.
    ASSERT_TRUE(fs::exists(LockFileOf(doc)));
    test::UseOffice(true);
    EXPECT_NO_THROW(lo::Load(doc, DocKind::Text));
    EXPECT_TRUE(fs::exists(LockFileOf(doc)));
    test::EndOffice();
}

// A working folder without room: the store is refused with the cause and the folder before the office
// is asked (an office storing onto a full disk spins without end), the document stays open with its
// change, the file on disk is as it was, and once there is room the same document saves.
TEST(ExamOffice, AFullFolderRefusesTheStoreNamingTheSpaceAndKeepsTheChangeOpen) {
    quarnel::test::TempDir dir;
    const std::string folder = dir.Path() + "/full";
    fs::create_directories(folder);
    if (std::system(("mount -t tmpfs -o size=8m quarnel-full '" + folder + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (not root)";
    struct Unmount {
        std::string at;
        ~Unmount() { std::system(("umount '" + at + "'").c_str()); }
    } unmount{folder};
    test::UseOffice(true);
    const std::string doc = folder + "/wordst.doc";
    {
        auto made = lo::Desktop(true)->loadComponentFromURL("private:factory/swriter", "_blank", 0, {});
        uno::Reference<text::XTextDocument>(made, uno::UNO_QUERY_THROW)->getText()->setString("before");
        uno::Sequence<beans::PropertyValue> filter(1);
        filter.getArray()[0].Name = "FilterName";
        filter.getArray()[0].Value <<= lo::FromUtf8("MS Word 97");
        uno::Reference<frame::XStorable>(made, uno::UNO_QUERY_THROW)->storeToURL(lo::ToUrl(doc), filter);
        uno::Reference<util::XCloseable>(made, uno::UNO_QUERY_THROW)->close(true);
    }
    const auto onDisk = [&] {
        std::ifstream in(doc, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = onDisk();
    auto loaded = lo::Load(doc, DocKind::Text);
    uno::Reference<text::XTextDocument>(loaded, uno::UNO_QUERY_THROW)->getText()->setString("the change");
    ASSERT_TRUE(lo::Modified(loaded));
    // Fill the folder to within 1 MiB.
    const std::string filler = folder + "/filler";
    {
        struct statvfs st {};
        ASSERT_EQ(::statvfs(folder.c_str(), &st), 0);
        const auto room = static_cast<std::uintmax_t>(st.f_bavail) * st.f_frsize;
        std::ofstream out(filler, std::ios::binary);
        out << std::string(room - (1u << 20), 'x');
    }
    try {
        lo::Store(loaded);
        ADD_FAILURE() << "the store onto a full folder went through";
    } catch (const AutomationError& e) {
        const std::string said = e.what();
        EXPECT_NE(said.find("no space left in " + folder), std::string::npos) << said;
        EXPECT_NE(said.find("磁盘空间不足"), std::string::npos) << said;
    }
    EXPECT_TRUE(lo::Modified(loaded)) << "the change stays in the open document";
    EXPECT_EQ(onDisk(), before);
    fs::remove(filler);
    lo::Store(loaded);
    EXPECT_FALSE(lo::Modified(loaded));
    EXPECT_NE(onDisk(), before);
    lo::CloseDocument(loaded);
    test::EndOffice();
}

TEST(ExamOffice, TheProfileSettingsNameTheWorkingFolderAsAFileUrl) {
    const std::string x = ExamProfileSettings("/var/lib/quarnel/K/01010000001 考生");
    EXPECT_NE(x.find("<value>file:///var/lib/quarnel/K/01010000001%20%E8%80%83%E7%94%9F</value>"),
              std::string::npos)
        << x;
    EXPECT_NE(x.find("\"WarnAlienFormat\" oor:op=\"fuse\"><value>false</value>"), std::string::npos);
}

}  // namespace
}  // namespace quarnel::office
