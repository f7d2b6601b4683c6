// Table and query objects over a small bank built by each test.
#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quarnel::db {
namespace {

using test::Backend;
using test::TempDir;

// The same fourteen names in the same order as the columns of CandidateTable. Change both
// together: tests compare the field count with this list, and one passes fifteen values as one too
// many.
const std::vector<std::string> kCandidateFields = {"zkh",    "xm",    "zsj",        "status",  "xz1_fs",
                                                   "pd_fs",  "dz_fs", "win_fs",     "word_fs", "excel_fs",
                                                   "ppt_fs", "ie_fs", "Outlook_fs", "zf"};

// AppendRecord takes its values by position, so the column order here decides where the tests'
// value lists land: the third value goes to zsj, the seventh to dz_fs.
TableDef CandidateTable() {
    TableDef def{"考生信息", {}, {{"考生信息_zkh", "zkh", true}}};
    def.Columns = {{"zkh", ColumnType::Text, 11},
                   {"xm", ColumnType::Text, 8},
                   {"zsj", ColumnType::Integer, 0},
                   {"status", ColumnType::Text, 10}};
    for (const char* memo :
         {"xz1_fs", "pd_fs", "dz_fs", "win_fs", "word_fs", "excel_fs", "ppt_fs", "ie_fs", "Outlook_fs"})
        def.Columns.push_back({memo, ColumnType::Memo, 0});
    def.Columns.push_back({"zf", ColumnType::Text, 10});
    return def;
}

class DatasetTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        // The database is created before Connect, which refuses a missing one. Each test then
        // starts with three empty tables.
        auto p = GetParam().Params(FDir.Path(), "bank", "k3y");
        Connection::CreateDatabase(p);
        FConn.SetParams(p);
        FConn.Connect();
        FConn.CreateTable(CandidateTable());
        FConn.CreateTable({"附加文件",
                           {{"Guid", ColumnType::AutoInc, 0},
                            {"FileName", ColumnType::Text, 100},
                            {"Filestream", ColumnType::Bytes, 0}},
                           {}});
        FConn.CreateTable({"空表", {{"a", ColumnType::Integer, 0}}, {}});
    }

    // Candidates A0001..A000n in key order; names 甲1.. .
    void AddCandidates(int n) {
        Table t(FConn, "考生信息");
        t.Open();
        // Keep n at 9 or below: 10 would give A00010, which as text sorts between A0001 and A0002
        // and breaks the order the navigation tests count on.
        for (int i = 1; i <= n; ++i)
            t.AppendRecord({"A000" + std::to_string(i), "甲" + std::to_string(i), 5400, "0"});
    }

    TempDir FDir;
    // Declared after FDir and so destroyed before it: the connection is gone while the directory
    // object still exists.
    Connection FConn;
};

TEST_P(DatasetTest, TextWidthIsEnforcedByTheEngine) {
    Table t(FConn, "考生信息");
    t.Open();
    t.AppendRecord({"12345678901", "八个汉字的姓名八"});  // 11 and 8 characters fit
    try {
        t.AppendRecord({"123456789012", "x"});
        ADD_FAILURE() << "a 12-character zkh was stored";
    } catch (const DbError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("constraint"), std::string::npos) << msg;
        EXPECT_NE(msg.find("zkh"), std::string::npos) << msg;
    }
    // The refused append adds no row, and the current row is again the one stored before. Field
    // names ignore case, so XM finds xm.
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("XM").AsString(), "八个汉字的姓名八");

    // An edit that does not fit is refused too, and the stored row stays as it was.
    t.Edit();
    // Nine characters against a width of eight. The eight-character name above takes 24 bytes in
    // UTF-8 and fits, so the width counts characters and not bytes.
    t.FieldByName("xm").SetString("九个汉字的姓名九九");
    EXPECT_THROW(t.Post(), DbError);
    // Cancel drops the refused edit and Refresh reads the row from the database again, so the
    // check sees what is stored and not what the table had in memory.
    t.Cancel();
    t.Refresh();
    EXPECT_EQ(t.FieldByName("xm").AsString(), "八个汉字的姓名八");
}

