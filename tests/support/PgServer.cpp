/*
 * Runs a private PostgreSQL server for tests and hands out accounts and databases on it. The
 * constructor finds the installed programs, creates a cluster in a temporary folder, appends its
 * settings and starts it; the destructor stops it and deletes the folder. Server programs go
 * through RunTool, which switches to the postgres account when the tests run as root.
 * Administrative SQL shares one lazily opened superuser connection guarded by FLock, and Stop
 * drops that connection so that it is opened afresh after a restart. Clients connect through a
 * socket in the folder, or also through TCP when a certificate is given.
 */
#include "support/PgServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace quarnel::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kServerAccount = "postgres";

// Each digit carries 4 random bits, so the 32 digits used for the superuser password hold 128.
std::string RandomHex(std::size_t n) {
    std::random_device rd;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out.push_back("0123456789abcdef"[digit(rd)]);
    return out;
}

// Gives an empty string for a file that cannot be opened, so an error message can be put together
// even before a log exists.
std::string ReadTail(const std::string& path, std::size_t max = 4000) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.size() > max ? all.substr(all.size() - max) : all;
}

// The newest server installed: Debian keeps each major version in /usr/lib/postgresql/N/bin.
std::string FindBinDir() {
    std::string best;
    int bestVersion = -1;
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception, and the
    // search goes on to PATH.
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const auto bin = e.path() / "bin";
        if (!fs::exists(bin / "initdb") || !fs::exists(bin / "pg_ctl")) continue;
        // Compared as numbers, since as text "9" would rank above "16". A name that does not start
        // with digits counts as 0.
        const int version = std::atoi(e.path().filename().c_str());
        if (version > bestVersion) {
            bestVersion = version;
            best = bin.string();
        }
    }
    if (!best.empty()) return best;
    if (const char* path = std::getenv("PATH")) {
        std::string p = path;
        // The last entry has no colon after it, so its end is the string's size and b then passes
        // the size, ending the loop. For "/a::/b" the entries are "/a", an empty one that is
        // skipped, and "/b".
        for (std::size_t b = 0; b <= p.size();) {
            auto e = p.find(':', b);
            if (e == std::string::npos) e = p.size();
            const fs::path dir = p.substr(b, e - b);
            if (!dir.empty() && fs::exists(dir / "initdb") && fs::exists(dir / "pg_ctl")) return dir.string();
            b = e + 1;
        }
    }
    throw std::runtime_error(
        "PostgreSQL server programs (initdb, pg_ctl) not found: install the postgresql package");
}

