/*
 * Tests the functions that write a candidate's results into the bank, once against a bank file and
 * once against a server. Each test writes through a TExamData module, whose kszkh chooses the
 * record, and reads back through the same module's ScoreQuery. Column returns the text as stored
 * and Decoded deciphers it first, so a test can compare either form. Two candidates are present
 * throughout, the second one showing whether a write strayed beyond its own record. The last test
 * inspects the engine's query plans instead of the stored data.
 */
#include "common/Lines.h"
#include "platform/db/Engine.h"
#include "session/ExamData.h"
#include "session/RecordWrites.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

namespace quarnel {
namespace {

// Run with the system bank in a file and on a server.
class RecordWrites : public ::testing::TestWithParam<std::string> {
  protected:
    // The module is built from the installation's configuration, so the installation comes first.
    // The connection has to be open before the first write or Column call.
    void SetUp() override {
        // Only the exact text "postgresql" selects the server; another parameter value runs on a
        // bank file.
        inst = std::make_unique<test::Installation>(GetParam() == "postgresql" ? test::Backend::Server
                                                                               : test::Backend::File);
        inst->AddCandidate("0101A000001", "张三");
        inst->AddCandidate("0101A000002", "李四");
        module = std::make_unique<TExamData>(inst->Config());
        module->kszkh = "0101A000001";
        module->sysconn.Connect();
    }
    // Closes the module while the bank it is connected to still exists.
    void TearDown() override { module.reset(); }

    // The query is closed and opened again on each call, so a value written since the last call is
    // seen and the parameter takes effect.
    std::string Column(const std::string& zkh, const std::string& col) {
        db::Query& q = module->ScoreQuery;
        q.Close();
        q.SetParam("v_zkh", db::Value(zkh));
        q.Open();
        return q.FieldByName(col).AsString();
    }
    std::string Decoded(const std::string& zkh, const std::string& col) {
        return module->Decode(Column(zkh, col));
    }