TEST_P(DatasetTest, LocateIgnoresCaseAndKeepsThePositionWhenNotFound) {
    Table t(FConn, "考生信息");
    t.Open();
    t.AppendRecord({"a0001", "甲"});
    t.AppendRecord({"B0002", "乙"});
    t.AppendRecord({"b0002", "丙"});  // same number in other case: the first in key order wins
    t.First();
    ASSERT_TRUE(t.Locate("ZKH", "b0002"));
    EXPECT_EQ(t.FieldByName("xm").AsString(), "乙");
    ASSERT_TRUE(t.Locate("zkh", "A0001"));
    EXPECT_EQ(t.FieldByName("xm").AsString(), "甲");
    // The rows come in the order a0001, B0002, b0002, so Next goes from 甲 to 乙. The failed
    // searches that follow must leave the table there and not at the end.
    t.Next();
    EXPECT_FALSE(t.Locate("zkh", "C0003"));
    EXPECT_EQ(t.FieldByName("xm").AsString(), "乙");
    EXPECT_FALSE(t.Eof());
    // An unknown field is an error, while a value that is not found only returns false.
    EXPECT_THROW(t.Locate("nosuch", "x"), DbError);
    // A quote in the value is data, not SQL.
    EXPECT_FALSE(t.Locate("zkh", "' or '1'='1"));
    EXPECT_EQ(t.FieldByName("xm").AsString(), "乙");
}

TEST_P(DatasetTest, AppendRecordFillsNullsAndAutoIncAndMakesTheRowCurrent) {
    Table t(FConn, "考生信息");
    t.SetPersistentFields(kCandidateFields);
    t.Open();
    EXPECT_TRUE(t.Eof());
    // Three values for fourteen columns: the rest of the row is filled with Null, which the check
    // on zf confirms.
    t.AppendRecord({"A0001", Value::Null(), 5400});
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0001");
    EXPECT_TRUE(t.FieldByName("xm").IsNull());
    // Null reads as an empty text and, further down, as the number 0. Only IsNull tells it apart
    // from a stored empty text or zero.
    EXPECT_EQ(t.FieldByName("xm").AsString(), "");
    EXPECT_EQ(t.FieldByName("zsj").AsInteger(), 5400);
    EXPECT_TRUE(t.FieldByName("zf").IsNull());
    EXPECT_EQ(t.FieldByName("zf").AsInteger(), 0);
    t.AppendRecord({"A0002"});
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0002");
    EXPECT_EQ(t.RecordCount(), 2);
    // Fifteen values for fourteen columns are refused, not cut short.
    EXPECT_THROW(t.AppendRecord(std::vector<Value>(15, Value("x"))), DbError);

    Table files(FConn, "附加文件");
    files.Open();
    files.AppendRecord({Value::Null(), "考生题库.dat", Blob{1, 2, 3}});
    EXPECT_EQ(files.FieldByName("Guid").AsInteger(), 1);
    files.AppendRecord({99, "wordst.doc"});  // a value for the AutoInc column is ignored
    // The engine's numbering goes on from 1 to 2, neither taking the 99 nor jumping past it.
    EXPECT_EQ(files.FieldByName("Guid").AsInteger(), 2);
    EXPECT_TRUE(files.FieldByName("Filestream").IsNull());
    // The search value is text and the column a number, and the match still works.
    ASSERT_TRUE(files.Locate("Guid", "1"));
    EXPECT_EQ(files.FieldByName("Filestream").AsBlob(), (Blob{1, 2, 3}));
    // Edit comes first so that the throw below is about the AutoInc column and not about writing
    // outside edit mode.
    files.Edit();
    EXPECT_THROW(files.FieldByName("Guid").SetInteger(5), DbError);
}

