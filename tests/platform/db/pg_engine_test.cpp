// What only the server backend shows: the hidden row key, the rewriting of statements for the server,
// lost connections and outages, and what its text type cannot hold.
#include "platform/db/Database.h"
#include "platform/db/Engine.h"
#include "support/PgServer.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace quarnel::db {
namespace {

using test::PgServer;

TableDef CandidateTable() {
    return {"考生信息",
            {{"zkh", ColumnType::Text, 11},
             {"xm", ColumnType::Text, 8},
             {"zsj", ColumnType::Integer, 0},
             {"Outlook_fs", ColumnType::Memo, 0},
             {"Guid", ColumnType::AutoInc, 0},
             {"照片", ColumnType::Bytes, 0}},
            {{"考生信息_zkh", "zkh", true}}};
}

class PgBank : public ::testing::Test {
  protected:
    // A bank of its own on the given server, with an account of its own.
    void MakeBank(PgServer& server) {
        FServer = &server;
        FAccount = server.NewAccount("k3y'\"pw");
        FParams = server.Params("", FAccount);
        FParams.DataSource = server.NewDatabase(FAccount);
        FConn.SetParams(FParams);
        FConn.Connect();
        FConn.CreateTable(CandidateTable());
    }
    void SetUp() override { MakeBank(PgServer::Shared()); }

    std::vector<Value> Column(const std::string& sql, const Params& p = {}) {
        std::vector<Value> out;
        for (auto& r : FConn.Select(sql, p, nullptr)) out.push_back(r.Values.at(0));
        return out;
    }

    PgServer* FServer = nullptr;
    PgServer::Account FAccount;
    ConnectionParams FParams;
    Connection FConn;
};

TEST_F(PgBank, TheHiddenRowKeyStaysOutOfTheSchemaAndOfResults) {
    std::vector<std::string> names;
    for (const auto& c : FConn.TableColumns("考生信息")) names.push_back(c.Name);
    // ASCII letters fold as in unquoted SQL; other characters stay as the schema gives them.
    EXPECT_EQ(names, (std::vector<std::string>{"zkh", "xm", "zsj", "outlook_fs", "guid", "照片"}));

    // A values list without column names fills the schema's columns in order.
    FConn.Execute("insert into 考生信息 values ('A1', '甲', 60, 'o', 7, null)");
    std::vector<std::string> cols;
    auto rows = FConn.Select("select * from 考生信息", {}, &cols);
    EXPECT_EQ(cols, names);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Values.size(), names.size());
    EXPECT_EQ(rows[0].Values[2], Value(60));

    // Statements that name it get it, as the table objects do.
    FConn.Select("select _rid, zkh from 考生信息", {}, &cols);
    EXPECT_EQ(cols, (std::vector<std::string>{"_rid", "zkh"}));
    EXPECT_THROW(FConn.CreateTable({"t", {{"_RID", ColumnType::Integer, 0}}, {}}), DbError);
}

TEST_F(PgBank, NamesIgnoreTheCaseOfAsciiLettersAsInTheOtherEngine) {
    Table t(FConn, "考生信息");
    t.Open();
    t.AppendRecord({"A0001", "甲", 1, "outlook"});
    EXPECT_EQ(t.FieldByName("Outlook_fs").AsString(), "outlook");
    EXPECT_EQ(
        FConn.Execute("update 考生信息 set OUTLOOK_FS = :v where ZKH = :k", {{"v", "新"}, {"k", "A0001"}}),
        1);
    EXPECT_EQ(Column("select Outlook_fs from 考生信息"), std::vector<Value>{Value("新")});
    EXPECT_EQ(t.FieldByName("GUID").AsInteger(), 1);

    FConn.CreateTable({"SysConfig", {{"名称", ColumnType::Text, 100}}, {}});
    FConn.Execute("insert into SYSCONFIG (名称) values ('考试')");
    Table config(FConn, "sysconfig");
    config.Open();
    EXPECT_EQ(config.FieldByName("名称").AsString(), "考试");
}

