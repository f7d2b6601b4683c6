// A server bank on a network the candidate shares: TLS that a machine in the middle cannot talk down,
// trust taken from the installation and never from the account's home or environment, and a client
// stopped inside a transaction that cannot stall the other workstations.
#include "platform/db/Database.h"
#include "support/PgServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using db::Value;

void Run(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// A test authority and a certificate for localhost signed by it; a second authority that signed nothing
// of the server's.
struct TestCa {
    test::TempDir Dir;
    std::string Ca, Rogue, Cert, Key;
    TestCa() {
        const std::string d = Dir.Path();
        Ca = d + "/ca.crt", Rogue = d + "/rogue.crt", Cert = d + "/server.crt", Key = d + "/server.key";
        std::ofstream(d + "/san.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
        const std::string req = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 ";
        Run(req + "-keyout " + d + "/ca.key -out " + Ca + " -subj /CN=QuarnelTestCA");
        Run(req + "-keyout " + d + "/rogue.key -out " + Rogue + " -subj /CN=QuarnelTestCA");
        Run("openssl req -newkey rsa:2048 -nodes -keyout " + Key + " -out " + d +
            "/server.csr -subj /CN=localhost");
        Run("openssl x509 -req -in " + d + "/server.csr -CA " + Ca + " -CAkey " + d +
            "/ca.key -CAcreateserial -days 2 -out " + Cert + " -extfile " + d + "/san.ext");
    }
};

// A machine in the middle: listens on a port of its own, forwards to the server and keeps every byte
// that crosses it. Answering "N", it tells the client that the server has no TLS.
class Relay {
  public:
    Relay(int serverPort, bool refuseTls) : FServer(serverPort), FRefuseTls(refuseTls) {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FListen, 8) != 0 ||
            ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("the relay cannot listen");
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~Relay() {
        FStop = true;
        FThread.join();
        ::close(FListen);
    }
    int Port() const { return FPort; }
    std::string Seen() {
        std::lock_guard g(FLock);
        return FSeen;
    }

  private:
    bool Wait(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    void Keep(const char* b, ssize_t n) {
        std::lock_guard g(FLock);
        FSeen.append(b, static_cast<std::size_t>(n));
    }
    void Serve() {
        while (!FStop) {
            if (!Wait(FListen, 50)) continue;
            const int client = ::accept(FListen, nullptr, nullptr);
            if (client < 0) continue;
            Pass(client);
            ::close(client);
        }
    }
    void Pass(int client) {
        std::string start;
        char b[65536];
        // The TLS (and GSS) requests are answered "N" until the client sends its startup message.
        while (FRefuseTls) {
            if (!Wait(client, 5000)) return;
            const ssize_t n = ::recv(client, b, 8, MSG_PEEK);
            if (n < 8) {
                if (n <= 0) return;
                continue;
            }
            const bool request = b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 8 && b[4] == 0x04 &&
                                 static_cast<unsigned char>(b[5]) == 0xd2 && b[6] == 0x16 &&
                                 (b[7] == 0x2f || b[7] == 0x30);
            if (!request) break;
            Keep(b, ::recv(client, b, 8, 0));
            if (::send(client, "N", 1, MSG_NOSIGNAL) != 1) return;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(FServer));
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(server);
            return;
        }
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!FStop && ::poll(p, 2, 50) >= 0) {
            bool closed = false;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p[i].fd, b, sizeof b, 0);
                if (n <= 0) {
                    closed = true;
                    break;
                }
                Keep(b, n);
                ::send(p[1 - i].fd, b, static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
            if (closed) break;
        }
        ::close(server);
    }

    int FServer, FPort = 0, FListen = -1;
    bool FRefuseTls;
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::string FSeen;
    std::thread FThread;
};

class PgTls : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        FCa = new TestCa;
        test::PgServer::Options o;
        o.TlsCert = FCa->Cert;
        o.TlsKey = FCa->Key;
        // An account whose password the server asks for in the clear, as a relay that strips the
        // password exchange's channel binding would have it.
        o.HbaLines = {"hostssl all cleartext 127.0.0.1/32 password"};
        FServer = new test::PgServer(o);
        FAccount = FServer->NewAccount("p4ss-w0rd-bank");
        // The server's bounds as init sets them on a bank's role, for the 4 s timeout of the stall test.
        for (const auto& [name, ms] : db::RoleTimeouts(4))
            FServer->AdminExecute("alter role \"" + FAccount.User + "\" set " + name + " = " +
                                  std::to_string(ms));
        FServer->AdminExecute("create role cleartext login password 'p4ss-w0rd-clear'");
        FDb = FServer->NewDatabase(FAccount);
        db::Connection c;
        c.SetParams(Tcp());
        c.Connect();
        c.Execute("create table 考生信息 (zkh text primary key, xm text, zf text)");
        c.Execute("insert into 考生信息 values ('01010000001', '张小明', 'STANDARD-VALUE-7f3a')");
    }
    static void TearDownTestSuite() {
        delete FServer;
        delete FCa;
    }
    // The bank by TCP with the installation's authority, as the settings give it.
    static db::ConnectionParams Tcp(int port = 0) {
        db::ConnectionParams p = FServer->Params("", FAccount);
        p.DataSource = FServer->TcpLocation(FDb.substr(FDb.rfind('/') + 1), port);
        p.SslRootCert = FCa->Ca;
        return p;
    }
    static std::string ErrorOf(const db::ConnectionParams& p) {
        db::Connection c;
        c.SetParams(p);
        try {
            c.Connect();
            c.Select("select zf from 考生信息", {}, nullptr);
        } catch (const db::DbError& e) {
            return e.what();
        }
        return {};
    }

    static inline TestCa* FCa = nullptr;
    static inline test::PgServer* FServer = nullptr;
    static inline test::PgServer::Account FAccount;
    static inline std::string FDb;
};