TEST_P(DatasetTest, EditPostRefreshAndWritesOnlyInEditMode) {
    AddCandidates(2);
    Table t(FConn, "考生信息");
    t.Open();
    // Without Edit, both changing a field and posting are refused.
    EXPECT_THROW(t.FieldByName("zsj").SetInteger(1), DbError);
    EXPECT_THROW(t.Post(), DbError);
    ASSERT_TRUE(t.Locate("zkh", "a0002"));
    t.Edit();
    t.FieldByName("zsj").SetInteger(60);
    t.FieldByName("status").SetValue(Value::Null());
    EXPECT_EQ(t.FieldByName("zsj").AsInteger(), 60);  // the edited value is what the field shows
    t.Post();

    // Another writer changes the row; Refresh reads it again.
    Query q(FConn, "update 考生信息 set xm = :v where zkh = :k");
    q.SetParam("v", "新名");
    q.SetParam("k", "A0002");
    EXPECT_EQ(q.ExecSQL(), 1);
    // The table keeps the row as it read it, so the other writer's change stays unseen until
    // Refresh.
    EXPECT_EQ(t.FieldByName("xm").AsString(), "甲2");
    t.Refresh();
    EXPECT_EQ(t.FieldByName("xm").AsString(), "新名");
    // The 60 and the Null were posted earlier and the update touched only xm, so Refresh must
    // bring back the values of both writers together.
    EXPECT_EQ(t.FieldByName("zsj").AsInteger(), 60);
    EXPECT_TRUE(t.FieldByName("status").IsNull());
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0002");

    // Cancel drops the change; moving away from an edited row stores it.
    t.Edit();
    t.FieldByName("xm").SetString("作废");
    t.Cancel();
    EXPECT_EQ(t.FieldByName("xm").AsString(), "新名");
    t.First();
    t.Edit();
    t.FieldByName("xm").SetString("改1");
    // No Post here: leaving the row is what stores the edit. A second table then reads it from the
    // database, since the first could show its own copy.
    t.Next();
    Table other(FConn, "考生信息");
    other.Open();
    EXPECT_EQ(other.FieldByName("xm").AsString(), "改1");
}

TEST_P(DatasetTest, NavigationStopsAtTheLastRowAndSetsEof) {
    Table empty(FConn, "空表");
    empty.Open();
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.IsEmpty());
    // Moving in an empty table does nothing and does not throw, but reading a value does, because
    // there is no current row. This differs from a Null field, which reads as 0.
    empty.Next();
    empty.MoveBy(3);
    EXPECT_TRUE(empty.Eof());
    EXPECT_THROW(empty.FieldByName("a").AsInteger(), DbError);

    AddCandidates(5);
    Table t(FConn, "考生信息");
    t.Open();
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0001");
    t.MoveBy(2);
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0003");
    t.MoveBy(-1);
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0002");
    // From A0002 three steps land exactly on the last row, A0005. Eof stays false there, and only
    // a move that tries to go beyond the last row sets it.
    t.MoveBy(3);
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0005");
    EXPECT_FALSE(t.Eof());
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0005");
    t.First();
    // A move that is too long stops at the last row and sets Eof, and one that is too long
    // backwards stops at the first row.
    t.MoveBy(100);
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0005");
    t.MoveBy(-100);
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0001");
    int seen = 0;
    // This loop depends on the late Eof: if it were set on reaching the last row, only four of the
    // five rows would be counted.
    for (t.First(); !t.Eof(); t.Next()) ++seen;
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(t.RecordCount(), 5);

    // Queries follow the same rules in their own order: from A0005, three steps down give A0002,
    // and seven more stop at A0001 with Eof set.
    Query q(FConn, "select zkh from 考生信息 order by zkh desc");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_EQ(q.FieldByName("zkh").AsString(), "A0005");
    q.MoveBy(3);
    EXPECT_EQ(q.FieldByName("zkh").AsString(), "A0002");
    q.MoveBy(7);
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName("zkh").AsString(), "A0001");
    q.First();
    seen = 0;
    for (; !q.Eof(); q.Next()) ++seen;
    EXPECT_EQ(seen, 5);
}

