// A temporary installation with a data module, for the exam windows' tests.
#pragma once

#include "GuiTest.h"
#include "common/CandidateKey.h"
#include "session/ExamData.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace quarnel::test {

class FormsTest : public ::testing::Test {
  protected:
    FormsTest() { FDm = std::make_unique<TExamData>(FInst.Config()); }
    ~FormsTest() override { FDm.reset(); }

    Installation& Inst() { return FInst; }
    TExamData& Data() { return *FDm; }
    // A new data module, as a later run of the client on the same workstation has.
    void Restart() { FDm = std::make_unique<TExamData>(FInst.Config()); }
    db::Connection& Bank() { return FInst.Bank(); }

    // A column of the candidate's bank record, deciphered when asked to.
    std::string BankColumn(const std::string& zkh, const std::string& column, bool decode = true) {
        const auto rows = Bank().Select("select " + column + " from 考生信息 where zkh = :z",
                                        {{"z", db::Value(zkh)}}, nullptr);
        const std::string raw = rows.at(0).Values.at(0).AsText();
        return decode ? Data().Decode(raw) : raw;
    }
    void SetBankColumn(const std::string& zkh, const std::string& column, const std::string& plain) {
        Bank().Execute("update 考生信息 set " + column + " = :v where zkh = :z",
                       {{"v", db::Value(Data().Encode(plain))}, {"z", db::Value(zkh)}});
    }
    void AddQuestion(const std::string& no, const std::string& da1 = "") {
        Bank().Execute(
            "insert into 试题 (st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_da, ksda, st_hj, "
            "st_da1, "
            "st_comment) values (:no, :lr, 'a', 'b', 'c', 'd', '1', '', '', :da1, '')",
            {{"no", db::Value(no)}, {"lr", db::Value("题目" + no)}, {"da1", db::Value(da1)}});
    }
    // A candidate database for Data().kszkh from the installation's template, connected (as a built session).
    void MakeCandidateDatabase() {
        Data().KsPath = Data().WorkFolderOf(Data().kszkh);
        std::filesystem::create_directories(Data().KsPath);
        Data().sysconn.Connect();
        Data().TbMainFile.Open();
        ASSERT_TRUE(Data().TbMainFile.Locate("Guid", "1"));
        Data()
            .TbMainFile.FieldByName("Filestream")
            .SaveToFile(Data().KsPath + "/" + Settings::CandidateDatabaseName());
        Data().TbMainFile.Close();
        KeyCandidateDatabase(Data().Config(), Data().KsPath);
        Data().SetKsConnection();
        Data().ksconn.Connect();
    }

  private:
    Installation FInst;
    std::unique_ptr<TExamData> FDm;
};

}  // namespace quarnel::test
