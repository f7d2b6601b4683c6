// Values, connection texts and the engine registry: no database needed.
#include "platform/db/Database.h"
#include "platform/db/Engine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarnel::db {
namespace {

TEST(Value, AsTextGivesDecimalAndShortestRealForms) {
    struct Case {
        Value V;
        std::string Text;
    };
    const Case cases[] = {
        {Value(), ""},
        {Value(0), "0"},
        {Value(std::int64_t{-9223372036854775807LL - 1}), "-9223372036854775808"},
        {Value(0.1), "0.1"},
        {Value(100.0), "100"},
        {Value(-2.5), "-2.5"},
        {Value(1.0 / 3.0), "0.3333333333333333"},
        {Value("考生"), "考生"},
        {Value(Blob{'a', 0, 'b'}), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.V.AsText(), c.Text);
    // Shortest form still reads back as the same number.
    EXPECT_EQ(Value(Value(0.1 + 0.2).AsText()).AsReal(), 0.1 + 0.2);
}

TEST(Value, AsIntegerIsStrictAboutText) {
    EXPECT_EQ(Value().AsInteger(), 0);
    EXPECT_EQ(Value("-42").AsInteger(), -42);
    EXPECT_EQ(Value("+7").AsInteger(), 7);
    EXPECT_EQ(Value(5400).AsInteger(), 5400);
    EXPECT_EQ(Value(2.0).AsInteger(), 2);
    for (const char* bad : {"", "12a", " 12", "12 ", "1.5", "0x10", "-", "99999999999999999999"})
        EXPECT_THROW(Value(bad).AsInteger(), DbError) << '"' << bad << '"';
    EXPECT_THROW(Value(Blob{1}).AsInteger(), DbError);
    EXPECT_THROW(Value(std::nan("")).AsInteger(), DbError);
}

TEST(ConnectionParams, ParsesKeysIgnoringCaseAndQuotedValues) {
    struct Case {
        std::string Text;
        ConnectionParams Want;
    };
    const Case cases[] = {
        {"Provider=sqlcipher;Data Source=/srv/bank.db;Password=secret",
         {"sqlcipher", "/srv/bank.db", "", "secret"}},
        {"provider = SQLite ; DATA SOURCE = /tmp/a b.db ; user id=quarnel;",
         {"SQLite", "/tmp/a b.db", "quarnel", ""}},
        {"User=u;Password=\"a;b\"\"c\"", {"", "", "u", "a;b\"c"}},
        {"Password=\" padded \";Provider=x", {"x", "", "", " padded "}},
        // Keys of other engines are not ours to read.
        {"Provider=sqlcipher;Persist Security Info=False;Mode=Share Deny None;Data Source=K/考生题库.dat",
         {"sqlcipher", "K/考生题库.dat", "", ""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto p = ConnectionParams::Parse(c.Text);
        EXPECT_EQ(p.Provider, c.Want.Provider) << c.Text;
        EXPECT_EQ(p.DataSource, c.Want.DataSource) << c.Text;
        EXPECT_EQ(p.User, c.Want.User) << c.Text;
        EXPECT_EQ(p.Password, c.Want.Password) << c.Text;
    }
}

TEST(ConnectionParams, ToTextReadsBackAndQuotesOnlyWhatNeedsIt) {
    ConnectionParams p{"sqlcipher", "/srv/题库 1.db", "quarnel", "p;w\"d "};
    auto back = ConnectionParams::Parse(p.ToText());
    EXPECT_EQ(back.Provider, p.Provider);
    EXPECT_EQ(back.DataSource, p.DataSource);
    EXPECT_EQ(back.User, p.User);
    EXPECT_EQ(back.Password, p.Password);
    EXPECT_EQ((ConnectionParams{"sqlcipher", "/a.db", "", ""}).ToText(),
              "Provider=sqlcipher;Data Source=/a.db;");
}

TEST(ConnectionParams, MalformedTextFailsWithoutShowingThePassword) {
    for (const char* text :
         {"Provider=x;Password=\"hunter2", "Provider=x;Password=\"hunter2\"x;", "Provider=x;junk"}) {
        try {
            ConnectionParams::Parse(text);
            ADD_FAILURE() << text;
        } catch (const DbError& e) {
            EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
        }
    }
}

TEST(EngineRegistry, ProviderNamesIgnoreCaseAndUnknownOnesAreNamed) {
    EXPECT_NE(detail::MakeEngine("SQLCipher"), nullptr);
    EXPECT_NE(detail::MakeEngine("sqlite"), nullptr);
    try {
        detail::MakeEngine("Microsoft.Jet.OLEDB.4.0");
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("Microsoft.Jet.OLEDB.4.0"), std::string::npos);
    }
    Connection c;
    c.SetConnectionText("Provider=nosuch;Data Source=x");
    EXPECT_THROW(c.Connect(), DbError);
    EXPECT_FALSE(c.Connected());
}

}  // namespace
}  // namespace quarnel::db
