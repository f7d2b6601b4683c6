/*
 * Runs a private pgbouncer process in front of a test server for as long as the object lives. The
 * constructor makes a folder, writes the user list and settings into it, forks the pooler and
 * returns only once its socket accepts connections. Through then rewrites a server location so
 * that it leads to that socket. The destructor stops the process before it deletes the folder. The
 * PgServer must be running first, since its port, socket folder and password secrets go into the
 * settings.
 */
#include "support/PgBouncer.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace quarnel::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "/usr/sbin/pgbouncer";
constexpr const char* kAccount = "postgres";  // the pooler, like the server, refuses to run as root

// Keeps the characters a URI allows unescaped and turns each other byte into % and two hex digits,
// so a folder path fits in the host part: "/tmp/a" becomes "%2Ftmp%2Fa".
std::string Encoded(const std::string& s) {
    std::string out;
    // The unsigned type matters: a negative char would give a negative index into the hex table
    // for bytes above 127.
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    return out;
}

// The auth file's quoting: a double quote is doubled.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

// Gives at most the last 4000 bytes; a file that cannot be opened gives an empty string, so it can
// be used before the pooler has written its log.
std::string Tail(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
}

// A completed connect shows that the pooler is listening, which the mere existence of the socket
// file would not.
bool Accepts(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Zeroed first, so the path stays terminated after a strncpy that stops one byte short of the
    // array.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

PgBouncer::PgBouncer(PgServer& server, const std::vector<PgServer::Account>& accounts, Options options) {
    if (::access(kProgram, X_OK) != 0)
        throw std::runtime_error(std::string(kProgram) + " not found: install the pgbouncer package");
    std::string base = fs::temp_directory_path().string();
    // A Unix socket path has room for about 100 bytes. A base of 60, plus 19 for the folder name
    // and 15 for "/.s.PGSQL." with a five-digit port, makes 94.
    if (base.size() > 60) base = "/tmp";
    std::string templ = base + "/quarnel-pgb-XXXXXX";
    if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a folder for the pooler");
    FDir = templ;
    FLog = FDir + "/pgbouncer.log";
    FPort = server.Port();  // its own socket folder, so the server's port number is free there
    // Stays null unless running as root; below, a null pw means that no file changes owner and the
    // child keeps its user.
    const passwd* pw = ::geteuid() == 0 ? ::getpwnam(kAccount) : nullptr;
    if (::geteuid() == 0 && !pw)
        throw std::runtime_error("running as root, but there is no postgres account");
    {
        std::ofstream users(FDir + "/users.txt", std::ios::trunc);
        for (const auto& a : accounts)
            users << Quoted(a.User) << " " << Quoted(server.PasswordSecret(a.User)) << "\n";
        std::ofstream ini(FDir + "/pgbouncer.ini", std::ios::trunc);
        // The "*" entry forwards any database name to the server. max_db_connections repeats the
        // pool size because default_pool_size counts per user and database: with 20, two accounts
        // on one database share 20 connections instead of getting 20 each.
        ini << "[databases]\n"
            << "* = host=" << server.SocketFolder() << " port=" << server.Port() << "\n"
            << "[pgbouncer]\n"
            << "listen_addr =\n"
            << "unix_socket_dir = " << FDir << "\n"
            << "listen_port = " << FPort << "\n"
            << "auth_type = scram-sha-256\n"
            << "auth_file = " << FDir << "/users.txt\n"
            << "pool_mode = " << options.PoolMode << "\n"
            << "max_client_conn = " << options.MaxClientConnections << "\n"
            << "default_pool_size = " << options.PoolSize << "\n"
            << "max_db_connections = " << options.PoolSize << "\n"
            << "logfile = " << FLog << "\n"
            << "log_connections = 0\nlog_disconnections = 0\n";
        if (!users || !ini) throw std::runtime_error("cannot write the pooler's settings");
    }
    ::chmod((FDir + "/users.txt").c_str(), 0600);
    if (pw)
        for (const auto& p : {FDir, FDir + "/users.txt", FDir + "/pgbouncer.ini"})
            if (::chown(p.c_str(), pw->pw_uid, pw->pw_gid) != 0)
                throw std::runtime_error("cannot hand " + p + " to the postgres account");

    const std::string ini = FDir + "/pgbouncer.ini";
    const std::string out = FDir + "/pgbouncer.out";
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outFd < 0) throw std::runtime_error("cannot start the pooler: " + std::string(std::strerror(errno)));
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;  // a client connection is a descriptor
    FPid = ::fork();
    if (FPid == 0) {
        ::dup2(outFd, 1);
        ::dup2(outFd, 2);
        ::setrlimit(RLIMIT_NOFILE, &files);
        // The order is fixed: groups and gid must change while the process is still root, because
        // after setuid it may no longer change them.
        if (pw && (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0))
            ::_exit(126);
        if (::chdir(FDir.c_str()) != 0) ::_exit(126);
        ::execl(kProgram, kProgram, "-q", ini.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(outFd);
    if (FPid < 0) throw std::runtime_error("cannot start the pooler: " + std::string(std::strerror(errno)));
    const std::string socketPath = FDir + "/.s.PGSQL." + std::to_string(FPort);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Accepts(socketPath)) {
        int status = 0;
        // Ends the wait early when the child has already exited, otherwise after 20 seconds.
        if (::waitpid(FPid, &status, WNOHANG) == FPid || std::chrono::steady_clock::now() > deadline) {
            const std::string why = Tail(out) + Tail(FLog);
            // Gives 0 only if the child is still running, which is the timeout case. If the check
            // above already reaped it, this call fails and no signal goes to a process id that may
            // have been reused.
            if (::waitpid(FPid, &status, WNOHANG) == 0) {
                ::kill(FPid, SIGKILL);
                ::waitpid(FPid, &status, 0);
            }
            FPid = -1;
            // The destructor does not run when a constructor throws, so the folder is removed
            // here.
            std::error_code ec;
            fs::remove_all(FDir, ec);
            throw std::runtime_error("the pooler did not start:\n" + why);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PgBouncer::~PgBouncer() {
    if (FPid > 0) {
        // SIGTERM: an immediate shutdown, the clients' connections closed.
        ::kill(FPid, SIGTERM);
        int status = 0;
        while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::error_code ec;
    fs::remove_all(FDir, ec);
}

std::string PgBouncer::Through(const std::string& serverLocation) const {
    const auto slash = serverLocation.find('/', std::string("postgresql://").size());
    if (slash == std::string::npos) throw std::runtime_error("not a server location: " + serverLocation);
    return "postgresql://" + Encoded(FDir) + ":" + std::to_string(FPort) + serverLocation.substr(slash);
}

}  // namespace quarnel::test