TEST_F(PgTls, ARelayThatAnswersNoTlsIsRefusedAndNothingOfTheBankCrossesItInClear) {
    {
        // What such a relay gets from a client that lets itself be talked down (libpq's own default).
        Relay relay(FServer->TcpPort(), true);
        const std::string conninfo = "host=127.0.0.1 port=" + std::to_string(relay.Port()) +
                                     " dbname=" + FDb.substr(FDb.rfind('/') + 1) + " user=" + FAccount.User +
                                     " password=" + FAccount.Password + " sslmode=prefer";
        PGconn* c = PQconnectdb(conninfo.c_str());
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        PQclear(PQexec(c, "select zf from 考生信息"));
        PQfinish(c);
        EXPECT_NE(relay.Seen().find("STANDARD-VALUE-7f3a"), std::string::npos) << "the relay saw nothing";
    }
    for (const char* mode : {"", "verify-full", "verify-ca", "require"}) {
        SCOPED_TRACE(std::string("sslmode ") + mode);
        Relay relay(FServer->TcpPort(), true);
        db::ConnectionParams p = Tcp(relay.Port());
        p.SslMode = mode;
        EXPECT_NE(ErrorOf(p), "");
        const std::string seen = relay.Seen();
        EXPECT_EQ(seen.find("STANDARD-VALUE-7f3a"), std::string::npos);
        EXPECT_EQ(seen.find(FAccount.User), std::string::npos) << "the startup message crossed in clear";
        EXPECT_EQ(seen.find(FAccount.Password), std::string::npos);
    }
    // A relay that passes TLS through sees the bank's content only enciphered.
    Relay relay(FServer->TcpPort(), false);
    EXPECT_EQ(ErrorOf(Tcp(relay.Port())), "");
    EXPECT_FALSE(relay.Seen().empty());
    EXPECT_EQ(relay.Seen().find("STANDARD-VALUE-7f3a"), std::string::npos);
}

