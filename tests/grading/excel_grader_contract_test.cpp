// The spreadsheet grader's contract on an in-memory object model: which members it reads, the
// guard that keeps a line, the verdict, the progress steps, and what it leaves running.
#include "grading/ExcelGrader.h"

#include "common/Progress.h"
#include "platform/office/Automation.h"
#include "support/MemoryObject.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quarnel;
using namespace quarnel::office;

namespace {

// A progress view that shows nothing and writes the texts and positions it is given into two
// vectors. The vectors belong to the test, because the view is handed over as a unique_ptr and its
// own state cannot be read afterwards.
struct TRecordingView : TProgressView {
    std::vector<std::string>* Infos;
    std::vector<std::int32_t>* Positions;
    std::int32_t FMin = 0, FMax = 1000, FPos = 0;
    TRecordingView(std::vector<std::string>* i, std::vector<std::int32_t>* p) : Infos(i), Positions(p) {}
    void SetInfo(const std::string& info) override { Infos->push_back(info); }
    void SetMin(std::int32_t v) override { FMin = v; }
    void SetMax(std::int32_t v) override { FMax = v; }
    std::int32_t Min() const override { return FMin; }
    std::int32_t Max() const override { return FMax; }
    std::int32_t Position() const override { return FPos; }
    void SetPosition(std::int32_t v) override { Positions->push_back(FPos = v); }
    void Show() override {}
    void ProcessMessages() override {}
};

// Searches the calls and property writes that an object has recorded, in entries such as "Call
// Quit" or "Set Visible".
bool Logged(const MemoryRef& o, const std::string& entry) {
    return std::find(o->Log().begin(), o->Log().end(), entry) != o->Log().end();
}

// Excel with one workbook /k/Excelst.xls whose first sheet and active sheet differ.
class ExcelContractTest : public ::testing::Test {
  protected:
    // Builds the object graph the grader walks: application, workbooks, one workbook and two
    // sheets. The workbook is reachable as ActiveWorkbook, but the Workbooks collection starts
    // empty, so a run has to open the file unless the test first puts Book into it.
    void SetUp() override {
        App = TMemoryObject::Create("Application");
        Books = TMemoryObject::Create("Workbooks");
        Book = TMemoryObject::Create("Workbook");
        First = MakeSheet("First");
        Active = MakeSheet("Active");
        auto sheets = TMemoryObject::Create("Worksheets");
        sheets->Items({First, Active});
        Book->Prop("Path", "/k").Prop("Name", "Excelst.xls").Prop("Worksheets", Variant(ObjectRef(sheets)));
        Book->Prop("ActiveSheet", Variant(ObjectRef(Active)));
        App->Prop("Visible", true).Prop("Workbooks", Variant(ObjectRef(Books)));
        App->Prop("ActiveWorkbook", Variant(ObjectRef(Book)));
        App->OnCall("Quit", [](const Args&) { return Variant(); });
        // The path is recorded before the refusal, so a failed opening shows in Opened too. A path
        // containing "missing" fails; any other one puts Book into the collection and returns it.
        Books->OnCall("Open", [this](const Args& a) {
            Opened.push_back(a.at(0).AsText());
            if (a.at(0).AsText().find("missing") != std::string::npos) throw AutomationError("no such file");
            Books->Items({Book});
            return Variant(ObjectRef(Book));
        });
        Books->Items({});
        // The factory is process-wide. The previous one is kept in OldFactory and put back by
        // TearDown, or later tests would attach to this fixture.
        OldFactory = SetAttachFactory([this](const std::string& id, bool) -> ObjectRef {
            Attached.push_back(id);
            return App;
        });
    }
    void TearDown() override { SetAttachFactory(OldFactory); }