    std::unique_ptr<test::Installation> inst;
    std::unique_ptr<TExamData> module;
};

TEST_P(RecordWrites, EachKindGoesToItsColumnOfTheCandidatesRecordOnly) {
    const std::string before = Column("0101A000002", "win_fs");
    // The second line has empty fields and carries no section name, which shows that the text is
    // stored whole and not interpreted.
    for (int kind = 0; kind <= 6; ++kind) {
        const std::string lines = JoinLines({SectionColumn(kind) + ",1,说明,10,值,-1,", "x,2,,0,,1,"});
        WriteSectionScore(*module, kind, lines);
        EXPECT_EQ(Decoded("0101A000001", SectionColumn(kind)), lines);
    }
    // Compared undeciphered, so even a rewrite of the other record with a differently enciphered
    // equal text would show.
    EXPECT_EQ(Column("0101A000002", "win_fs"), before);
    WriteSectionScore(*module, 3, "");
    EXPECT_EQ(Column("0101A000001", "win_fs"), "");  // the empty text enciphers to the empty text
}

TEST_P(RecordWrites, AnUnknownKindFailsAndChangesNothing) {
    WriteSectionScore(*module, 0, "kept");
    // 7 and -1 lie just outside the valid kinds 0 to 6. The text written before them has to
    // survive both failures.
    EXPECT_ANY_THROW(WriteSectionScore(*module, 7, "x"));
    EXPECT_ANY_THROW(WriteSectionScore(*module, -1, "x"));
    EXPECT_EQ(Decoded("0101A000001", "xz1_fs"), "kept");
}

TEST_P(RecordWrites, InitialScoresAndStatus) {
    InitSectionScores(*module);
    // Kind 2 starts with a complete result line; the other six start with the four letters NULL as
    // text, not with a database null.
    for (int kind = 0; kind <= 6; ++kind)
        EXPECT_EQ(Decoded("0101A000001", SectionColumn(kind)), kind == 2 ? "C0,1,type,0,,-1," : "NULL");
    for (int status : {1, -3, 9999, -999}) {
        WriteExamStatus(*module, status);
        EXPECT_EQ(Decoded("0101A000001", "status"), std::to_string(status));
    }
    EXPECT_EQ(Decoded("0101A000002", "status"), "0");
    WriteTotalScore(*module, 87);
    EXPECT_EQ(Decoded("0101A000001", "zf"), "87");
}

TEST_P(RecordWrites, AStatusTooWideForItsColumnIsRefused) {
    WriteExamStatus(*module, 12);
    EXPECT_THROW(WriteExamStatus(*module, 12345), db::DbError);  // 12 hex digits do not fit in 10 characters
    // The refused write leaves the earlier value, neither blanked nor cut short.
    EXPECT_EQ(Decoded("0101A000001", "status"), "12");
}

TEST_P(RecordWrites, ANumberThatMatchesNoRecordChangesNothing) {
    // The update finds no row, and that is not an error: the call returns normally and both
    // records keep status 0.
    module->kszkh = "9999X999999";
    WriteExamStatus(*module, 5);
    EXPECT_EQ(Decoded("0101A000001", "status"), "0");
    EXPECT_EQ(Decoded("0101A000002", "status"), "0");
}

TEST_P(RecordWrites, AGivenDataModuleWritesItsOwnCandidatesRecord) {
    // A second workstation's module beside the session's own: each writes only its candidate's record.
    TExamData other(inst->Config());
    other.kszkh = "0101A000002";
    InitSectionScores(other);
    WriteExamStatus(other, 3);
    WriteRemainingTime(other, 4740);
    WriteTotalScore(other, 61);
    EXPECT_EQ(Decoded("0101A000002", "dz_fs"), "C0,1,type,0,,-1,");
    EXPECT_EQ(Decoded("0101A000002", "status"), "3");
    EXPECT_EQ(Column("0101A000002", "zsj"), "4740");
    EXPECT_EQ(Decoded("0101A000002", "zf"), "61");
    EXPECT_EQ(Decoded("0101A000001", "status"), "0");
    // No total has been written for this candidate, so the check asks only that the other one's 61
    // did not arrive here.
    EXPECT_NE(Decoded("0101A000001", "zf"), "61");
}

// The engine's own plan: every lookup of a candidate by admission number goes through an index, so a
// write never scans the bank. The server is told to avoid a scan wherever an index would do, which
// it would otherwise prefer on a table this small.
TEST_P(RecordWrites, EveryLookupByAdmissionNumberUsesAnIndex) {
    db::Connection& c = module->sysconn;
    const bool server = GetParam() == "postgresql";
    // The setting belongs to the server session, so it must be made on the same connection that
    // runs the explain statements below.
    if (server) c.Execute("set enable_seqscan = off");
    std::vector<std::string> statements = CandidateRecordStatements(*module);
    // The login's Locate.
    auto& engine = c.Engine();
    statements.push_back("select * from 考生信息 where " + engine.LowerExpr(engine.QuoteIdent("zkh")) +
                         " = lower(:v) limit 1");
    // One list serves all the statements although each names only some of these parameters; the
    // login's lookup uses just :v.
    const db::Params params = {{"v_df", db::Value("x")},
                               {"v_zkh", db::Value("0101A000001")},
                               {"vTime", db::Value(5340)},
                               {"vZkh", db::Value("0101A000001")},
                               {"v", db::Value("0101a000001")}};
    // On the server the word Scan alone would also match "Index Scan", so the sequential scan is
    // named in full. In the file engine SCAN means walking the whole table or index, while a keyed
    // lookup is reported as SEARCH, so a full walk over an index is refused too.
    const std::regex scan(server ? "Seq Scan" : "\\bSCAN\\b");
    const std::regex indexed(server ? "Index (Only )?Scan|Bitmap Index Scan" : "USING (COVERING )?INDEX");
    for (const std::string& sql : statements) {
        // The plan comes as rows of several columns, and which column holds the wording differs
        // between engines, so all non-null values are joined into one text to search.
        std::string plan;
        for (const db::Row& r :
             c.Select((server ? "explain " : "explain query plan ") + sql, params, nullptr))
            for (const db::Value& v : r.Values)
                if (!v.IsNull()) plan += v.AsText() + " ";
        EXPECT_FALSE(std::regex_search(plan, scan)) << sql << "\n" << plan;
        EXPECT_TRUE(std::regex_search(plan, indexed)) << sql << "\n" << plan;
    }
}

INSTANTIATE_TEST_SUITE_P(Banks, RecordWrites, ::testing::Values("sqlcipher", "postgresql"),
                         [](const auto& p) { return p.param; });

}  // namespace
}  // namespace quarnel