TEST_F(PgBank, ParametersAreFoundOnlyOutsideLiteralsNamesAndComments) {
    FConn.Execute(
        "insert into 考生信息 (zkh, xm, zsj) values (:a, ':a', :n::int8 + 1); "
        "insert into 考生信息 (zkh, xm) values (:b, E'\\\\'':b')",
        {{"a", "A1"}, {"b", "B2"}, {"n", 41}});
    std::vector<std::string> cols;
    auto rows = FConn.Select(
        "select zkh, xm, zsj, \":a\" from (select zkh, xm, zsj, 'x' as \":a\" from 考生信息) s "
        "where zkh = :a or zkh = :b -- :c\n /* :d /* nested :e */ */ order by zkh",
        {{"a", "A1"}, {"b", "B2"}}, &cols);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(cols.back(), ":a");
    EXPECT_EQ(rows[0].Values[1], Value(":a"));
    EXPECT_EQ(rows[0].Values[2], Value(42));
    EXPECT_EQ(rows[1].Values[1], Value("\\':b"));
    EXPECT_EQ(Column("select $q$ :a ' $q$ || :a", {{"a", "x"}}), std::vector<Value>{Value(" :a ' x")});
    EXPECT_THROW(FConn.Select("select 1; select 2", {}, nullptr), DbError);
    EXPECT_THROW(FConn.Execute("select ':a"), DbError);  // unterminated: an error, not a guess
}

TEST_F(PgBank, LikeIgnoresCaseAndLocateUsesTheLowerIndex) {
    FConn.Execute("insert into 考生信息 (zkh) values ('A0001'), ('a0002'), ('B0003')");
    EXPECT_EQ(Column("select count(*) from 考生信息 where zkh like :p", {{"p", "a%"}}),
              std::vector<Value>{Value(2)});
    EXPECT_EQ(Column("select count(*) from 考生信息 where zkh not like :p", {{"p", "a%"}}),
              std::vector<Value>{Value(1)});

    // The plan of the very condition Locate sends: the index on lower(zkh) serves it.
    auto& engine = FConn.Engine();
    const std::string cond = engine.LowerExpr(engine.QuoteIdent("zkh")) + " = lower(:v)";
    FConn.Execute("set enable_seqscan = off");
    std::string plan;
    for (auto& r : FConn.Select("explain select * from 考生信息 where " + cond, {{"v", "A0001"}}, nullptr))
        plan += r.Values.at(0).AsText() + "\n";
    EXPECT_NE(plan.find("考生信息_zkh"), std::string::npos) << plan;
}

TEST_F(PgBank, ValuesKeepTheirKinds) {
    Table t(FConn, "考生信息");
    t.Open();
    t.AppendRecord({"A1", "甲", std::int64_t{1} << 40, "", Value::Null(), Blob{}});
    t.AppendRecord({"A2", "乙", -5, Value::Null(), Value::Null(), Blob{0, 255, '\\', 'x'}});
    ASSERT_TRUE(t.Locate("zkh", "a1"));
    EXPECT_EQ(t.FieldByName("zsj").AsValue(), Value(std::int64_t{1} << 40));
    EXPECT_EQ(t.FieldByName("outlook_fs").AsValue(), Value(""));  // the empty text is no Null
    EXPECT_EQ(t.FieldByName("照片").AsValue(), Value(Blob{}));
    ASSERT_TRUE(t.Locate("zkh", "A2"));
    EXPECT_TRUE(t.FieldByName("outlook_fs").IsNull());
    EXPECT_EQ(t.FieldByName("照片").AsBlob(), (Blob{0, 255, '\\', 'x'}));
    EXPECT_EQ(Column("select sum(zsj) from 考生信息").at(0), Value((std::int64_t{1} << 40) - 5));
    EXPECT_EQ(Column("select 1.5::float8").at(0), Value(1.5));
}