    // The answers are chosen so that a result tells where it came from. A range gives its own
    // address as Text and the sheet's name as its font name, the address "bad" is refused, and
    // Null stands for a property with mixed values.
    MemoryRef MakeSheet(const std::string& name) {
        auto sheet = TMemoryObject::Create(name);
        sheet->Prop("Name", name);
        sheet->OnGet("Range", [this, name](const Args& a) -> Variant {
            RangeArgs.push_back(a);
            if (a.at(0).AsText() == "bad") throw AutomationError("address refused");
            auto font = TMemoryObject::Create("Font");
            font->Prop("Bold", Variant::Null()).Prop("Name", name).Prop("Size", 10.5);
            auto borders = TMemoryObject::Create("Borders");
            // The collection as a whole answers 1 while a single edge answers -4142, so the value
            // read shows whether an edge was selected.
            borders->Prop("LineStyle", 1);
            borders->OnGet("Item", [this](const Args& i) {
                BorderItems.push_back(i.at(0).AsInteger());
                auto b = TMemoryObject::Create("Border");
                b->Prop("LineStyle", -4142).Prop("Weight", 2).Prop("Color", Variant::Null());
                return Variant(ObjectRef(b));
            });
            auto range = TMemoryObject::Create("Range");
            range->Prop("Text", a.at(0).AsText()).Prop("Font", Variant(ObjectRef(font)));
            range->Prop("Borders", Variant(ObjectRef(borders))).Prop("ColumnWidth", 8.38);
            return Variant(ObjectRef(range));
        });
        auto title = TMemoryObject::Create("ChartTitle");
        title->Prop("Caption", Variant::Null());
        auto chart = TMemoryObject::Create("Chart");
        chart->Prop("HasTitle", true).Prop("ChartTitle", Variant(ObjectRef(title))).Prop("ChartType", 51);
        auto chartObject = TMemoryObject::Create("ChartObject");
        chartObject->Prop("Chart", Variant(ObjectRef(chart)));
        auto charts = TMemoryObject::Create("ChartObjects");
        charts->Items({chartObject});
        sheet->Prop("ChartObjects", Variant(ObjectRef(charts))).Prop("StandardWidth", 8.38);
        return sheet;
    }

    // Takes the lines by value because ExcelGrade rewrites them in place. Handle 0 means grading
    // without a progress window, which leaves Excel running.
    TStrings Run(TStrings lines, const std::string& file = "/k/Excelst.xls", std::int32_t handle = 0) {
        TExcelGrader::ExcelGrade(lines, file, handle);
        return lines;
    }

