// The candidate owns the working folder while the client builds a session in it, and may plant links
// there at any moment: to the bank, to the client's own open descriptors, to files and folders outside.
// A planter thread does so without pause while real session builds (and retakes' clean-ups) run; the
// bank and everything outside the folder must come out unchanged, whatever the builds end in.
#include "session/SessionBuild.h"

#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <thread>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using db::Value;

std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below dir with its bytes, and every folder.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[e.path().string()] = e.is_regular_file() ? Contents(e.path()) : "<folder>";
    return out;
}

TEST(SessionBuildRace, LinksPlantedDuringBuildsReachNothingOutsideTheFolder) {
    test::Installation inst;
    const Settings& s = inst.Config();
    // The paper: a file-system task whose environment lines write a file and make folders, and a
    // word-processor task whose document goes into a folder of its own.
    inst.Bank().Execute(
        "insert into 试题 (st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_da, ksda, st_hj, st_da1) "
        "values ('D01', 'd', 'a', 'b', 'c', 'd', '1', '9', :hj, '')",
        {{"hj", Value("1,sub,,\r\n2,sub\\f.txt,,\r\n2,g.txt,,\r\n")}});
    inst.Bank().Execute(
        "insert into 试题 (st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_da, ksda, st_hj, st_da1) "
        "values ('E01', 'e', 'a', 'b', 'c', 'd', '1', '9', :hj, '')",
        {{"hj", Value("md,,docs,,,\r\nfile,1,,,docs\\wordst.doc,\r\nfile,1,,,wordst.doc,\r\n")}});
    inst.Bank().Execute("update sysconfig set 试题策略 = '1,x,2,1,D%,1,1,E%,1,'");

    TExamData data(s);
    data.kszkh = "01010000001";
    data.ksxm = "张三";
    data.kssj = 5400;
    data.KsPath = data.WorkFolderOf(data.kszkh);
    const fs::path folder = data.KsPath;

    // What lies outside the folder: the bank, a file and a folder of another's beside the work root.
    const fs::path outside = fs::path(inst.Dir()) / "outside";
    fs::create_directories(outside / "inner");
    { std::ofstream(outside / "secret.txt") << "another's"; }
    { std::ofstream(outside / "inner" / "deep.txt") << "deeper"; }
    data.sysconn.Connect();  // the bank open in this process, as the client has it at the build
    const std::string bankBefore = Contents(s.BankLocation);
    const auto outsideBefore = Snapshot(outside);

    std::vector<fs::path> targets = {s.BankLocation, outside / "secret.txt", outside / "inner", outside};
    for (int fd = 3; fd < 40; ++fd) targets.push_back("/proc/self/fd/" + std::to_string(fd));
    const std::vector<std::string> names = {Settings::CandidateDatabaseName(),
                                            Settings::CandidateDatabaseName() + "-journal",
                                            "sub",
                                            "sub/f.txt",
                                            "g.txt",
                                            "docs",
                                            "docs/wordst.doc",
                                            "wordst.doc"};
    std::atomic<bool> stop{false};
    std::atomic<long> planted{0};
    std::atomic<int> round{0};
    // The planter is the candidate: it steps into the folder without following links either, since the
    // candidate's own account could not write outside.
    std::thread planter([&] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pause(0, 400);
        std::uniform_int_distribution<std::size_t> anyTarget(0, targets.size() - 1);
        for (std::size_t i = 0; !stop; ++i) {
            // One step of the build per round, so that every step is raced in turn.
            const fs::path name = names[static_cast<std::size_t>(round.load()) % names.size()];
            const fs::path& to = targets[anyTarget(random)];
            const fs::path parent = folder / name.parent_path();
            const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (dir < 0) continue;
            const char* at = name.filename().c_str();
            // Where the client made a folder or a file, the entry is swapped for the link.
            if (::symlinkat(to.c_str(), dir, at) == 0 ||
                ((::unlinkat(dir, at, 0) == 0 || ::unlinkat(dir, at, AT_REMOVEDIR) == 0) &&
                 ::symlinkat(to.c_str(), dir, at) == 0))
                ++planted;
            ::close(dir);
            // Now and then a pause, so that some builds get through and the links land at every step.
            if (i % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        }
    });

    int built = 0, refused = 0;
    constexpr int kBuilds = 200;
    for (int i = 0; i < kBuilds; ++i) {
        round = i;
        try {
            if (i % 5 == 4) ClearWorkFolder(data);  // a retake's clean-up on a folder full of links
            BuildExamSession(data);
            SetupWindowsTask(data, data.KsPath);
            PrepareOfficeTask(data, "E%");
            ++built;
        } catch (const std::exception&) {
            ++refused;
        }
        data.ksconn.Disconnect();
    }
    stop = true;
    planter.join();
    data.sysconn.Disconnect();

    EXPECT_GT(planted.load(), 2000) << "the planter did not race the builds";
    EXPECT_EQ(built + refused, kBuilds);
    EXPECT_TRUE(Contents(s.BankLocation) == bankBefore) << "the bank was changed";
    EXPECT_EQ(Snapshot(outside), outsideBefore);
    // The bank is whole and still opens.
    db::Connection bank;
    bank.SetConnectionText(s.BankConnectionText());
    bank.Connect();
    EXPECT_EQ(bank.Select("pragma integrity_check", {}, nullptr).at(0).Values.at(0).AsText(), "ok");

    // Without the planter the same build goes through: the refusals above were the links'.
    ClearWorkFolder(data);
    BuildExamSession(data);
    SetupWindowsTask(data, data.KsPath);
    PrepareOfficeTask(data, "E%");
    EXPECT_TRUE(shell::FileExists(folder / "docs" / "wordst.doc"));
    EXPECT_EQ(shell::ReadFile(folder / "sub" / "f.txt"), "abc");
    std::cout << "builds " << kBuilds << ", completed " << built << ", refused " << refused
              << ", links planted " << planted.load() << "\n";
    data.ksconn.Disconnect();
}

}  // namespace
}  // namespace quarnel
