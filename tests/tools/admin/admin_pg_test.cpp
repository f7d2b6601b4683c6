// quarnel-admin with the system bank on a PostgreSQL server.
#include "admin/AdminOps.h"
#include "support/PgServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace quarnel {
namespace {

// Status stays -1 when the tool could not be forked or did not exit normally, so it matches no
// exit code a test expects.
struct Run {
    int Status = -1;
    std::string Out, Err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the tool with its arguments as given (no shell) and one extra environment variable.
Run Admin(std::vector<std::string> args, const std::string& env = {}) {
    test::TempDir io;
    const std::string out = io.Path() + "/out", err = io.Path() + "/err";
    // The program's own path becomes argv[0]. It goes in before the pointers are taken below,
    // because an insertion may move the strings.
    args.insert(args.begin(), QUARNEL_ADMIN_BIN);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // putenv keeps the pointer it is given and wants it writable, hence a copy of the const
    // argument that lives until the exec.
    std::string envCopy = env;
    // The files are opened before the fork, so the child has only to move the descriptors onto 0,
    // 1 and 2. Output goes to files and not pipes, so the tool cannot block on a full pipe while
    // the parent waits.
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int nullFd = ::open("/dev/null", O_RDONLY);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(nullFd, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        // This changes the child's environment only; the test process and later runs do not see
        // the variable.
        if (!envCopy.empty()) ::putenv(envCopy.data());
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outFd);
    ::close(errFd);
    ::close(nullFd);
    Run r;
    int status = 0;
    // A failed exec shows up here as status 127, from the child's _exit.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.Status = WEXITSTATUS(status);
    r.Out = Slurp(out);
    r.Err = Slurp(err);
    return r;
}

// Gives each test its own login role and its own empty database on the shared server. A test may
// therefore alter its role or fill its bank without touching another's.
class AdminOnServer : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& server = test::PgServer::Shared();
        // The random part keeps a search of the output for the password from matching some other
        // text by chance.
        FAccount = server.NewAccount("bank-pw-" + admin::RandomSecret(12));
        FLocation = server.NewDatabase(FAccount);
    }
    // The password is left out of the arguments on purpose: it travels in the environment variable
    // that PasswordEnv builds.
    std::vector<std::string> Init(const std::string& dir) const {
        return {"init", dir, "--bank", FLocation, "--bank-user", FAccount.User};
    }
    std::string PasswordEnv() const { return "QUARNEL_BANK_PASSWORD=" + FAccount.Password; }

    test::TempDir FDir;
    test::PgServer::Account FAccount;
    std::string FLocation;
};

TEST_F(AdminOnServer, InitMakesTheBankOnTheServerAndTheOtherCommandsUseIt) {
    const auto init = Admin(Init(FDir.Path() + "/a"), PasswordEnv());
    ASSERT_EQ(init.Status, 0) << init.Err;
    EXPECT_EQ((init.Out + init.Err).find(FAccount.Password), std::string::npos)
        << "init printed the password";
    const std::string conf = FDir.Path() + "/a/quarnel.conf";
    const Settings s = Settings::Load(conf);
    EXPECT_EQ(s.BankLocation, FLocation);
    EXPECT_EQ(s.BankUser, FAccount.User);
    EXPECT_FALSE(std::filesystem::exists(FDir.Path() + "/a/系统题库.db"));  // no file bank beside it

    // No password variable is passed from here on, so these commands depend on what init stored in
    // the settings.
    ASSERT_EQ(Admin({"--config", conf, "add-candidate", "0101A000007", "王五", "--time", "3600"}).Status, 0);
    // The number differs from the stored one only in the case of its letter and still counts as
    // taken.
    EXPECT_NE(Admin({"--config", conf, "add-candidate", "0101a000007", "赵六"}).Status, 0);
    const auto show = Admin({"--config", conf, "show", "0101A000007"});
    ASSERT_EQ(show.Status, 0) << show.Err;
    EXPECT_NE(show.Out.find("xm: 王五"), std::string::npos) << show.Out;
    EXPECT_NE(show.Out.find("zsj: 3600"), std::string::npos) << show.Out;
    EXPECT_NE(show.Out.find("status: 0"), std::string::npos) << show.Out;
    EXPECT_EQ(show.Out.find("_rid"), std::string::npos) << show.Out;

    // The template is record 1 of 附加文件, and it opens as a candidate database.
    db::Connection bank;
    admin::ConnectBank(s, bank);
    // The query has no filter, so the single row also shows that init stored nothing besides the
    // template.
    auto rows = bank.Select("select Guid, FileName, Filestream from 附加文件", {}, nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Values[0], db::Value(1));
    EXPECT_EQ(rows[0].Values[1], db::Value("考生题库.dat"));
    EXPECT_GT(rows[0].Values[2].AsBlob().size(), 1000u);

    // A second init on the same bank is refused and leaves what is stored.
    const auto again = Admin(Init(FDir.Path() + "/b"), PasswordEnv());
    EXPECT_EQ(again.Status, 1);
    EXPECT_NE(again.Err.find("holds an installation already"), std::string::npos) << again.Err;
    // The refusal must come from the tool's own check, not from a failed SQL statement whose text
    // reaches the administrator.
    EXPECT_EQ(again.Err.find("create table"), std::string::npos) << again.Err;
    EXPECT_FALSE(std::filesystem::exists(FDir.Path() + "/b")) << "a refused init left its folder";
    // The first candidate is still there, read through the first installation's settings.
    EXPECT_NE(Admin({"--config", conf, "show", "0101A000007"}).Out.find("xm: 王五"), std::string::npos);
}

TEST_F(AdminOnServer, AWrongBankPasswordIsAClearErrorAndWritesNoSettings) {
    const auto r = Admin(Init(FDir.Path() + "/a"), "QUARNEL_BANK_PASSWORD=not-the-password");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Err.find("password authentication failed"), std::string::npos) << r.Err;
    // The server's message is passed on, but the password that was tried must not appear in it.
    EXPECT_EQ(r.Err.find("not-the-password"), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(FDir.Path() + "/a")) << "a failed init left its folder";
}

TEST_F(AdminOnServer, InitSetsTheStatementTimeoutOnTheBanksRoleAndCheckReportsARoleWithout) {
    const Settings s = admin::InitInstallation(FDir.Path() + "/r", admin::ExamConfig{}, FLocation,
                                               FAccount.User, FAccount.Password);
    // Opens a new connection on each call, because PostgreSQL applies a role's settings at login:
    // a session already open would keep the old timeout. Only findings about the timeout are kept,
    // so others do not disturb the counts.
    auto roleFindings = [&] {
        db::Connection bank;
        admin::ConnectBank(s, bank);
        std::vector<std::string> out;
        for (const auto& f : admin::CheckInstallation(s, bank))
            if (f.What.find("statement_timeout") != std::string::npos) out.push_back(f.What + " / " + f.ToDo);
        return out;
    };
    EXPECT_EQ(roleFindings(), std::vector<std::string>{});
    // Quoted as an identifier, so that the server takes the name exactly as it is written.
    const std::string role = "\"" + FAccount.User + "\"";
    auto& server = test::PgServer::Shared();
    server.AdminExecute("alter role " + role + " reset statement_timeout");
    auto found = roleFindings();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("has no statement_timeout"), std::string::npos) << found[0];
    // A timeout that is set but has another value is a finding too, and it names the value: 60000
    // gives "60000 ms".
    server.AdminExecute("alter role " + role + " set statement_timeout = 60000");
    found = roleFindings();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("60000 ms"), std::string::npos) << found[0];
}

}  // namespace
}  // namespace quarnel
