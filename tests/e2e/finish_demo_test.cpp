// `quarnel-admin finish` on the demo installation grades the latest seal: a candidate whose client sealed
// the demo's model answers and was then killed gets the full marks of every operation section, on
// another work root and whatever its folder holds after the seal; a candidate whose folder another
// candidate on the same desktop account filled is graded on its own sealed work; `--all` finds exactly
// the candidates left unfinished.
#include "GuiTest.h"
#include "OfficeTestSupport.h"
#include "admin/AdminOps.h"
#include "common/FieldCipher.h"
#include "common/GradeLines.h"
#include "common/Lines.h"
#include "gui/LoginWindow.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/Sections.h"
#include "session/WorkSeal.h"
#include "support/Installation.h"
#include "support/TempDir.h"
#include "tools/admin/AdminRun.h"

#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <QTest>

#include <filesystem>

namespace quarnel {
namespace {

namespace fs = std::filesystem;
namespace ot = office::test;
using namespace com::sun::star;

// The number is typed into the login form and is also the key under which the bank is read back
// afterwards.
constexpr const char* kZkh = "01010000001";

class FinishDemo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ot::UseOffice(true); }
    static void TearDownTestSuite() { ot::EndOffice(); }

    std::string Column(db::Connection& bank, const Settings& s, const std::string& column,
                       const std::string& zkh = kZkh) {
        const auto rows = bank.Select("select " + column + " from 考生信息 where zkh = :z",
                                      {{"z", db::Value(zkh)}}, nullptr);
        return DecodeField(rows.at(0).Values.at(0).AsText(), s.FieldKey, text::Codepage(s.Codepage));
    }
    static void Convert(const std::string& source, const std::string& format, const fs::path& to) {
        const fs::path out = fs::path(dir.Path()) / "converted";
        const std::string cmd =
            "soffice --headless --norestore --nolockcheck '-env:UserInstallation=file://" + dir.Path() +
            "/convert-profile' --convert-to " + format + " --outdir '" + out.string() + "' '" + source +
            "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const fs::path made = out / (fs::path(source).stem().string() + "." + format);
        ASSERT_TRUE(fs::exists(made)) << made;
        fs::copy_file(made, to, fs::copy_options::overwrite_existing);
    }

    static inline test::TempDir dir;
};