TEST_F(PgBank, ATextWithANulIsRefusedAndTheStoredValueStays) {
    FConn.Execute("insert into 考生信息 (zkh, outlook_fs) values ('A1', 'kept')");
    try {
        FConn.Execute("update 考生信息 set outlook_fs = :v", {{"v", std::string("a\0b", 3)}});
        ADD_FAILURE() << "a NUL was stored";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("NUL"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Column("select outlook_fs from 考生信息"), std::vector<Value>{Value("kept")});
}

TEST_F(PgBank, ACommitAfterAFailedStatementIsAnErrorAndKeepsNothing) {
    FConn.BeginTransaction();
    FConn.Execute("insert into 考生信息 (zkh) values ('A1')");
    EXPECT_THROW(FConn.Execute("insert into 考生信息 (zkh) values ('far too long')"), DbError);
    EXPECT_THROW(FConn.Commit(), DbError);
    EXPECT_EQ(Column("select count(*) from 考生信息"), std::vector<Value>{Value(0)});
}

TEST_F(PgBank, ALostConnectionFailsOneStatementAndTheNextConnectsAgain) {
    Table t(FConn, "考生信息");
    t.Open();
    t.AppendRecord({"A1", "甲", 5400});
    FServer->DropSessions(FAccount.User);
    try {
        FConn.Execute("update 考生信息 set zsj = 5340");
        ADD_FAILURE() << "a statement on a dropped connection succeeded";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("lost"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(FConn.Connected());
    EXPECT_EQ(FConn.Execute("update 考生信息 set zsj = 5280"), 1);
    // The open table goes on too: its next read runs on the new connection.
    t.Refresh();
    EXPECT_EQ(t.FieldByName("zsj").AsInteger(), 5280);

    // Inside a transaction the loss takes the transaction with it: nothing of it is kept, and the
    // connection refuses to go on as if it were still open until it is rolled back.
    FConn.BeginTransaction();
    FConn.Execute("update 考生信息 set zsj = 1");
    FServer->DropSessions(FAccount.User);
    EXPECT_THROW(FConn.Execute("update 考生信息 set zsj = 2"), DbError);
    EXPECT_THROW(FConn.Execute("update 考生信息 set zsj = 3"), DbError);
    EXPECT_THROW(FConn.Commit(), DbError);
    FConn.Rollback();
    EXPECT_EQ(Column("select zsj from 考生信息"), std::vector<Value>{Value(5280)});
}

TEST(PgOutage, StatementsFailWhileTheServerIsDownAndSucceedAfterItsReturn) {
    PgServer server;
    const auto account = server.NewAccount("pw");
    ConnectionParams p = server.Params("", account);
    p.DataSource = server.NewDatabase(account);
    Connection c;
    c.SetParams(p);
    c.Connect();
    c.Execute("create table t (a integer)");
    c.Execute("insert into t values (1)");

    server.Stop();
    for (int i = 0; i < 3; ++i) EXPECT_THROW(c.Execute("insert into t values (2)"), DbError);
    Connection fresh;
    fresh.SetParams(p);
    EXPECT_THROW(fresh.Connect(), DbError);

    server.Start();
    EXPECT_EQ(c.Execute("insert into t values (3)"), 1);
    auto rows = c.Select("select a from t order by a", {}, nullptr);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Values[0], Value(1));
    EXPECT_EQ(rows[1].Values[0], Value(3));
}

// Stands between the client and the server on a socket of its own; stalled, it keeps every connection
// open and passes nothing on, as a hung server or a dropped network does.
class TStallingProxy {
  public:
    TStallingProxy(std::string target, const std::string& socket) : FTarget(std::move(target)) {
        FListen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socket.c_str());
        if (::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FListen, 16) != 0)
            throw std::runtime_error("the proxy cannot listen on " + socket);
        FThread = std::thread([this] { Run(); });
    }
    ~TStallingProxy() {
        FStop = true;
        FThread.join();
        for (const auto& [a, b] : FPairs) {
            ::close(a);
            ::close(b);
        }
        ::close(FListen);
    }
    std::atomic<bool> Forwarding{true};

  private:
    void Run() {
        while (!FStop) {
            std::vector<pollfd> fds{{FListen, POLLIN, 0}};
            if (Forwarding)
                for (const auto& [a, b] : FPairs) {
                    fds.push_back({a, POLLIN, 0});
                    fds.push_back({b, POLLIN, 0});
                }
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) Accept();
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                auto& pair = FPairs[(i - 1) / 2];
                if (pair.first < 0) continue;
                const int from = fds[i].fd, to = from == pair.first ? pair.second : pair.first;
                char buf[8192];
                const ssize_t n = ::read(from, buf, sizeof buf);
                if (n <= 0 || ::send(to, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                    ::close(pair.first);
                    ::close(pair.second);
                    pair = {-1, -1};
                }
            }
            std::erase(FPairs, std::pair<int, int>{-1, -1});
        }
    }
    void Accept() {
        const int client = ::accept(FListen, nullptr, nullptr);
        if (client < 0) return;
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", FTarget.c_str());
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        FPairs.emplace_back(client, server);
    }

    std::string FTarget;
    int FListen = -1;
    std::atomic<bool> FStop{false};
    std::vector<std::pair<int, int>> FPairs;  // only the proxy's thread touches them while it runs
    std::thread FThread;
};

