// Connecting: missing databases, passwords, encryption, transactions.
#include "DbTestSupport.h"

#include <gtest/gtest.h>

namespace quarnel::db {
namespace {

using test::Backend;
using test::TempDir;

// The semicolon and the double quote must survive the trip through ToText and SetConnectionText,
// which one of the tests below makes with this password.
constexpr const char* kPassword = "pa;ss\"word";

class ConnectionTest : public ::testing::TestWithParam<Backend> {
  protected:
    // Only builds the parameters. A test that needs the database to exist calls
    // Connection::CreateDatabase with them first.
    ConnectionParams ParamsFor(const std::string& db, const std::string& password = kPassword) {
        return GetParam().Params(FDir.Path(), db, password);
    }
    // A fixture member outlives the connections, which are locals of the test bodies, so they are
    // gone before the directory object is destroyed.
    TempDir FDir;
};

TEST_P(ConnectionTest, MissingDatabaseFailsAndIsNotCreated) {
    Connection c;
    c.SetParams(ParamsFor("missing"));
    EXPECT_THROW(c.Connect(), DbError);
    EXPECT_FALSE(c.Connected());
    // A second attempt fails the same way: the first one left nothing behind.
    EXPECT_THROW(c.Connect(), DbError);
}

TEST_P(ConnectionTest, WrongPasswordFailsRightPasswordConnects) {
    Connection::CreateDatabase(ParamsFor("bank"));
    // One password is unrelated, one is empty, and one is the right password with a character
    // added, which a comparison by prefix would let through.
    for (const std::string wrong : {"Wr0ngPw", "", "pa;ss\"wordX"}) {
        Connection c;
        c.SetParams(ParamsFor("bank", wrong));
        try {
            c.Connect();
            ADD_FAILURE() << "connected with password \"" << wrong << '"';
        } catch (const DbError& e) {
            std::string msg = e.what();
            EXPECT_FALSE(msg.empty());
            // Error text may end up in logs or on screen, so neither the real password nor the
            // attempted one may appear in it.
            EXPECT_EQ(msg.find(kPassword), std::string::npos) << msg;
            // An empty string is found at position 0 of any text, so the check below would fail
            // for the empty password whatever the message said.
            if (!wrong.empty()) {
                EXPECT_EQ(msg.find(wrong), std::string::npos) << msg;
            }
        }
        EXPECT_FALSE(c.Connected());
    }
    Connection c;
    // Connects from the text form instead of SetParams, so the quoting of the password is tested
    // together with the login.
    c.SetConnectionText(ParamsFor("bank").ToText());
    c.Connect();
    EXPECT_TRUE(c.Connected());
    c.Execute("create table t (a integer)");
    // Execute returns the number of rows affected, here the two inserted.
    EXPECT_EQ(c.Execute("insert into t values (1), (2)"), 2);
    c.Disconnect();
    EXPECT_FALSE(c.Connected());
    // Execute does not reconnect on its own after Disconnect.
    EXPECT_THROW(c.Execute("select 1"), DbError);
}

TEST_P(ConnectionTest, CreatingAnExistingDatabaseFailsAndKeepsItsRows) {
    auto p = ParamsFor("bank");
    Connection::CreateDatabase(p);
    {
        // The inner block destroys this connection before the second CreateDatabase, so the 7 read
        // at the end comes from the stored database and not from an open session.
        Connection c;
        c.SetParams(p);
        c.Connect();
        c.Execute("create table t (a integer)");
        c.Execute("insert into t values (7)");
    }
    EXPECT_THROW(Connection::CreateDatabase(p), DbError);
    Connection c;
    c.SetParams(p);
    c.Connect();
    EXPECT_EQ(c.Select("select a from t", {}, nullptr).at(0).Values.at(0), Value(7));
}

TEST_P(ConnectionTest, SettingsCannotChangeWhileConnected) {
    auto p = ParamsFor("bank");
    Connection::CreateDatabase(p);
    Connection c;
    c.SetParams(p);
    c.Connect();
    EXPECT_THROW(c.SetConnectionText(ParamsFor("other").ToText()), DbError);
    // The throw alone is not enough: the settings in use must also be the old ones still.
    EXPECT_EQ(c.Params().DataSource, p.DataSource);
}

TEST_P(ConnectionTest, RollbackDiscardsAndCommitKeeps) {
    auto p = ParamsFor("bank");
    Connection::CreateDatabase(p);
    Connection c;
    c.SetParams(p);
    c.Connect();
    c.Execute("create table t (a integer)");
    // The table is created before the first transaction, so the rollback takes back only the row
    // 1. The second transaction commits 2, which must be the single row left.
    c.BeginTransaction();
    c.Execute("insert into t values (1)");
    c.Rollback();
    c.BeginTransaction();
    c.Execute("insert into t values (2)");
    c.Commit();
    auto rows = c.Select("select a from t", {}, nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Values[0], Value(2));
}

TEST_P(ConnectionTest, FailedStatementCarriesTheEngineMessageAndTheStatement) {
    auto p = ParamsFor("bank");
    Connection::CreateDatabase(p);
    Connection c;
    c.SetParams(p);
    c.Connect();
    try {
        c.Execute("insert into 不存在 values (1)");
        ADD_FAILURE();
    } catch (const DbError& e) {
        std::string msg = e.what();
        // The missing table's name must come through byte for byte although it is not ASCII. The
        // next check shows that the message also quotes the statement.
        EXPECT_NE(msg.find("不存在"), std::string::npos) << msg;
        EXPECT_NE(msg.find("insert into"), std::string::npos) << msg;
    }
}

// The backend's name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ConnectionTest, ::testing::ValuesIn(test::Backends()),
                         [](const auto& p) { return p.param.Name; });

// What only a file database shows.
TEST(SqlCipherFile, PasswordEncryptsTheFileAndNoPasswordLeavesItPlain) {
    TempDir dir;
    const std::string header = "SQLite format 3";
    auto secret = std::filesystem::path(dir.Path()) / "secret.db";
    auto plain = std::filesystem::path(dir.Path()) / "plain.db";
    Connection::CreateDatabase({"sqlcipher", secret.string(), "", kPassword});
    Connection::CreateDatabase({"sqlite", plain.string(), "", ""});
    for (const auto& path : {secret, plain}) {
        Connection c;
        // Both files are opened through the sqlcipher engine, the plain one with an empty
        // password, although it was created through sqlite.
        c.SetParams({"sqlcipher", path.string(), "", path == secret ? kPassword : ""});
        c.Connect();
        c.Execute("create table 考生信息 (zkh text)");
        c.Execute("insert into 考生信息 values ('ZKH-PLAINTEXT-MARK')");
    }
    auto secretBytes = test::ReadFile(secret);
    auto plainBytes = test::ReadFile(plain);
    // An empty or tiny file would pass both checks for absent text below, so the size is tested
    // first.
    ASSERT_GE(secretBytes.size(), 1024u);
    EXPECT_NE(secretBytes.substr(0, header.size()), header);
    EXPECT_EQ(secretBytes.find("ZKH-PLAINTEXT-MARK"), std::string::npos);
    EXPECT_EQ(plainBytes.substr(0, header.size()), header);
    EXPECT_NE(plainBytes.find("ZKH-PLAINTEXT-MARK"), std::string::npos);

    // A plain file is no encrypted bank, whatever password is given.
    Connection c;
    c.SetParams({"sqlcipher", plain.string(), "", kPassword});
    EXPECT_THROW(c.Connect(), DbError);
}

TEST(SqlCipherFile, MissingFileStaysMissing) {
    TempDir dir;
    auto path = std::filesystem::path(dir.Path()) / "nothing.db";
    Connection c;
    c.SetParams({"sqlcipher", path.string(), "", ""});
    EXPECT_THROW(c.Connect(), DbError);
    // SQLite by default creates a file that it is asked to open, so the throw alone would not show
    // that the disk was left untouched.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace quarnel::db