TEST_F(FinishDemo, TheModelAnswersGetFullMarksAndAllFindsTheUnfinished) {
    const std::string inst = dir.Path() + "/demo";
    test::BuildDemo(QUARNEL_ADMIN_BIN, inst);
    const Settings s = Settings::Load(inst + "/quarnel.conf");
    const std::string config = test::ConfigArg(s.File);

    // The client builds the session (its seal: the untouched documents), then dies before the hand-in.
    auto start = [&](const char* zkh) {
        TExamData m(s);
        test::TBoxScript boxes;
        boxes.OnBox = [](const ui::TBoxRequest&) { return ui::mrYes; };
        TLoginWindow login{m};
        login.show();
        QTest::keyClicks(login.userId, zkh);
        QTest::keyClick(login.userId, Qt::Key_Return);
        QTest::mouseClick(login.BtSubmit, Qt::LeftButton);
        EXPECT_EQ(login.result(), ui::mrOk);
        // Its heartbeat stopped long enough ago for the tool to take it as ended, not sitting.
        m.sysconn.Execute("update 考试机 set contact = contact - 600 where zkh = :z",
                          {{"z", db::Value(zkh)}});
        return m.KsPath;
    };
    const std::string ksPath = start(kZkh);
    ASSERT_FALSE(ksPath.empty());

    // The model answers: the folder's four steps, the workbook's five, the demo's presentation.
    const fs::path base = fs::path(ksPath) / "练习";
    fs::create_directories(base / "成绩");
    fs::remove(base / "资料" / "旧文件.txt");
    shell::WriteFile(base / "笔记.txt", "计算机基础");
    fs::permissions(base / "说明.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    {
        const std::string xls = ksPath + "/Excelst.xls";
        uno::Reference<sheet::XSpreadsheetDocument> book(office::lo::Load(xls, office::DocKind::Spreadsheet),
                                                         uno::UNO_QUERY_THROW);
        for (int row = 3; row <= 5; ++row)
            ot::SetFormula(book, "D" + std::to_string(row),
                           "=B" + std::to_string(row) + "+C" + std::to_string(row));
        for (const char* p : {"CharWeight", "CharWeightAsian", "CharWeightComplex"})
            ot::SetProp(ot::Cells(book, "A1"), p, uno::Any(150.0f));
        uno::Reference<util::XMergeable>(ot::Cells(book, "A1:D1"), uno::UNO_QUERY_THROW)->merge(true);
        uno::Reference<frame::XStorable>(book, uno::UNO_QUERY_THROW)->store();
        ot::Close(book);
    }
    Convert(std::string(QUARNEL_SOURCE_DIR) + "/demo/powerpointst-answer.fodp", "ppt",
            fs::path(ksPath) / "powerpointst.ppt");
    Convert(std::string(QUARNEL_SOURCE_DIR) + "/demo/wordst-answer.fodt", "doc",
            fs::path(ksPath) / "wordst.doc");
    {
        // Sealed as the client seals on leaving the operation tasks, and the client is then killed.
        TExamData m(s);
        m.kszkh = kZkh;
        m.KsPath = ksPath;
        m.sysconn.Connect();
        EXPECT_EQ(SealWork(m, TSealEvent::Leave).size(), 5u);
    }
    // Work after the last seal, while no client runs: none of it counts.
    fs::remove_all(base);
    shell::WriteFile(fs::path(ksPath) / "wordst.doc", "not a document any more");

    // Candidate 2 starts on the same desktop account and is killed; a later candidate writes the model
    // answer into its folder.
    const std::string second = start("01010000002");
    ASSERT_FALSE(second.empty());
    fs::copy_file(fs::path(inst) / "models" / "wordst-answer.doc", fs::path(second) / "wordst.doc",
                  fs::copy_options::overwrite_existing);

    // From the administrator's machine: the same settings, another work root.
    Settings elsewhere = s;
    elsewhere.WorkRoot = dir.Path() + "/administrators-machine";
    elsewhere.Save(dir.Path() + "/elsewhere.conf");
    const std::string config2 = test::ConfigArg(dir.Path() + "/elsewhere.conf");
    const test::AdminRun all = test::Admin(config2 + " finish --all");
    EXPECT_NE(all.Err.find("正在对　Windows操作题　评分！"), std::string::npos) << all.Err;
    EXPECT_NE(all.Err.find("正在对　Excel操作题　评分！"), std::string::npos);
    {
        // The progress counts to what this paper takes: 4 single choices at 1 and 2 multiple choices at 2,
        // the folder's 4 lines at 1, the document's, workbook's and presentation's points (60, 50, 40).
        const std::size_t last = all.Err.rfind("\n[");
        ASSERT_NE(last, std::string::npos) << all.Err;
        const std::size_t slash = all.Err.find('/', last), close = all.Err.find(']', last);
        const int pos = std::stoi(all.Err.substr(last + 2, slash - last - 2));
        const int max = std::stoi(all.Err.substr(slash + 1, close - slash - 1));
        EXPECT_EQ(max, 162) << all.Err;
        EXPECT_EQ(pos, max) << all.Err;
        EXPECT_EQ(all.Err.find("[" + std::to_string(max) + "/" + std::to_string(max) + "] 正在对　Excel"),
                  std::string::npos)
            << "the count reached its end before the last section\n"
            << all.Err;
    }
    db::Connection bank;
    admin::ConnectBank(s, bank);
    // Every operation section's marks in full: 8, 5, 4 and the word processor's 6.
    const std::pair<int, std::int64_t> full[] = {{3, 80}, {5, 50}, {6, 40}, {4, 60}};
    for (const auto& [kind, tenths] : full) {
        SCOPED_TRACE(SectionColumn(kind));
        std::int64_t right = 0, worth = 0;
        for (const std::string& line : SplitLines(Column(bank, s, SectionColumn(kind)))) {
            const TScoreInfo info = ParseScoreInfo(line, SectionSeparator(kind));
            worth += info.Points;
            if (info.IsRight == kRight) right += info.Points;
        }
        EXPECT_EQ(worth, tenths);
        EXPECT_EQ(right, tenths);
    }
    EXPECT_EQ(all.Status, 0) << all.Err;
    // Objective and typing untouched: 0; the second candidate's own work is the untouched paper.
    EXPECT_EQ(all.Out, std::string(kZkh) + ": total 23\n01010000002: total 0\n");
    EXPECT_EQ(Column(bank, s, "zf"), "23");
    for (const std::string& line : SplitLines(Column(bank, s, "word_fs", "01010000002")))
        EXPECT_NE(ParseScoreInfo(line, SectionSeparator(4)).IsRight, kRight) << line;
    EXPECT_FALSE(fs::exists(elsewhere.WorkRoot));
    EXPECT_EQ(test::Admin(config + " finish --all").Out, "no candidate to finish\n");
    // An unknown candidate and one whose session never started are refused with a message.
    const test::AdminRun none = test::Admin(config + " finish 09990000009");
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Err.find("no candidate 09990000009"), std::string::npos) << none.Err;
    admin::AddCandidate(s, bank, "01010000003", "王五", 5400);
    const test::AdminRun unstarted = test::Admin(config + " finish 01010000003");
    EXPECT_EQ(unstarted.Status, 1);
    EXPECT_NE(unstarted.Err.find("01010000003 has no sealed work"), std::string::npos) << unstarted.Err;

    // The sealed work for a review: the model answers as sealed, with their hashes and the answers.
    const test::AdminRun exported =
        test::Admin(config2 + " export-work " + kZkh + " '" + dir.Path() + "/review'");
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_TRUE(fs::exists(dir.Path() + "/review/练习/成绩"));
    EXPECT_EQ(shell::ReadFile(dir.Path() + "/review/练习/笔记.txt"), "计算机基础");
    const auto list = shell::ReadFile(dir.Path() + "/review/封存清单.txt");
    ASSERT_TRUE(list);
    EXPECT_NE(list->find("wordst.doc  "), std::string::npos) << *list;
    EXPECT_NE(list->find("leave  sha256 "), std::string::npos) << *list;
    EXPECT_NE(list->find("考生答案"), std::string::npos) << *list;
    const test::AdminRun everyone = test::Admin(config2 + " export-work --all '" + dir.Path() + "/all'");
    ASSERT_EQ(everyone.Status, 0) << everyone.Err;
    EXPECT_TRUE(fs::exists(dir.Path() + "/all/01010000002/wordst.doc"));
    EXPECT_NE(test::Admin(config + " results").Out.find(" leave"), std::string::npos);
}

}  // namespace
}  // namespace quarnel
