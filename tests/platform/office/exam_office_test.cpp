// The exam office's record of its process, and the lock files of documents whose office is gone: a
// real office killed with a document open leaves its lock, which is then stale, removed, and no
// longer stops a grading office either way.
#include "OfficeTestSupport.h"
#include "platform/office/ExamOffice.h"
#include "platform/office/uno/UnoBridge.h"
#include "support/TempDir.h"

#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

TEST(ExamOffice, TheProfileSettingsNameTheWorkingFolderAsAFileUrl) {
    const std::string x = ExamProfileSettings("/var/lib/quarnel/K/01010000001 考生");
    EXPECT_NE(x.find("<value>file:///var/lib/quarnel/K/01010000001%20%E8%80%83%E7%94%9F</value>"),
              std::string::npos)
        << x;
    EXPECT_NE(x.find("\"WarnAlienFormat\" oor:op=\"fuse\"><value>false</value>"), std::string::npos);
}

}  // namespace
}  // namespace quarnel::office