// Used for the parts of a connection URI, where a raw slash in the folder path would end the host
// part.
std::string PercentEncode(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* hex = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// A literal for the few statements that take no parameters (role passwords).
std::string QuoteLiteral(const std::string& s) {
    // The statement text would end at a NUL further down, cutting the literal short.
    if (s.find('\0') != std::string::npos) throw std::runtime_error("a NUL character in a literal");
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

// Quoting keeps a name's case and any special characters; an embedded double quote is doubled, so
// a"b becomes "a""b".
std::string QuoteName(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

bool IsRoot() { return ::geteuid() == 0; }

// The account the server runs as: postgres when we are root, else ourselves.
void HandOver(const std::string& path) {
    // Only root can give files away, and otherwise the server runs as the user who already owns
    // them.
    if (!IsRoot()) return;
    struct passwd* pw = ::getpwnam(kServerAccount);
    if (!pw) throw std::runtime_error("running as root, but there is no postgres account to run the server");
    if (::chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
        throw std::runtime_error("cannot hand " + path + " to the postgres account: " + std::strerror(errno));
}

// Short enough for a Unix socket path (about 100 bytes) whatever TMPDIR is.
std::string MakeServerDir() {
    std::string base = fs::temp_directory_path().string();
    if (base.size() > 60) base = "/tmp";
    std::string templ = base + "/quarnel-pg-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot make a folder for the test server");
    return buf.data();
}

// A TCP port that nothing listens on now.
int FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, which makes bind pick a free one; getsockname then tells which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no free TCP port for the test server");
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

PgServer::PgServer(Options options) : FOptions(options) {
    FBinDir = FindBinDir();
    FDir = MakeServerDir();
    // A constructor that throws gets no destructor call, so this block has to remove the folder
    // for any failure from here on.
    try {
        HandOver(FDir);
        FDataDir = FDir + "/data";
        FLog = FDir + "/server.log";
        // Lies between 20000 and 39999: process 45678 gets 25678. Without TCP the number only
        // names the socket file in this server's own folder, so another server with the same
        // number does no harm.
        FPort = 20000 + static_cast<int>(::getpid() % 20000);
        FSuperPassword = RandomHex(32);

        const std::string pwFile = FDir + "/pw";
        {
            std::ofstream pw(pwFile, std::ios::trunc);
            pw << FSuperPassword << "\n";
        }
        ::chmod(pwFile.c_str(), 0600);
        // initdb runs as the server account and must be able to read this file, whose mode shuts
        // out other users.
        HandOver(pwFile);
        RunTool("initdb",
                {"-D", FDataDir, "-U", kServerAccount, "--pwfile=" + pwFile, "-A", "scram-sha-256", "-E",
                 "UTF8", "--locale=C", "--no-sync"},
                "initdb");
        fs::remove(pwFile);

        // Appended because the last value of a setting wins in postgresql.conf. These lines
        // therefore override what initdb wrote, and the TLS lines further down override the
        // address and port set here.
        std::ofstream conf(FDataDir + "/postgresql.conf", std::ios::app);
        conf << "\n# test server: a socket in its own folder, no TCP\n"
             << "listen_addresses = ''\n"
             << "unix_socket_directories = '" << FDir << "'\n"
             << "port = " << FPort << "\n"
             << "max_connections = " << FOptions.MaxConnections << "\n"
             << "shared_buffers = '" << (FOptions.MaxConnections > 200 ? "128MB" : "16MB") << "'\n";
        // Trades crash safety for speed, which suits data that is deleted with the server.
        if (!FOptions.Durable) conf << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
        if (!FOptions.TlsCert.empty()) {
            FTcpPort = FreeTcpPort();
            // The server reads the key as its own account and refuses one that other users can
            // read, so the copies get a new owner and the key mode 0600 without touching the
            // caller's files.
            const std::string cert = FDir + "/server.crt", key = FDir + "/server.key";
            fs::copy_file(FOptions.TlsCert, cert, fs::copy_options::overwrite_existing);
            fs::copy_file(FOptions.TlsKey, key, fs::copy_options::overwrite_existing);
            ::chmod(key.c_str(), 0600);
            HandOver(cert);
            HandOver(key);
            // The socket stays as it is; the TCP listener is another address of the same server.
            conf << "listen_addresses = '127.0.0.1'\n"
                 << "port = " << FTcpPort << "\n"
                 << "unix_socket_directories = '" << FDir << "'\n"
                 << "ssl = on\nssl_cert_file = '" << cert << "'\nssl_key_file = '" << key << "'\n";
            // PostgreSQL uses the first pg_hba.conf line that matches, so the test's lines must
            // come before those from initdb.
            std::string hba;
            for (const std::string& line : FOptions.HbaLines) hba += line + "\n";
            // The large limit is there to get the whole file; the default of 4000 bytes could drop
            // its beginning.
            hba += ReadTail(FDataDir + "/pg_hba.conf", 1 << 20);
            std::ofstream(FDataDir + "/pg_hba.conf", std::ios::trunc) << hba;
            // The socket and the TCP listener share the port number.
            FPort = FTcpPort;
        }
        // Closing flushes the buffer, so the check that follows also catches a failed final write,
        // and the server starts with complete settings.
        conf.close();
        if (!conf) throw std::runtime_error("cannot write the test server's settings");
        Start();
    } catch (...) {
        std::error_code ec;
        fs::remove_all(FDir, ec);
        throw;
    }
}

PgServer::~PgServer() {
    FAdmin.reset();
    try {
        Stop();
    } catch (...) {
        // Nothing to report from a destructor; an immediate stop is the last resort.
        try {
            // Immediate mode skips the orderly shutdown; the data is deleted next, so nothing of
            // value is lost.
            RunTool("pg_ctl", {"-D", FDataDir, "-m", "immediate", "-w", "stop"}, "pg_ctl stop");
        } catch (...) {
        }
    }
    std::error_code ec;
    fs::remove_all(FDir, ec);
}

PgServer& PgServer::Shared() {
    // Started by the first caller, also when several threads ask at once, and stopped at program
    // exit. Tests that need other options have to make their own PgServer.
    static PgServer server;
    return server;
}

void PgServer::RunTool(const std::string& tool, const std::vector<std::string>& args,
                       const std::string& what) const {
    std::vector<std::string> argv;
    // initdb and the server refuse to run as root, so runuser starts the program as postgres.
    if (IsRoot()) argv = {"/usr/sbin/runuser", "-u", kServerAccount, "--"};
    argv.push_back(FBinDir + "/" + tool);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // Pointers are taken only once argv is complete, because a later insertion could move the
    // strings.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const std::string out = FDir + "/" + tool + ".out";

    // Everything the child needs is ready before fork: it only redirects and execs.
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (outFd < 0 || nullFd < 0)
        throw std::runtime_error("cannot start " + what + ": " + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(nullFd, 0);
        ::dup2(outFd, 1);
        ::dup2(outFd, 2);
        // The server's folder, so the tools never try to read a folder the postgres account may not enter.
        if (::chdir(FDir.c_str()) != 0) ::_exit(126);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    ::close(outFd);
    ::close(nullFd);
    if (pid < 0) throw std::runtime_error("cannot start " + what + ": " + std::strerror(errno));
    int status = 0;
    // A signal can interrupt the wait; without the retry the status would still be 0 and look like
    // success.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The message shows the raw wait status, not the exit code: exit code 1 appears as 256, and
    // 127, a program that could not be executed, as 32512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(what + " failed (status " + std::to_string(status) + "):\n" + ReadTail(out) +
                                 "\nserver log:\n" + ReadTail(FLog));
}

void PgServer::Start() {
    if (FRunning) return;
    // With -w pg_ctl returns once the server is ready, so callers may connect straight away; after
    // 60 seconds it gives up with an error, which RunTool throws, and FRunning stays false.
    RunTool("pg_ctl", {"-D", FDataDir, "-l", FLog, "-w", "-t", "60", "start"}, "pg_ctl start");
    FRunning = true;
}

void PgServer::Stop() {
    if (!FRunning) return;
    {
        // Held only while the connection is dropped, not during the shutdown. Fast mode
        // disconnects the remaining clients instead of waiting for them.
        std::lock_guard guard(FLock);
        FAdmin.reset();
    }
    RunTool("pg_ctl", {"-D", FDataDir, "-m", "fast", "-w", "-t", "60", "stop"}, "pg_ctl stop");
    FRunning = false;
}

std::string PgServer::Location(const std::string& dbname) const {
    return "postgresql://" + PercentEncode(FDir) + ":" + std::to_string(FPort) + "/" + PercentEncode(dbname);
}

// The host name is what a certificate is checked against, while hostaddr fixes the address without
// a lookup. Port 0 means the server's own TCP port.
std::string PgServer::TcpLocation(const std::string& dbname, int port) const {
    return "postgresql://localhost:" + std::to_string(port ? port : FTcpPort) + "/" + PercentEncode(dbname) +
           "?hostaddr=127.0.0.1";
}

db::ConnectionParams PgServer::Params(const std::string& dbname, const Account& account) const {
    db::ConnectionParams p;
    p.Provider = "postgresql";
    p.DataSource = Location(dbname);
    p.User = account.User;
    p.Password = account.Password;
    return p;
}

// Takes no lock itself; AdminExecute and PasswordSecret hold FLock around it and the statement
// that follows.
db::Connection& PgServer::Admin() {
    if (!FAdmin) {
        auto c = std::make_unique<db::Connection>();
        c->SetParams(Params("postgres", {kServerAccount, FSuperPassword}));
        c->Connect();
        // Stored only after Connect has succeeded, so a failed attempt leaves FAdmin empty and the
        // next call tries again.
        FAdmin = std::move(c);
    }
    return *FAdmin;
}

void PgServer::AdminExecute(const std::string& sql, const db::Params& params) {
    std::lock_guard guard(FLock);
    Admin().Execute(sql, params);
}

// Reads pg_authid because the pg_roles view masks the password. The result is the stored secret,
// not the password in clear, and a role without one is an error.
std::string PgServer::PasswordSecret(const std::string& user) {
    std::lock_guard guard(FLock);
    const auto rows = Admin().Select("select rolpassword from pg_authid where rolname = :u",
                                     {{"u", db::Value(user)}}, nullptr);
    if (rows.empty() || rows[0].Values.at(0).IsNull()) throw std::runtime_error("no password for " + user);
    return rows[0].Values[0].AsText();
}

// The second argument lets the server wait up to 5000 ms for each session to end, so they are
// normally gone when this returns.
void PgServer::DropSessions(const std::string& user) {
    AdminExecute("select pg_terminate_backend(pid, 5000) from pg_stat_activity where usename = :u",
                 {{"u", db::Value(user)}});
}

// Roles and databases share the counter: process 4321 may get quarnel_4321_1 and then bank_4321_2.
// FLock is released on return, so callers can go on to AdminExecute, which takes it again.
std::string PgServer::UniqueName(const std::string& prefix) {
    std::lock_guard guard(FLock);
    return prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(++FCounter);
}

PgServer::Account PgServer::NewAccount(const std::string& password) {
    Account a{UniqueName("quarnel"), password};
    // The createdb right lets the account make databases of its own, such as those named by
    // SharedServerParams.
    AdminExecute("create role " + QuoteName(a.User) + " login createdb password " + QuoteLiteral(password));
    return a;
}

std::string PgServer::NewDatabase(const Account& owner) {
    const std::string name = UniqueName("bank");
    // template0 is required here: PostgreSQL lets a new database differ in encoding or locale only
    // when it is copied from that template.
    AdminExecute("create database " + QuoteName(name) + " owner " + QuoteName(owner.User) +
                 " template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'");
    return Location(name);
}

// Gives one account per key, created on first use, and names a database without creating it:
// "bank" with account quarnel_4321_1 gives bank_quarnel_4321_1. The role keeps the password of the
// first call, so calls with the same key must pass the same one.
db::ConnectionParams SharedServerParams(const std::string& key, const std::string& db,
                                        const std::string& password) {
    static std::mutex lock;
    static std::map<std::string, PgServer::Account> accounts;
    PgServer& server = PgServer::Shared();
    PgServer::Account account;
    {
        // Held while the role is created, so two threads asking for a new key cannot each make an
        // account.
        std::lock_guard guard(lock);
        auto it = accounts.find(key);
        if (it == accounts.end()) it = accounts.emplace(key, server.NewAccount(password)).first;
        account = it->second;
    }
    // The test's databases carry its account's name, so two tests never share one.
    return server.Params(db + "_" + account.User, {account.User, password});
}

}  // namespace quarnel::test
