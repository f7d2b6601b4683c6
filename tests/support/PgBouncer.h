// A private PgBouncer in front of a private PostgreSQL server (PgServer): its own folder, reached only
// through a Unix socket there, in transaction pooling, every database of the server behind it. Clients
// authenticate with SCRAM against the secrets copied from the server's catalog, and the pooler logs in to
// the server with the same keys, as a production pooler set up with SCRAM secrets does.
#pragma once

#include "support/PgServer.h"

#include <sys/types.h>

#include <string>

namespace quarnel::test {

class PgBouncer {
  public:
    struct Options {
        std::string PoolMode = "transaction";
        int MaxClientConnections = 200;
        int PoolSize = 20;  // server connections per database and user
    };

    // Starts the pooler for the given accounts of the server; a pooler that cannot start is a
    // std::runtime_error with its log.
    PgBouncer(PgServer& server, const std::vector<PgServer::Account>& accounts, Options options);
    PgBouncer(PgServer& server, const std::vector<PgServer::Account>& accounts)
        : PgBouncer(server, accounts, Options{}) {}
    ~PgBouncer();
    PgBouncer(const PgBouncer&) = delete;
    PgBouncer& operator=(const PgBouncer&) = delete;

    // The server's location of a database (PgServer::Location or NewDatabase), reached through the pooler.
    std::string Through(const std::string& serverLocation) const;

  private:
    std::string FDir;
    std::string FLog;
    int FPort = 0;
    pid_t FPid = -1;
};

}  // namespace quarnel::test
