/*
 * Runs the admin tool as a separate process and judges it by exit status and printed text. Each
 * test makes its own temporary folder or installation, passes the settings file through --config
 * where one is needed, and hands the command tail to Admin. Results of one run feed the next, as
 * when a candidate is added and then shown, so the order of calls within a test matters.
 */
#include "admin/AdminOps.h"
#include "common/uFnPublic.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>

namespace quarnel {
namespace {

struct ToolRun {
    int status;
    std::string out;
};

// Runs the tool with a shell command tail; temporary paths hold no characters the shell would read.
ToolRun Admin(const std::string& args, const std::string& input = {}) {
    test::TempDir scratch;
    const std::string in = scratch.Path() + "/in.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it.
    std::ofstream(in, std::ios::binary) << input;
    // Standard error is merged into the output, so r.out also holds the error messages that the
    // tests search.
    const std::string cmd = std::string(QUARNEL_ADMIN_BIN) + " " + args + " < " + in + " 2>&1";
    ToolRun r{0, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    // Reads to the end of the output before pclose; closing the pipe earlier could cut the tool
    // off while it still writes.
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
    const int st = ::pclose(p);
    // An abnormal end gives -1, which no check for status 0 accepts.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(AdminTool, InitMakesAnInstallationAndRefusesToOverwriteIt) {
    test::TempDir dir;
    const ToolRun r = Admin("init " + dir.Path() + "/x");
    ASSERT_EQ(r.status, 0) << r.out;
    const Settings s = Settings::Load(dir.Path() + "/x/quarnel.conf");
    EXPECT_EQ(s.FieldKey.size(), 7u);
    // Because r.out holds both streams, this covers secrets printed as errors too.
    EXPECT_EQ(r.out.find(s.BankPassword), std::string::npos) << "init printed a secret";
    EXPECT_EQ(r.out.find(s.CandidatePassword), std::string::npos) << "init printed a secret";
    const ToolRun again = Admin("init " + dir.Path() + "/x");
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.out.find("exists"), std::string::npos) << again.out;
}

TEST(AdminTool, CandidatesAreAddedShownAndNotDuplicated) {
    test::Installation inst;
    const std::string conf = "--config " + inst.Config().File;
    ASSERT_EQ(Admin(conf + " add-candidate 0101A000007 王五 --time 3600").status, 0);
    // The number differs from the first only in the case of its letter, so the refusal shows that
    // case does not make a new candidate.
    const ToolRun dup = Admin(conf + " add-candidate 0101a000007 赵六");
    EXPECT_NE(dup.status, 0);
    const ToolRun show = Admin(conf + " show 0101A000007");
    ASSERT_EQ(show.status, 0) << show.out;
    // Still the first name, so the refused second call changed nothing.
    EXPECT_NE(show.out.find("xm: 王五"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("zsj: 3600"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("status: 0"), std::string::npos) << show.out;
    EXPECT_NE(Admin(conf + " show 0000000000X").status, 0);
}

TEST(AdminTool, EncodeAndDecodeEveryLine) {
    test::Installation inst;
    const std::string conf = "--config " + inst.Config().File;
    const ToolRun enc = Admin(conf + " encode", "模拟考试\n客户端\n\n17\n");
    ASSERT_EQ(enc.status, 0) << enc.out;
    // The encoded output goes back in unchanged; the empty third line must survive, or the lines
    // after it would move up.
    const ToolRun dec = Admin(conf + " decode", enc.out);
    ASSERT_EQ(dec.status, 0) << dec.out;
    EXPECT_EQ(dec.out, "模拟考试\n客户端\n\n17\n");
    // Z is not a hexadecimal digit, so the tool must fail instead of printing a wrong text.
    EXPECT_NE(Admin(conf + " decode", "ZZ\n").status, 0);
}

TEST(AdminTool, AMissingSettingsFileIsAClearError) {
    const ToolRun r = Admin("--config /nonexistent/quarnel.conf show 0101A000001");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("/nonexistent/quarnel.conf"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quarnel
