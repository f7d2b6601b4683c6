// A private PostgreSQL server for a test or benchmark run: its own cluster in a temporary folder,
// reached only through a Unix socket there (no TCP at all). Run as root, the server runs under the
// `postgres` account, since PostgreSQL refuses to run as root.
#pragma once

#include "support/Installation.h"
#include "support/TempDir.h"

#include "platform/db/Database.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quarnel::test {

class PgServer {
  public:
    struct Options {
        int MaxConnections = 100;
        // Off for tests: a stopped server still keeps every committed row (it writes them out on the way
        // down); only a crash of the machine would lose them.
        bool Durable = false;
        // TLS on 127.0.0.1 besides the socket: the server's certificate and key (copied into the server's
        // folder), and pg_hba lines read before the file's own (for example a method for one role).
        std::string TlsCert = {};
        std::string TlsKey = {};
        std::vector<std::string> HbaLines = {};
    };

    // initdb and start; a server that cannot be made or started is a std::runtime_error with its log.
    explicit PgServer(Options options);
    PgServer() : PgServer(Options{}) {}
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // One server for the whole test process, started on first use and stopped at exit.
    static PgServer& Shared();

    // A fast shutdown (sessions are ended) and a start on the same folder, for outage tests.
    void Stop();
    void Start();
    bool Running() const { return FRunning; }

    // postgresql://<socket folder>:<port>/dbname, the socket folder percent-encoded.
    std::string Location(const std::string& dbname) const;
    // With TLS: the TCP port, and postgresql://localhost:<port>/dbname by 127.0.0.1 (or by another port,
    // such as a relay's).
    int TcpPort() const { return FTcpPort; }
    std::string TcpLocation(const std::string& dbname, int port = 0) const;

    // A login role that may create databases, with its own password; names are unique per server.
    struct Account {
        std::string User;
        std::string Password;
    };
    Account NewAccount(const std::string& password);
    // A new, empty database owned by the account; gives its location.
    std::string NewDatabase(const Account& owner);
    // Connection parameters for a database of this server.
    db::ConnectionParams Params(const std::string& dbname, const Account& account) const;

    // Runs a statement as the server's superuser (on the maintenance database).
    void AdminExecute(const std::string& sql, const db::Params& params = {});
    // The account's password secret as the server stores it (SCRAM-SHA-256$...), for a pooler's auth file.
    std::string PasswordSecret(const std::string& user);
    // Where the server listens: its socket folder and port.
    const std::string& SocketFolder() const { return FDir; }
    int Port() const { return FPort; }
    // Ends every session of an account, as a server restart or a network fault would.
    void DropSessions(const std::string& user);

  private:
    void RunTool(const std::string& tool, const std::vector<std::string>& args,
                 const std::string& what) const;
    std::string UniqueName(const std::string& prefix);
    db::Connection& Admin();  // under FLock

    Options FOptions;
    std::string FBinDir;
    std::string FDir;
    std::string FDataDir;
    std::string FLog;
    int FPort = 5432;
    int FTcpPort = 0;
    bool FRunning = false;
    std::string FSuperPassword;
    std::mutex FLock;
    int FCounter = 0;
    std::unique_ptr<db::Connection> FAdmin;
};

// Parameters for database db of one test (key: a name unique to the test, such as its temporary folder) on
// the shared server. Each test gets its own account, made with the first password asked for, so that a
// different password asked for later is a wrong one.
db::ConnectionParams SharedServerParams(const std::string& key, const std::string& db,
                                        const std::string& password);

// What Installation makes, with the system bank in a new database on the shared server.
class ServerInstallation : public Installation {
  public:
    explicit ServerInstallation(admin::ExamConfig config = Installation::DefaultConfig())
        : Installation(std::move(config), Backend::Server) {}
};

}  // namespace quarnel::test