TEST_P(DatasetTest, QueryBindsParametersByNameAndNeverPastesThem) {
    AddCandidates(3);
    // Pasted into the statement, the quote would end the text literal and the rest would run as a
    // delete. Bound as a parameter, it is stored and found again as plain text.
    const std::string hostile = "A0001'; delete from 考生信息; --\"";
    Query upd(FConn, "update 考生信息 set xz1_fs = :v_df where zkh = :v_zkh");
    upd.SetParam("v_df", hostile);
    upd.SetParam("v_zkh", "A0001");
    upd.SetParam("unused", 1);  // a parameter the text does not use is ignored
    EXPECT_EQ(upd.ExecSQL(), 1);

    Query q(FConn, "select * from 考生信息 where xz1_fs = :v_df");
    // A name may be given with or without its leading colon.
    q.SetParam(":v_df", hostile);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("ZKH").AsString(), "A0001");
    EXPECT_EQ(q.FieldNames().size(), kCandidateFields.size());
    q.Close();
    EXPECT_FALSE(q.Active());

    // A parameter used but never set is Null, which equals nothing.
    Query unset(FConn, "select count(*) as n from 考生信息 where zkh = :nobody or :nobody is null");
    unset.Open();
    // The comparison with Null matches no row, so all three are counted through the "is null"
    // half. The parameter appears twice in the text and is bound in both places.
    EXPECT_EQ(unset.FieldByName("n").AsInteger(), 3);

    Query like(FConn, "select * from 考生信息 where zkh like :v_stno");
    // The stored numbers begin with a capital A, so the pattern has to match without regard to
    // case on each backend.
    like.SetParam("v_stno", "a%");
    like.Open();
    EXPECT_EQ(like.RecordCount(), 3);

    Query del(FConn, "delete from 考生信息 where zsj = :t");
    del.SetParam("t", 5400);
    EXPECT_EQ(del.ExecSQL(), 3);
    // The same query can run again with its parameters kept. The first run removed all three rows,
    // so the second affects none.
    EXPECT_EQ(del.ExecSQL(), 0);

    Query blank(FConn);
    // A query without text can neither run nor open.
    EXPECT_THROW(blank.ExecSQL(), DbError);
    EXPECT_THROW(blank.Open(), DbError);
    blank.SetSql("select 1");
    blank.Open();
    EXPECT_THROW(blank.SetSql("select 2"), DbError);  // closed first, as every user does
}

