// A candidate with a real candidate database, unpacked from the installation's template, and a paper
// that each test fills itself.
#pragma once

#include "common/CandidateKey.h"
#include "session/ExamData.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace quarnel::test {

struct TPaperRow {
    std::string st_no;
    std::string st_lr;
    std::string item1 = "甲";
    std::string item2 = "乙";
    std::string item3 = "丙";
    std::string item4 = "丁";
    std::string st_da = "1";
    db::Value ksda{};  // Null: unanswered
};

class SelectFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        FData = std::make_unique<TExamData>(FInst.Config());
        FData->sysconn.Connect();
        FData->TbMainFile.Open();
        ASSERT_TRUE(FData->TbMainFile.Locate("Guid", "1"));
        FData->kszkh = "T0000000001";
        FData->KsPath = FData->WorkFolderOf(FData->kszkh);
        std::filesystem::create_directories(FData->KsPath);
        FData->TbMainFile.FieldByName("Filestream").SaveToFile(FData->KsPath + "/考生题库.dat");
        KeyCandidateDatabase(FData->Config(), FData->KsPath);
        FData->SetKsConnection();
        FData->ksconn.Connect();
        FData->TbKsStk.Open();
    }
    void TearDown() override { FData.reset(); }
    TExamData& Data() { return *FData; }

    void Add(const TPaperRow& r) {
        FData->TbKsStk.AppendRecord({db::Value(r.st_no), db::Value(r.st_lr), db::Value(r.item1),
                                     db::Value(r.item2), db::Value(r.item3), db::Value(r.item4), db::Value(),
                                     db::Value(r.st_da), r.ksda, db::Value(), db::Value()});
    }
    // A paper of n single-choice and m multiple-choice questions, A001.. and X001.., all unanswered.
    void AddPaper(int n, int m) {
        for (int i = 1; i <= n; ++i) Add({Number('A', i), "单选题干" + std::to_string(i)});
        for (int i = 1; i <= m; ++i) Add({Number('X', i), "多选题干" + std::to_string(i)});
    }
    static std::string Number(char kind, int i) {
        std::string digits = std::to_string(i);
        return kind + std::string(3 - digits.size(), '0') + digits;
    }

    // What the database file holds, read through a connection of its own: what a crash would leave.
    db::Value Stored(const std::string& stNo) {
        db::Connection other;
        other.SetParams(FData->ksconn.Params());
        other.Connect();
        std::vector<std::string> cols;
        auto rows =
            other.Select("select ksda from 考生试题 where st_no = :n", {{"n", db::Value(stNo)}}, &cols);
        if (rows.size() != 1) throw std::runtime_error("no single row for " + stNo);
        return rows.front().Values.at(0);
    }
    // Runs a statement on a connection of its own, as another program would.
    void ExecuteElsewhere(const std::string& sql) {
        db::Connection other;
        other.SetParams(FData->ksconn.Params());
        other.Connect();
        other.Execute(sql);
    }

    Installation FInst;
    std::unique_ptr<TExamData> FData;
};

}  // namespace quarnel::test
