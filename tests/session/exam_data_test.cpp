/*
 * Tests TExamData, the data module, on a test installation with real databases. It has two
 * connections: sysconn to the system bank and ksconn to one candidate's own database, and its
 * tables and queries read through one or the other. A connection is opened before the tables on
 * it. For the candidate's database the order is longer: set KsPath, create the folder, put the
 * database there, call SetKsConnection, then connect.
 */
#include "common/CandidateKey.h"
#include "session/ExamData.h"
#include "session/ExamSchema.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quarnel {
namespace {

TEST(DataModule, StartsIdleAndFindsACandidateIgnoringCase) {
    test::Installation inst;
    inst.AddCandidate("0101A000001", "张三", 4200);
    TExamData m(inst.Config());
    EXPECT_FALSE(m.Timer1.isActive());
    EXPECT_EQ(m.Timer1.interval(), 1000);
    EXPECT_FALSE(m.sysconn.Connected());  // opened by the first table that needs it
    EXPECT_EQ(m.ksStatus, 0);

    m.sysconn.Connect();
    m.TbKsxxk.Open();
    // The candidate was added with a capital A. An assertion, because the fields below are read
    // from the record found here.
    ASSERT_TRUE(m.TbKsxxk.Locate("zkh", "0101a000001"));
    EXPECT_EQ(m.TbKsxxk.FieldByName("xm").AsString(), "张三");
    EXPECT_EQ(m.TbKsxxk.FieldByName("zsj").AsInteger(), 4200);
    // The status is stored encoded, unlike the name and the time, and must be decoded before it is
    // compared.
    EXPECT_EQ(m.Decode(m.TbKsxxk.FieldByName("status").AsString()), "0");
    EXPECT_EQ(m.WorkFolderOf("0101A000001"), inst.Config().WorkRoot + "/0101A000001");
}

TEST(DataModule, ReadsTheExamConfiguration) {
    test::Installation inst;
    TExamData m(inst.Config());
    m.sysconn.Connect();
    db::Query q(m.sysconn, "select * from sysconfig");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("名称").AsString(), "测试考试");
    EXPECT_EQ(m.Decode(q.FieldByName("类型").AsString()), "模拟考试");
    EXPECT_EQ(m.Decode(q.FieldByName("显示成绩").AsString()), "客户端");
    EXPECT_EQ(m.Decode(q.FieldByName("重考密码").AsString()), "retry-pw");
    db::Query top(m.sysconn, "select 试题策略 from sysconfig limit 1");
    top.Open();
    EXPECT_EQ(top.FieldByName("试题策略").AsString(), "1,单选,1,1,A%,2,\r\n");
}

TEST(DataModule, TheTemplateIsACandidateDatabaseWithEveryListedColumn) {
    test::Installation inst;
    TExamData m(inst.Config());
    m.sysconn.Connect();
    m.TbMainFile.Open();
    ASSERT_TRUE(m.TbMainFile.Locate("Guid", "1"));
    m.KsPath = inst.Config().WorkRoot + "/T0000000001";
    std::filesystem::create_directories(m.KsPath);
    // The bank keeps the empty candidate database as a file in a field. It is copied out and keyed
    // before ksconn opens it.
    m.TbMainFile.FieldByName("Filestream").SaveToFile(m.KsPath + "/考生题库.dat");
    KeyCandidateDatabase(m.Config(), m.KsPath);
    m.SetKsConnection();
    m.ksconn.Connect();
    m.TbKsStk.Open();
    EXPECT_TRUE(m.TbKsStk.Eof());
    m.TbKsxxk.Close();
    // The same table object serves both databases: it is closed, then moved from the bank to the
    // candidate's.
    m.TbKsxxk.SetConnection(m.ksconn);
    m.TbKsxxk.Open();
    // Three values fill the first three columns; the rest stay null, as the status shows below.
    m.TbKsxxk.AppendRecord({db::Value("T0000000001"), db::Value("李四"), db::Value(5400)});
    EXPECT_EQ(m.TbKsxxk.FieldByName("zkh").AsString(), "T0000000001");
    EXPECT_TRUE(m.TbKsxxk.FieldByName("status").IsNull());
    m.FilterQuery.SetParam("v_stno", db::Value("A%"));
    m.FilterQuery.Open();
    EXPECT_EQ(m.FilterQuery.RecordCount(), 0);
}

TEST(DataModule, AMissingColumnFailsTheOpenAndNamesIt) {
    test::Installation inst;
    TExamData m(inst.Config());
    m.KsPath = inst.Config().WorkRoot + "/T0000000002";
    std::filesystem::create_directories(m.KsPath);
    m.SetKsConnection();
    db::Connection::CreateDatabase(m.ksconn.Params());
    m.ksconn.Connect();
    db::TableDef broken = schema::CandidateInfo();
    broken.Columns.pop_back();  // no zf
    // Without indexes, none can refer to the dropped column, so creating the table succeeds and
    // the failure is left to Open.
    broken.Indexes.clear();
    m.ksconn.CreateTable(broken);
    m.TbKsxxk.SetConnection(m.ksconn);
    // Caught by hand because the message is checked too: it must name the column.
    try {
        m.TbKsxxk.Open();
        FAIL() << "opened without zf";
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("zf"), std::string::npos) << e.what();
    }
}

TEST(DataModule, AWrongCandidatePasswordFailsTheConnect) {
    test::Installation inst;
    Settings wrong = inst.Config();
    wrong.BankPassword = "not-the-password";
    TExamData m(wrong);
    // Only the connect is expected to throw; building the module with a wrong password must still
    // work.
    EXPECT_THROW(m.sysconn.Connect(), db::DbError);
}

}  // namespace
}  // namespace quarnel