    MemoryRef App, Books, Book, First, Active;
    std::vector<std::string> Opened, Attached;
    std::vector<Args> RangeArgs;
    std::vector<std::int64_t> BorderItems;
    TAttachFactory OldFactory;
};

// The sheet name decides which sheet was used: check 150 reads "Active", matches its key and gets
// the verdict -1. That check needs no range, so the single entry in RangeArgs comes from the line
// with B3.
TEST_F(ExcelContractTest, OpensTheFileWhenNoWorkbookMatchesAndGradesTheActiveSheet) {
    const TStrings out = Run({"150~~Active~t~5~~0~", "10~B3~B3~t~5~~0~"});
    EXPECT_EQ(Attached, TStrings{"excel.application"});
    EXPECT_EQ(Opened, TStrings{"/k/Excelst.xls"});
    EXPECT_EQ(out, (TStrings{"150~~Active~t~5~Active~-1~", "10~B3~B3~t~5~B3~-1~"}));
    // Range(a, a): the address as both corners.
    ASSERT_EQ(RangeArgs.size(), 1u);
    EXPECT_EQ(RangeArgs[0].size(), 2u);
    EXPECT_EQ(RangeArgs[0][1].AsText(), "B3");
}

TEST_F(ExcelContractTest, WorkbookOpenUnderTheExactPathIsGradedOnItsFirstSheet) {
    // Path "/k" and Name "Excelst.xls" join to the requested file, so this workbook counts as
    // already open and Open is not called.
    Books->Items({Book});
    EXPECT_EQ(Run({"150~~First~t~5~~0~"}), TStrings{"150~~First~t~5~First~-1~"});
    EXPECT_TRUE(Opened.empty());
    // Another letter case is another file.
    Run({"150~~x~t~5~~0~"}, "/k/excelst.xls");
    EXPECT_EQ(Opened, TStrings{"/k/excelst.xls"});
}

TEST_F(ExcelContractTest, OnTheSpotLeavesExcelVisibleAndRunning) {
    Run({"150~~x~t~5~~0~"});
    EXPECT_FALSE(Logged(App, "Call Quit"));
    EXPECT_TRUE(App->Value("Visible").AsBool());
    // hidden from the first access on, shown again at the end
    const auto& log = App->Log();
    // One write hides the application and one shows it again.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Set Visible"), 2);
}

TEST_F(ExcelContractTest, WithAProgressWindowReportsPointsAndQuits) {
    std::vector<std::string> infos;
    std::vector<std::int32_t> positions;
    auto oldViews =
        TProcessManager::SetViewFactory([&] { return std::make_unique<TRecordingView>(&infos, &positions); });
    const std::int32_t handle = TProcessManager::BeginProcess("", 0, 1000, 0);
    // Drops what BeginProcess itself reported, so that the lists hold the grader's steps alone.
    infos.clear();
    positions.clear();
    Run({"10~B3~B3~t~5~~0~", "10~bad~x~t~7~old~1~", "999~~a~t~3~a~0~"}, "/k/Excelst.xls", handle);
    TProcessManager::EndProcess(handle);
    TProcessManager::SetViewFactory(oldViews);
    EXPECT_EQ(infos,
              (std::vector<std::string>{"准备对　Excel操作题　评分！", "正在对　Excel操作题　评分！",
                                        "正在对　Excel操作题　评分！", "正在对　Excel操作题　评分！"}));
    // The position is the running sum of the lines' points: 0, then 5, 5 + 7 = 12 and 12 + 3 = 15.
    // The refused address and the check number outside the groups move it as well. The texts are
    // one for the preparation and one for each of the three lines.
    EXPECT_EQ(positions, (std::vector<std::int32_t>{0, 5, 12, 15}));
    EXPECT_TRUE(Logged(App, "Call Quit"));
}

TEST_F(ExcelContractTest, ErrorsInOpeningOrParsingReachTheCallerAfterTheCleanUp) {
    TStrings lines{"10~B3~x~t~5~old~1~"};
    // No process was begun for handle 1; being non-zero is enough to make the grader quit Excel.
    // The opening fails before a line is graded, so the line stays as it was.
    EXPECT_THROW(TExcelGrader::ExcelGrade(lines, "/k/missing.xls", 1), AutomationError);
    EXPECT_EQ(lines[0], "10~B3~x~t~5~old~1~");
    EXPECT_TRUE(Logged(App, "Call Quit"));
}

TEST_F(ExcelContractTest, FailedChecksKeepTheLineAndNullReadsAsEmpty) {
    // Three outcomes are told apart: a failed check keeps the old value and the verdict 1, a Null
    // property becomes empty text, and a chart number past the end also gives empty text. An empty
    // key matches empty text, hence -1 in those lines.
    const TStrings out =
        Run({"11~bad~x~t~5~old~1~", "50~1~x~t~5~old~1~", "15~A1:B2~~t~5~old~0~", "12~A1~10.5~t~5~~0~",
             "107~A1~8.38~t~5~~0~", "51~1~51~t~5~~0~", "51~2~~t~5~x~0~"});
    EXPECT_EQ(out, (TStrings{"11~bad~x~t~5~old~1~",  // refused address
                             "50~1~x~t~5~old~1~",    // a Null caption fails the strict conversion
                             "15~A1:B2~~t~5~~-1~",   // mixed bold gives the empty text
                             "12~A1~10.5~t~5~10.5~-1~", "107~A1~8.38~t~5~8.38~-1~", "51~1~51~t~5~51~-1~",
                             "51~2~~t~5~~-1~"}));  // chart 2 of one chart
}

TEST_F(ExcelContractTest, EdgeNumbersSelectBorderIndexes) {
    Books->Items({Book});
    const TStrings out =
        Run({"20~A1-1~~t~1~~0~", "20~A1-2~~t~1~~0~", "20~A1-3~~t~1~~0~", "20~A1-4~~t~1~~0~",
             "20~A1-5~~t~1~~0~", "20~A1-6~~t~1~~0~", "20~A1-7~~t~1~~0~", "20~A1-0~~t~1~~0~", "20~A1~~t~1~~0~",
             "20~A1 -2~~t~1~~0~", "21~A1-2~~t~1~~0~", "20~A1-x~~t~1~old~1~"});
    // The numbers 1 to 6 map to the border indexes 8, 9, 7, 10, 12 and 11. The numbers 7 and 0 and
    // a missing number ask for no single item, so they leave no entry; the last two 9s come from
    // "A1 -2" and from check 21.
    EXPECT_EQ(BorderItems, (std::vector<std::int64_t>{8, 9, 7, 10, 12, 11, 9, 9}));
    EXPECT_EQ(ParseGradeInfo(out[6], '~').ExamineValue, "1");  // whole collection
    EXPECT_EQ(ParseGradeInfo(out[0], '~').ExamineValue, "-4142");
    EXPECT_EQ(out[11], "20~A1-x~~t~1~old~1~");
}

// The second argument selects the mode. -1 writes the value read into StandardValue, 2 writes it
// into ExamineValue without a verdict, and 1 also sets IsRight: -1 for equal, 0 for different.
TEST_F(ExcelContractTest, ModesAndTheVerdict) {
    Books->Items({Book});
    TExcelGrader grade;
    grade.SetFileName("/k/Excelst.xls");
    TGradeInfo key = ParseGradeInfo("150~~~t~5~~7~", '~');
    EXPECT_EQ(grade.FillKeyGradeInfo(key, -1), -1);
    EXPECT_EQ(key.StandardValue, "First");
    EXPECT_EQ(key.IsRight, 7);  // key mode sets no verdict
    TGradeInfo other = ParseGradeInfo("150~~First~t~5~~7~", '~');
    grade.FillKeyGradeInfo(other, 2);
    EXPECT_EQ(other.ExamineValue, "First");
    EXPECT_EQ(other.IsRight, 7);
    // Check 18 belongs to no group, so nothing is read and the line's own "a" is compared with its
    // key "a".
    TGradeInfo outside = ParseGradeInfo("18~A1~a~t~5~a~0~", '~');
    grade.FillKeyGradeInfo(outside, 1);
    EXPECT_EQ(outside.IsRight, -1);
    TGradeInfo wrong = ParseGradeInfo("150~~first~t~5~~-1~", '~');
    grade.FillKeyGradeInfo(wrong, 1);
    EXPECT_EQ(wrong.IsRight, 0);  // letter case counts
}

// A dash separates items except inside quotes, and white space around an item is dropped. A
// trailing dash still yields an empty second item, while empty text yields no items.
TEST(ExcelSplitObjStr, ItemsAtDashes) {
    const std::pair<const char*, TStrings> cases[] = {
        {"A2:E8-2", {"A2:E8", "2"}},  {"A2:E8 -2", {"A2:E8", "2"}}, {"  A2:E8", {"A2:E8"}},
        {"A2:E8-", {"A2:E8", ""}},    {"\"a-b\"-3", {"a-b", "3"}},  {"", {}},
        {"A1-2-3", {"A1", "2", "3"}}, {"\tB3\n-1", {"B3", "1"}},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TExcelGrader::SplitObjStr(in), out) << in;
}

}  // namespace