TEST_F(PgTls, TrustIsTheInstallationsAuthorityAndThePasswordExchangeIsBoundToTheTls) {
    EXPECT_EQ(ErrorOf(Tcp()), "");
    // Another authority (a relay's certificate would be signed by one) is refused.
    db::ConnectionParams rogue = Tcp();
    rogue.SslRootCert = FCa->Rogue;
    EXPECT_NE(ErrorOf(rogue).find("certificate"), std::string::npos) << ErrorOf(rogue);
    // A server that asks for the password without the exchange of SCRAM is refused before it gets it.
    db::ConnectionParams clear = Tcp();
    clear.User = "cleartext";
    clear.Password = "p4ss-w0rd-clear";
    EXPECT_NE(ErrorOf(clear).find("channel binding"), std::string::npos) << ErrorOf(clear);
}

// The candidate's account shapes the environment and its home; the client's connection takes neither.
TEST_F(PgTls, TheAccountsHomeAndPgVariablesChangeNothing) {
    test::TempDir home;
    fs::create_directories(home.Path() + "/.postgresql");
    // The right authority in the home: were it read, the connection below would go through.
    fs::copy_file(FCa->Ca, home.Path() + "/.postgresql/root.crt");
    const char* names[] = {"HOME", "PGSSLMODE", "PGSSLROOTCERT", "PGCHANNELBINDING", "PGSERVICEFILE"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* n : names)
        saved.emplace_back(n, std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
    ::setenv("HOME", home.Path().c_str(), 1);
    ::setenv("PGSSLMODE", "disable", 1);
    ::setenv("PGSSLROOTCERT", FCa->Rogue.c_str(), 1);
    ::setenv("PGCHANNELBINDING", "disable", 1);

    db::ConnectionParams fromHome = Tcp();
    fromHome.SslMode.clear();
    fromHome.SslRootCert.clear();  // the installation's: /etc/quarnel/bank-ca.crt, which this machine lacks
    const std::string error = ErrorOf(fromHome);
    EXPECT_NE(error.find("/etc/quarnel/bank-ca.crt"), std::string::npos) << error;
    EXPECT_EQ(ErrorOf(Tcp()), "");  // the rogue authority of PGSSLROOTCERT was not taken either
    // Through the relay that answers "N", PGSSLMODE=disable talks nothing down.
    Relay relay(FServer->TcpPort(), true);
    EXPECT_NE(ErrorOf(Tcp(relay.Port())), "");
    EXPECT_EQ(relay.Seen().find(FAccount.User), std::string::npos);

    for (const auto& [n, v] : saved)
        if (v)
            ::setenv(n.c_str(), v->c_str(), 1);
        else
            ::unsetenv(n.c_str());
}

// A workstation stopped (SIGSTOP) while it holds a row in a transaction: the server ends its session,
// and another workstation's write of the same row goes through within the bound.
TEST_F(PgTls, AClientStoppedInsideATransactionDoesNotStallTheOthers) {
    db::ConnectionParams p = Tcp();
    p.StatementTimeout = 4;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A client of its own: a new connection, a row taken, then it waits to be stopped. It ends with
        // _exit, so that nothing of the parent's is closed from here.
        try {
            db::Connection c;
            c.SetParams(p);
            c.Connect();
            c.BeginTransaction();
            c.Execute("update 考生信息 set xm = 'held' where zkh = '01010000001'");
            if (::write(ready[1], "r", 1) != 1) ::_exit(2);
            for (;;) ::pause();
        } catch (...) {
            ::_exit(3);
        }
    }
    ::close(ready[1]);
    char r = 0;
    const bool held = ::read(ready[0], &r, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGSTOP);
    std::string error;
    double seconds = 0;
    if (held) {
        db::Connection other;
        other.SetParams(p);
        other.Connect();
        const auto start = std::chrono::steady_clock::now();
        try {
            other.Execute("update 考生信息 set xm = '张小明' where zkh = '01010000001'");
        } catch (const db::DbError& e) {
            error = e.what();
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(held) << "the stopped client never held the row";
    EXPECT_EQ(error, "") << "the other workstation's write failed";
    EXPECT_LT(seconds, 4.0);
}

}  // namespace
}  // namespace quarnel