std::string PercentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

TEST_F(PgBank, ASilentServerFailsTheStatementInTimeAndTheNextOneConnectsAgain) {
    // postgresql://<socket folder>:<port>/<db>: the proxy takes the port's socket name in a folder of its
    // own.
    const std::string& location = FParams.DataSource;
    const std::size_t hostStart = std::string("postgresql://").size();
    const std::size_t slash = location.find('/', hostStart);
    const std::size_t colon = location.rfind(':', slash);
    const std::string port = location.substr(colon + 1, slash - colon - 1);
    const std::string serverSocket =
        PercentDecode(location.substr(hostStart, colon - hostStart)) + "/.s.PGSQL." + port;
    test::TempDir dir;
    TStallingProxy proxy(serverSocket, dir.Path() + "/.s.PGSQL." + port);
    ConnectionParams p = FParams;
    std::string encoded;
    for (char c : dir.Path()) encoded += c == '/' ? std::string("%2F") : std::string(1, c);
    p.DataSource = "postgresql://" + encoded + location.substr(colon);
    p.StatementTimeout = 1;
    p.ConnectTimeout = 2;
    Connection c;
    c.SetParams(p);
    c.Connect();
    EXPECT_EQ(c.Select("select 1", {}, nullptr).size(), 1u);

    proxy.Forwarding = false;
    try {
        c.Select("select 1", {}, nullptr);
        ADD_FAILURE() << "a silent server answered";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("did not answer"), std::string::npos) << e.what();
    }
    // Connecting through the silent proxy is bounded too.
    Connection fresh;
    fresh.SetParams(p);
    EXPECT_THROW(fresh.Connect(), DbError);

    proxy.Forwarding = true;
    EXPECT_EQ(c.Select("select 1", {}, nullptr).size(), 1u);
}

TEST(PgLocation, MalformedOrIncompleteLocationsAreClearErrorsWithoutThePassword) {
    for (const std::string location :
         {"postgresql://host:notaport/db", "postgresql://u:secret-pw@/", "nonsense"}) {
        ConnectionParams p{"postgresql", location, "u", "the-password"};
        try {
            Connection::CreateDatabase(p);
            ADD_FAILURE() << location;
        } catch (const DbError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.find("the-password"), std::string::npos) << msg;
            EXPECT_EQ(msg.find("secret-pw"), std::string::npos) << msg;
        }
    }
}

}  // namespace
}  // namespace quarnel::db