TEST_P(DatasetTest, MissingPersistentFieldFailsOpenNamingIt) {
    FConn.CreateTable({"考生信息2", {{"zkh", ColumnType::Text, 11}, {"xm", ColumnType::Text, 8}}, {}});
    Table t(FConn, "考生信息2");
    t.SetPersistentFields(kCandidateFields);
    try {
        t.Open();
        ADD_FAILURE();
    } catch (const DbError& e) {
        // The table has zkh and xm, so zsj is the first name in the list that it lacks, and the
        // message must name it.
        EXPECT_NE(std::string(e.what()).find("zsj"), std::string::npos) << e.what();
    }
    // A failed Open must leave the dataset closed, not half open.
    EXPECT_FALSE(t.Active());

    Query q(FConn, "select zkh from 考生信息");
    q.SetPersistentFields({"zkh", "st_lr"});
    try {
        q.Open();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("st_lr"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(q.Active());

    Table none(FConn, "不存在的表");
    EXPECT_THROW(none.Open(), DbError);
}

TEST_P(DatasetTest, BlobSavedToFileReplacesIt) {
    // The zeros and the 255 reveal a writer that stops at a NUL or treats the bytes as text.
    Blob bytes{0, 1, 2, 255, 0, 'x'};
    Table t(FConn, "附加文件");
    t.Open();
    t.AppendRecord({Value::Null(), "考生题库.dat", bytes});
    auto path = std::filesystem::path(FDir.Path()) / "考生题库.dat";
    test::WriteFile(path, std::string(10000, 'o'));  // longer than the BLOB: nothing of it may stay
    t.FieldByName("Filestream").SaveToFile(path.string());
    auto written = test::ReadFile(path);
    EXPECT_EQ(Blob(written.begin(), written.end()), bytes);

    t.FieldByName("FileName").SaveToFile(path.string());  // a text's bytes
    EXPECT_EQ(test::ReadFile(path), "考生题库.dat");

    // Missing parent directories are not created, and the file error arrives as a DbError like the
    // others.
    EXPECT_THROW(t.FieldByName("Filestream")
                     .SaveToFile((std::filesystem::path(FDir.Path()) / "no" / "such" / "x").string()),
                 DbError);
}

TEST_P(DatasetTest, MemoStreamsRoundTripByteForByte) {
    static const char kHead[] = "{\\rtf1\\ansi 打字\r\n第二行\0尾";  // a NUL inside, CR LF kept
    // The length is given because a string built from the pointer alone would end at the NUL
    // inside. Subtracting 1 leaves off only the closing NUL. The 70000 further characters take the
    // memo past 64 KiB, where a 16-bit length would fail.
    std::string rtf = std::string(kHead, sizeof kHead - 1) + std::string(70000, 'z');
    // A server's text holds no NUL character; its refusal is tested with the server's own tests.
    if (GetParam().Name == "postgresql") rtf.erase(rtf.find('\0'), 1);
    AddCandidates(1);
    Table t(FConn, "考生信息");
    t.Open();
    t.Edit();
    std::istringstream in(rtf);
    t.FieldByName("dz_fs").LoadFromStream(in);
    t.Post();
    // A second table reads the memo from the database, so the comparison does not rest on what the
    // first one holds in memory.
    Table again(FConn, "考生信息");
    again.Open();
    std::ostringstream out;
    again.FieldByName("dz_fs").SaveToStream(out);
    EXPECT_EQ(out.str(), rtf);
    EXPECT_EQ(again.FieldByName("xm").AsWideString(), u"甲1");
    EXPECT_THROW(again.FieldByName("dz_fs").LoadFromStream(in), DbError);  // not in edit mode
}

TEST_P(DatasetTest, FieldAsIntegerRefusesTextAndWideNumbers) {
    Table t(FConn, "考生信息");
    t.Open();
    // By position, status gets 12ab, the next two memos get Null and dz_fs gets -17.
    t.AppendRecord({"A1", "x", 1, "12ab", Value::Null(), Value::Null(), "-17"});
    // The whole text must be a number: 12ab is refused and not read as 12, while -17 in a memo
    // converts.
    EXPECT_THROW(t.FieldByName("status").AsInteger(), DbError);
    EXPECT_EQ(t.FieldByName("dz_fs").AsInteger(), -17);
    t.Edit();
    // 2 to the power of 40 is 1099511627776, too wide for 32 bits. The column stores it and
    // AsValue returns it whole, but AsInteger throws instead of cutting it down.
    t.FieldByName("zsj").SetInteger(std::int64_t{1} << 40);
    t.Post();
    EXPECT_EQ(t.FieldByName("zsj").AsValue(), Value(std::int64_t{1} << 40));
    EXPECT_THROW(t.FieldByName("zsj").AsInteger(), DbError);
}

TEST_P(DatasetTest, NamesNeedingQuotesWork) {
    // The quotes, the space and the semicolon must stay part of the name wherever it enters a
    // statement: creating, opening, appending, searching and listing columns.
    const std::string name = "表 \"引号\"; drop";
    FConn.CreateTable(
        {name, {{"列 \"一\"", ColumnType::Text, 4}, {"二", ColumnType::Memo, 0}}, {{"", "列 \"一\"", true}}});
    Table t(FConn, name);
    t.Open();
    t.AppendRecord({"ABCD", "值"});
    ASSERT_TRUE(t.Locate("列 \"一\"", "abcd"));
    EXPECT_EQ(t.FieldByName("二").AsString(), "值");
    // The column types and the width are read back from the database, so the engine must be able
    // to tell Text, Memo and AutoInc apart in what it stored.
    auto cols = FConn.TableColumns(name);
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0].Type, ColumnType::Text);
    EXPECT_EQ(cols[0].Width, 4);
    EXPECT_EQ(cols[1].Type, ColumnType::Memo);
    EXPECT_EQ(FConn.TableColumns("附加文件").at(0).Type, ColumnType::AutoInc);
}

TEST_P(DatasetTest, DisconnectClosesTheDatasetsOfTheConnection) {
    AddCandidates(1);
    Table t(FConn, "考生信息");
    t.Open();
    Query q(FConn, "select * from 考生信息");
    q.Open();
    FConn.Disconnect();
    EXPECT_FALSE(t.Active());
    EXPECT_FALSE(q.Active());
    // On a closed dataset the field lookup itself throws, before any value is read.
    EXPECT_THROW(t.FieldByName("zkh"), DbError);
    // Opening again connects again, as the first dataset on a connection does.
    t.Open();
    EXPECT_TRUE(FConn.Connected());
    EXPECT_EQ(t.FieldByName("zkh").AsString(), "A0001");
}

INSTANTIATE_TEST_SUITE_P(Backends, DatasetTest, ::testing::ValuesIn(test::Backends()),
                         [](const auto& p) { return p.param.Name; });

}  // namespace
}  // namespace quarnel::db
