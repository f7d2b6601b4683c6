// The spreadsheet grader on real workbooks: built through UNO, saved as .xls, reopened and graded.
#include "grading/ExcelGrader.h"

#include "OfficeTestSupport.h"
#include "platform/office/Automation.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/chart/ChartLegendPosition.hpp>
#include <com/sun/star/chart/XAxisXSupplier.hpp>
#include <com/sun/star/chart/XAxisYSupplier.hpp>
#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/chart/XDiagram.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableChart.hpp>
#include <com/sun/star/table/XTableCharts.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace {

// Initialising this constant registers the office environment before the tests run. GoogleTest
// takes ownership of the object, so it must not be deleted here.
const ::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new TOfficeEnvironment);

// Property access for any UNO object. The query throws when the object has no property set, so a
// wrong object fails here and not at a later null call.
Reference<beans::XPropertySet> P(const Reference<uno::XInterface>& x) {
    return Reference<beans::XPropertySet>(x, UNO_QUERY_THROW);
}

// Adds a chart over A2:D8 to the first sheet. An empty string for a title switches that title off,
// which is how the workbook without titles is made.
void AddChart(const Reference<sheet::XSpreadsheetDocument>& doc, const std::string& title,
              const std::string& xTitle, const std::string& yTitle) {
    auto sheet = Sheet(doc);
    Reference<table::XTableCharts> charts =
        Reference<table::XTableChartsSupplier>(sheet, UNO_QUERY_THROW)->getCharts();
    auto data = Reference<sheet::XCellRangeAddressable>(sheet->getCellRangeByName("A2:D8"), UNO_QUERY_THROW)
                    ->getRangeAddress();
    // The two flags take the first row and the first column as labels: row 2 names the series and
    // column A gives the categories. That leaves B, C and D as three series, the "3" of check 56,
    // and the first one is the SERIES formula of check 57.
    charts->addNewByName(
        "Chart" +
            OUString::number(Reference<container::XIndexAccess>(charts, UNO_QUERY_THROW)->getCount() + 1),
        awt::Rectangle(1000, 6000, 12000, 8000), Sequence<table::CellRangeAddress>(&data, 1), true, true);
    Reference<container::XIndexAccess> all(charts, UNO_QUERY_THROW);
    // addNewByName returns nothing, so the new chart is fetched as the last one of the collection.
    Reference<table::XTableChart> chart(all->getByIndex(all->getCount() - 1), UNO_QUERY_THROW);
    Reference<chart::XChartDocument> cd(
        Reference<document::XEmbeddedObjectSupplier>(chart, UNO_QUERY_THROW)->getEmbeddedObject(),
        UNO_QUERY_THROW);
    // The title is switched on before its text is set, and the axis titles below follow the same
    // order.
    P(cd)->setPropertyValue("HasMainTitle", Any(!title.empty()));
    if (!title.empty()) P(cd->getTitle())->setPropertyValue("String", Any(lo::FromUtf8(title)));
    auto diagram = cd->getDiagram();
    P(diagram)->setPropertyValue("HasXAxisTitle", Any(!xTitle.empty()));
    P(diagram)->setPropertyValue("HasYAxisTitle", Any(!yTitle.empty()));
    if (!xTitle.empty())
        P(Reference<chart::XAxisXSupplier>(diagram, UNO_QUERY_THROW)->getXAxisTitle())
            ->setPropertyValue("String", Any(lo::FromUtf8(xTitle)));
    if (!yTitle.empty())
        P(Reference<chart::XAxisYSupplier>(diagram, UNO_QUERY_THROW)->getYAxisTitle())
            ->setPropertyValue("String", Any(lo::FromUtf8(yTitle)));
    P(cd)->setPropertyValue("HasLegend", Any(true));
    P(cd->getLegend())->setPropertyValue("Alignment", Any(chart::ChartLegendPosition_BOTTOM));
}

// Row r + 3 holds 80 + r, 90 - r and 70 + 2r, so its sum is 240 + 2r: E3 is 240 and E4 is 242. The
// checks on E3, B3 and the sheet name depend on these values.
void FillTable(const Reference<sheet::XSpreadsheetDocument>& doc) {
    Reference<container::XNamed>(Sheet(doc), UNO_QUERY_THROW)->setName(lo::FromUtf8("成绩表"));
    SetText(doc, "A1", "学生成绩");
    const char* heads[] = {"姓名", "语文", "数学", "英语", "总分"};
    for (int c = 0; c < 5; ++c) SetText(doc, std::string(1, char('A' + c)) + "2", heads[c]);
    const char* names[] = {"Tom", "Ann", "Bob", "Eve", "Joe", "Kim"};
    for (int r = 0; r < 6; ++r) {
        const std::string row = std::to_string(r + 3);
        SetText(doc, "A" + row, names[r]);
        SetValue(doc, "B" + row, 80 + r);
        SetValue(doc, "C" + row, 90 - r);
        SetValue(doc, "D" + row, 70 + 2 * r);
        SetFormula(doc, "E" + row, "=SUM(B" + row + ":D" + row + ")");
    }
}

// The workbook every check reads.
void BuildWorkbook(const std::string& path) {
    auto doc = NewWorkbook();
    FillTable(doc);
    // UNO takes semicolons between arguments, while check 100 expects the same formula with
    // Excel's commas. It is the formula text that is checked; the cell itself shows "small", since
    // 240 is not above 240.
    SetFormula(doc, "E9", "=IF(E3>240;\"big\";\"small\")");
    auto title = Cells(doc, "A1:E1");
    Reference<util::XMergeable>(title, UNO_QUERY_THROW)->merge(true);
    SetProp(title, "HoriJustify", Any(table::CellHoriJustify_CENTER));
    // Check 103 reads this back as -4108, the value that check 102 gives for the horizontal
    // centring above.
    SetProp(title, "VertJustify", Any(sal_Int32(2)));
    // The office keeps separate font properties for Asian and Western text. The title and headings
    // are Chinese, so their font, size and weight go into the Asian set; the names in A3:A8 use
    // the Western one.
    SetProp(title, "CharFontNameAsian", Any(lo::FromUtf8("黑体")));
    SetProp(title, "CharHeightAsian", Any(16.0f));
    SetProp(title, "CharWeightAsian", Any(awt::FontWeight::BOLD));
    // UNO holds colours as 0xRRGGBB and Excel with red in the lowest byte. This red therefore
    // reads as 255 in check 13, and the yellow fill 0xFFFF00 below as 65535 in check 30.
    SetProp(title, "CharColor", Any(sal_Int32(0xFF0000)));
    // Bold stops at column C, so check 15 gives "True" for A2:C2 and empty text for the mixed
    // range A2:E2.
    SetProp(Cells(doc, "A2:C2"), "CharWeightAsian", Any(awt::FontWeight::BOLD));
    SetProp(Cells(doc, "A2:E2"), "CellBackColor", Any(sal_Int32(0xFFFF00)));
    SetProp(Cells(doc, "A3:A8"), "CharFontName", Any(OUString("Times New Roman")));
    SetProp(Cells(doc, "A3"), "CharPosture", Any(awt::FontSlant_ITALIC));
    SetProp(Cells(doc, "B3"), "CharShadowed", Any(true));
    SetProp(Cells(doc, "C3"), "CharUnderline", Any(awt::FontUnderline::SINGLE));
    SetProp(Cells(doc, "D3"), "CharUnderline", Any(awt::FontUnderline::DOUBLE));
    SetProp(Cells(doc, "A8"), "IsTextWrapped", Any(true));
    // Angles are in hundredths of a degree. The 45 degrees of G4 read back as the number 45, while
    // the 90 degrees of G3 read back as the constant -4171.
    SetProp(Cells(doc, "G3"), "RotateAngle", Any(sal_Int32(9000)));
    SetProp(Cells(doc, "G4"), "RotateAngle", Any(sal_Int32(4500)));

    // One thin black line is used everywhere except at the bottom edge, which is red and wider.
    // The edge checks can thus tell edge 2 of A2:E8, with colour 255 and weight -4138, from the
    // others with colour 0 and weight 2.
    table::TableBorder2 tb;
    tb.TopLine = tb.LeftLine = tb.RightLine = tb.HorizontalLine = tb.VerticalLine = Line(0, 26);
    tb.BottomLine = Line(0xFF0000, 62);
    // A line of the structure is applied only when its validity flag is set, so all six flags are
    // needed.
    tb.IsTopLineValid = tb.IsBottomLineValid = tb.IsLeftLineValid = tb.IsRightLineValid = true;
    tb.IsHorizontalLineValid = tb.IsVerticalLineValid = true;
    SetProp(Cells(doc, "A2:E8"), "TableBorder2", Any(tb));

    Reference<util::XNumberFormatsSupplier> ns(doc, UNO_QUERY_THROW);
    const lang::Locale en("en", "US", "");
    auto formats = ns->getNumberFormats();
    // Reuses the document's format for the code when there is one. queryKey gives a negative
    // number when it finds none, and the code is then added.
    auto key = [&](const char* code) {
        sal_Int32 k = formats->queryKey(OUString::createFromAscii(code), en, false);
        return k >= 0 ? k : formats->addNew(OUString::createFromAscii(code), en);
    };
    SetProp(Cells(doc, "B3:D8"), "NumberFormat", Any(key("0.00")));
    SetValue(doc, "F3", 45000);
    SetProp(Cells(doc, "F3"), "NumberFormat", Any(key("yyyy-mm-dd")));

    auto columns = Reference<table::XColumnRowRange>(Sheet(doc), UNO_QUERY_THROW)->getColumns();
    P(Reference<uno::XInterface>(columns->getByIndex(0), UNO_QUERY_THROW))
        ->setPropertyValue("Width", Any(sal_Int32(2355)));
    auto rows = Reference<table::XColumnRowRange>(Sheet(doc), UNO_QUERY_THROW)->getRows();
    // Sizes are in hundredths of a millimetre: 7.06 mm is 20 points, the height that check 108
    // reads for row 1.
    P(Reference<uno::XInterface>(rows->getByIndex(0), UNO_QUERY_THROW))
        ->setPropertyValue("Height", Any(sal_Int32(706)));

    AddChart(doc, "成绩图表", "姓名", "分数");
    SaveXlsAndClose(doc, path);
}

// A cell in two runs of different fonts and weights, a currency in the file's own code, sizes of
// columns and rows that hold no cells, and hidden ones. Cells only in A1:C5.
void BuildRulesWorkbook(const std::string& path) {
    auto doc = NewWorkbook();
    Reference<text::XText> text(Sheet(doc)->getCellByPosition(0, 0), UNO_QUERY_THROW);
    auto run = text->createTextCursor();
    text->insertString(Reference<text::XTextRange>(run, UNO_QUERY_THROW), "Times ", false);
    // A cursor selects by moving: gotoStart(false) places it and gotoEnd(true) extends the
    // selection to the end. Only "Times " is in the cell at this point, so the font and the bold
    // weight cover that run.
    auto first = text->createTextCursor();
    first->gotoStart(false);
    first->gotoEnd(true);
    P(first)->setPropertyValue("CharFontName", Any(OUString("Times New Roman")));
    P(first)->setPropertyValue("CharWeight", Any(awt::FontWeight::BOLD));
    auto second = text->createTextCursor();
    second->gotoEnd(false);
    text->insertString(Reference<text::XTextRange>(second, UNO_QUERY_THROW), "Courier", false);
    auto sel = text->createTextCursor();
    sel->gotoEnd(false);
    // Seven characters back from the end is exactly the length of "Courier". If that text changes,
    // this count must change too, or the two runs overlap.
    sel->goLeft(7, true);
    P(sel)->setPropertyValue("CharFontName", Any(OUString("Courier New")));
    P(sel)->setPropertyValue("CharWeight", Any(awt::FontWeight::NORMAL));
    SetText(doc, "B1", "Courier");
    SetProp(Cells(doc, "B1"), "CharFontName", Any(OUString("Courier New")));
    SetValue(doc, "C1", 12.5);
    Reference<util::XNumberFormatsSupplier> ns(doc, UNO_QUERY_THROW);
    const lang::Locale zh("zh", "CN", "");
    auto formats = ns->getNumberFormats();
    const OUString currency = lo::FromUtf8("[$¥-804]#,##0.00");
    sal_Int32 key = formats->queryKey(currency, zh, false);
    // The code is looked up and added under the Chinese locale, the same one for both calls, so a
    // code added once is found again.
    if (key < 0) key = formats->addNew(currency, zh);
    SetProp(Cells(doc, "C1"), "NumberFormat", Any(key));
    // The last filled cell. Columns D and F and rows 30 and 31, sized or hidden below, lie outside
    // the area that holds cells.
    SetText(doc, "C5", "end");
    auto columns = Reference<table::XColumnRowRange>(Sheet(doc), UNO_QUERY_THROW)->getColumns();
    const auto column = [&](int i) {
        return P(Reference<uno::XInterface>(columns->getByIndex(i), UNO_QUERY_THROW));
    };
    // Indexes count from 0: column 1 is B, column 3 the hidden D and column 5 is F. In the same
    // way, rows 29 and 30 below are the sheet's rows 30 and 31.
    column(1)->setPropertyValue("Width", Any(sal_Int32(3000)));
    column(3)->setPropertyValue("IsVisible", Any(false));
    column(5)->setPropertyValue("Width", Any(sal_Int32(4000)));
    auto rows = Reference<table::XColumnRowRange>(Sheet(doc), UNO_QUERY_THROW)->getRows();
    const auto row = [&](int i) {
        return P(Reference<uno::XInterface>(rows->getByIndex(i), UNO_QUERY_THROW));
    };
    // 10 mm is 28.35 points, the value expected for "30:30" and A30.
    row(29)->setPropertyValue("Height", Any(sal_Int32(1000)));
    row(30)->setPropertyValue("IsVisible", Any(false));
    SaveXlsAndClose(doc, path);
}

// One sheet and a 3-D pie chart.
void BuildPieWorkbook(const std::string& path) {
    auto doc = NewWorkbook();
    FillTable(doc);
    AddChart(doc, "饼图", "", "");
    Reference<container::XIndexAccess> charts(
        Reference<table::XTableChartsSupplier>(Sheet(doc), UNO_QUERY_THROW)->getCharts(), UNO_QUERY_THROW);
    Reference<chart::XChartDocument> cd(
        Reference<document::XEmbeddedObjectSupplier>(charts->getByIndex(0), UNO_QUERY_THROW)
            ->getEmbeddedObject(),
        UNO_QUERY_THROW);
    // The chart document is itself the factory for its diagrams. Replacing the diagram turns the
    // chart into a pie while its title stays.
    Reference<lang::XMultiServiceFactory> factory(cd, UNO_QUERY_THROW);
    cd->setDiagram(Reference<chart::XDiagram>(factory->createInstance("com.sun.star.chart.PieDiagram"),
                                              UNO_QUERY_THROW));
    // Set after the replacement, because the property belongs to the diagram object and would be
    // lost with the old one.
    P(cd->getDiagram())->setPropertyValue("Dim3D", Any(true));
    SaveXlsAndClose(doc, path);
}

// The workbooks are built once for the suite and shared by its tests, so a test that edits a
// document makes a file of its own. Grade and Value run the real grader with handle 0, which
// leaves the office up between tests and saves a start for each line.
class ExcelGradeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        UseOffice(true);
        Book = TempDir() + "/Excelst.xls";
        BuildWorkbook(Book);
        auto plain = NewWorkbook();
        FillTable(plain);
        // Has a chart but no title and no axis titles; the next workbook has no chart at all. The
        // two cases go through different paths in the chart checks.
        AddChart(plain, "", "", "");
        SaveXlsAndClose(plain, TempDir() + "/untitled.xls");
        auto empty = NewWorkbook();
        SaveXlsAndClose(empty, TempDir() + "/nochart.xls");
        BuildRulesWorkbook(TempDir() + "/Rules.xls");
        BuildPieWorkbook(TempDir() + "/Pie.xls");
    }
    // Assigned in SetUpTestSuite. It can still serve as a default argument of Grade and Value,
    // because default arguments are evaluated at each call.
    static std::string Book;

    // Grades one line on the spot (office left running) and gives the rewritten line.
    static TGradeInfo Grade(const std::string& line, const std::string& file = Book) {
        TStrings lines{line};
        TExcelGrader::ExcelGrade(lines, file, 0);
        return ParseGradeInfo(lines[0], '~');
    }
    // Reads one value without judging it: the key is left empty, so the verdict of such a line
    // says nothing and is dropped.
    static std::string Value(int id, const std::string& obj, const std::string& file = Book) {
        return Grade(std::to_string(id) + "~" + obj + "~~t~5~~0~", file).ExamineValue;
    }
};
std::string ExcelGradeTest::Book;

// Expected is used twice, as the key in the line and as the value that must come back. Empty text
// stands for a mixed range or for something the sheet does not have.
struct Check {
    int ID;
    const char* ObjStr;
    const char* Expected;
};

TEST_F(ExcelGradeTest, EveryCheckReadsExcelValuesFromCalc) {
    const Check checks[] = {
        {10, "A1", "学生成绩"},
        {10, "E3", "240"},
        {11, "A1", "黑体"},
        {11, "A3", "Times New Roman"},
        {11, "A2:E3", ""},
        {12, "A1", "16"},
        {13, "A1", "255"},
        {13, "A3", "0"},
        {14, "A3", "True"},
        {14, "A4", "False"},
        {15, "A1", "True"},
        {15, "A2:E2", ""},
        {15, "A2:C2", "True"},
        {16, "B3", "True"},
        {16, "B4", "False"},
        {17, "C3", "2"},
        {17, "D3", "-4119"},
        {17, "A3", "-4142"},
        // borders: thin black inside, a medium red bottom edge
        {20, "A2:E8", "1"},
        {20, "A2:E8-2", "1"},
        {20, "A2:E8 -2", "1"},
        {21, "A2:E8-2", "255"},
        {22, "A2:E8-2", "-4138"},
        {22, "A2:E8-1", "2"},
        {22, "A2:E8-5", "2"},
        {22, "A2:E8-6", "2"},
        {22, "A2:E8", ""},
        {22, "A2:E8-7", ""},
        {22, "A2:E8-0", ""},
        {21, "A2:E8-3", "0"},
        {20, "G10", "-4142"},
        {30, "A2:E2", "65535"},
        {31, "A2", "1"},
        {30, "A3", "16777215"},
        {31, "A3", "-4142"},
        {30, "A2:A3", ""},
        // chart 1 with title, axis titles and a legend at the bottom
        {50, "1", "成绩图表"},
        {51, "1", "51"},
        {53, "1", "51"},
        {54, "1", "姓名"},
        {55, "1", "分数"},
        {56, "1", "3"},
        {57, "1", "=SERIES(成绩表!$B$2,成绩表!$A$3:$A$8,成绩表!$B$3:$B$8,1)"},
        {58, "1", "-4107"},
        {59, "1", ""},
        {70, "1", ""},
        {50, "2", ""},
        {100, "E3", "=SUM(B3:D3)"},
        {100, "E9", "=IF(E3>240,\"big\",\"small\")"},
        {100, "B3", "80"},
        {100, "A3", "Tom"},
        {101, "B3", "0.00"},
        {101, "F3", "yyyy-mm-dd"},
        {101, "A3", "General"},
        {101, "A3:B3", ""},
        {102, "A1", "-4108"},
        {102, "A3", "1"},
        {103, "A1", "-4108"},
        {103, "A3", "-4107"},
        {104, "A1:E1", "True"},
        {104, "A3", "False"},
        {104, "A1:E2", ""},
        {105, "G3", "-4171"},
        {105, "G4", "45"},
        {105, "A3", "-4128"},
        {106, "A8", "True"},
        {106, "A3", "False"},
        {107, "A3", "9.86"},
        {107, "A3:B3", ""},
        {108, "A1", "20"},
        {108, "A1:A2", ""},
        {109, "A3", "False"},
        {109, "C3", "False"},  // the office stores its default as a width of the column's own
        {110, "A1", "False"},
        {110, "A3", "True"},
        {150, "", "成绩表"},
        {153, "", ""},
        {160, "", ""},
    };
    TStrings lines;
    for (const auto& c : checks)
        lines.push_back(std::to_string(c.ID) + "~" + c.ObjStr + "~" + c.Expected + "~t~5~~0~");
    // All lines go through a single run, so the workbook is opened once and a check that disturbed
    // the document would show in the lines after it.
    TExcelGrader::ExcelGrade(lines, Book, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TGradeInfo g = ParseGradeInfo(lines[i], '~');
        EXPECT_EQ(g.ExamineValue, checks[i].Expected) << checks[i].ID << " " << checks[i].ObjStr;
        // Key and value are the same text, so -1 is due everywhere, also where both are empty.
        EXPECT_EQ(g.IsRight, -1) << checks[i].ID << " " << checks[i].ObjStr;
    }
}

// Each rule of the object model on workbooks the office wrote as .xls and read back. Column widths
// are in characters of the default font's 7-pixel digit, from the width the file stores (ECMA-376):
// the office stores B as 13.39 and F as 17.85 characters with padding, and every other column as
// 10.07, which Excel shows as 94, 125 and 71 pixels; its default of 8 characters is 64 pixels.
TEST_F(ExcelGradeTest, ValuesAsTheObjectModelReportsThem) {
    // Characters follow from pixels as (pixels - 5) / 7, rounded to two places: 94 gives 12.71,
    // 125 gives 17.14, 71 gives 9.43 and 64 gives 8.43.
    const std::string rules = TempDir() + "/Rules.xls", pie = TempDir() + "/Pie.xls";
    const struct {
        // A reference to one of the two strings above, which therefore have to be declared before
        // the table and outlive it.
        const std::string& File;
        int ID;
        const char* ObjStr;
        const char* Expected;  // nullptr: the line keeps its value and verdict
    } cases[] = {
        // a cell in two runs: Null for what its characters do not share
        {rules, 11, "A1", ""},
        {rules, 15, "A1", ""},
        {rules, 14, "A1", "False"},
        {rules, 11, "B1", "Courier New"},
        // a currency in the file's own code is reported as it stands
        {rules, 101, "C1", "[$¥-804]#,##0.00"},
        // column widths as stored, the sheet's default, hidden ones 0
        {rules, 107, "B1", "12.71"},
        {rules, 107, "B:B", "12.71"},
        {rules, 107, "F:F", "17.14"},
        {rules, 107, "F1", "17.14"},
        {rules, 107, "A1", "9.43"},
        {rules, 107, "A:B", ""},
        {rules, 107, "10:10", ""},
        {rules, 107, "G1:IV1", "9.43"},  // to the file's last column, all of the office's default
        {rules, 107, "D1", "0"},
        {rules, 107, "D:D", "0"},
        {rules, 151, "", "8.43"},
        {rules, 109, "A1", "False"},
        {rules, 109, "D:D", "False"},
        // rows that hold no cells, and a hidden one
        {rules, 108, "30:30", "28.35"},
        {rules, 108, "A30", "28.35"},
        {rules, 108, "31:31", "0"},
        {rules, 108, "29:31", ""},
        {rules, 110, "31:31", "False"},
        {rules, 110, "1:1", "True"},
        // a 3-D pie chart: no axes, so the axis checks keep their lines
        {pie, 51, "1", "-4102"},
        {pie, 50, "1", "饼图"},
        {pie, 54, "1", nullptr},
        {pie, 55, "1", nullptr},
        {pie, 150, "", "成绩表"},
    };
    for (const auto& c : cases) {
        // The key "key" equals none of the expected values, so a line that was graded ends with
        // verdict 0. The old value "kept" and the verdict 1 survive only if the check failed and
        // the line was left alone.
        const std::string line = std::to_string(c.ID) + "~" + c.ObjStr + "~key~t~5~kept~1~";
        const TGradeInfo g = Grade(line, c.File);
        if (!c.Expected) {
            EXPECT_EQ(FormatGradeInfo(g, '~'), line) << c.ID << " " << c.ObjStr;
            continue;
        }
        EXPECT_EQ(g.ExamineValue, c.Expected) << c.ID << " " << c.ObjStr;
        EXPECT_EQ(g.IsRight, 0) << c.ID << " " << c.ObjStr;
    }
}

TEST_F(ExcelGradeTest, SheetDefaultsAndUnsetChecks) {
    // The office writes a base width of 8 characters: Excel's 64 pixels, 8.43 characters of a 7-pixel
    // digit. The standard height is that of an untouched row.
    EXPECT_EQ(Value(151, ""), "8.43");
    // Compared with a real row because BuildWorkbook sets the height of row 1 only, so row 3 has
    // the standard height.
    EXPECT_EQ(Value(152, ""), Value(108, "A3"));
}

TEST_F(ExcelGradeTest, ChartsWithoutTitleOrWithoutAnyChart) {
    const std::string untitled = TempDir() + "/untitled.xls";
    // A chart whose title is switched off gives empty text and counts as read, not as failed. The
    // series count is unaffected by titles and stays 3.
    EXPECT_EQ(Value(50, "1", untitled), "");
    EXPECT_EQ(Value(54, "1", untitled), "");
    EXPECT_EQ(Value(56, "1", untitled), "3");
    const std::string none = TempDir() + "/nochart.xls";
    const TGradeInfo g = Grade("50~1~~t~5~old~0~", none);
    EXPECT_EQ(g.ExamineValue, "");
    EXPECT_EQ(g.IsRight, -1);  // empty key against the empty text
}

TEST_F(ExcelGradeTest, FailingChecksKeepTheLine) {
    // The causes differ: an address that is none, a chart number that is not a number, chart 0
    // where counting starts at 1, and an empty address. The last line is the counterexample, run
    // on the workbook without charts.
    const char* lines[] = {"12~NOT A RANGE~10~t~5~old~1~", "50~x~a~t~5~old~1~", "50~0~a~t~5~old~1~",
                           "20~~1~t~5~old~1~", "57~1~a~t~5~old~1~"};
    for (const char* line : lines) {
        const std::string file = std::string(line).starts_with("57") ? TempDir() + "/nochart.xls" : Book;
        const TGradeInfo g = Grade(line, file);
        if (std::string(line).starts_with("57")) {
            EXPECT_EQ(g.ExamineValue, "");  // no chart is no failure
            continue;
        }
        EXPECT_EQ(FormatGradeInfo(g, '~'), line);
    }
}

TEST_F(ExcelGradeTest, OutsideEveryGroupComparesTheLinesOwnValues) {
    // Checks 18 and 200 read nothing from the workbook. The stored value is compared with the key
    // instead: x against x gives -1, and y against x replaces the old -1 with 0.
    EXPECT_EQ(FormatGradeInfo(Grade("18~A1~x~t~5~x~0~"), '~'), "18~A1~x~t~5~x~-1~");
    EXPECT_EQ(FormatGradeInfo(Grade("200~A1~x~t~5~y~-1~"), '~'), "200~A1~x~t~5~y~0~");
}

// Error constants and references to deleted cells read in Excel's spelling from a saved workbook:
// the run's first cells one by one, the others from the sheet read whole. Saved as .xlsx: the office's
// own .xls export writes a formula with an error constant as =NA().
TEST_F(ExcelGradeTest, FormulasKeepErrorConstantsAndReferencesToDeletedCells) {
    const std::string path = TempDir() + "/Errors.xlsx";
    const std::pair<const char*, const char*> cases[] = {
        {"=IFERROR(1/0;#N/A)", "=IFERROR(1/0,#N/A)"},
        {"=IF(B1=\"#N/A\";#NUM!;#NAME?)", "=IF(B1=\"#N/A\",#NUM!,#NAME?)"},
        {"=B1+D1", "=B1+#REF!"},  // column D and the sheet Gone are removed before the save
        {"=SUM(D1:D3)*#VALUE!", "=SUM(#REF!)*#VALUE!"},
        {"=Gone.$A$1+1", "=#REF!+1"},  // the office's export writes the lost sheet's cell as #REF!
        {"=ISNA(#N/A)", "=ISNA(#N/A)"},
    };
    {
        auto doc = NewWorkbook();
        doc->getSheets()->insertNewByName("Gone", 1);
        int row = 0;
        // The formulas are entered while column D and the sheet Gone still exist, so they start as
        // valid references. The removals below then break them; entered afterwards, they would not
        // be references to deleted cells.
        for (const auto& c : cases) SetFormula(doc, "A" + std::to_string(++row), c.first);
        // Index 3 is column D. The formulas stand in column A, to its left, so their own addresses
        // do not shift.
        Reference<table::XColumnRowRange>(Sheet(doc), UNO_QUERY_THROW)->getColumns()->removeByIndex(3, 1);
        doc->getSheets()->removeByName("Gone");
        StoreAndClose(doc, path, "Calc MS Excel 2007 XML");
    }
    TStrings lines;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        lines.push_back("100~A" + std::to_string(i + 1) + "~" + cases[i].second + "~t~5~~0~");
    TExcelGrader::ExcelGrade(lines, path, 0);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(ParseGradeInfo(lines[i], '~').ExamineValue, cases[i].second) << cases[i].first;
}

TEST_F(ExcelGradeTest, OpenWorkbookIsGradedInItsCurrentStateAndOtherCaseIsOpenedAnew) {
    const std::string path = TempDir() + "/Live.xls";
    const std::string other = TempDir() + "/live.xls";
    {
        auto doc = NewWorkbook();
        SetText(doc, "A1", "saved");
        SaveXlsAndClose(doc, path);
        // The two files differ only in the letter case of their names, so this test needs a file
        // system that tells them apart.
        std::filesystem::copy_file(path, other);
    }
    auto app = office::Attach("excel.application");
    auto book = office::ToObject(
        office::ToObject(app->Get("Workbooks"), "Workbooks")->Call("Open", {office::Variant(path)}), "Open");
    Reference<sheet::XSpreadsheetDocument> live;
    // The workbook was opened through the automation layer; the same document is looked up here by
    // its URL so that it can be edited through UNO.
    for (auto& d : lo::Documents(lo::DocKind::Spreadsheet)) {
        Reference<frame::XModel> m(d, UNO_QUERY_THROW);
        if (lo::FromUrl(m->getURL()) == path) live.set(d, UNO_QUERY_THROW);
    }
    ASSERT_TRUE(live.is());
    // Not saved: the file on disk still says "saved", so the value read shows whether the open
    // document or the file was graded.
    SetText(live, "A1", "unsaved edit");
    const int before = OpenCount(lo::DocKind::Spreadsheet);
    EXPECT_EQ(Value(10, "A1", path), "unsaved edit");
    EXPECT_EQ(OpenCount(lo::DocKind::Spreadsheet), before);
    EXPECT_EQ(Value(10, "A1", other), "saved");
    // The other spelling is opened as a document of its own and stays open, because handle 0
    // closes nothing. The count before it was unchanged, as the open workbook was reused.
    EXPECT_EQ(OpenCount(lo::DocKind::Spreadsheet), before + 1);
}

TEST_F(ExcelGradeTest, WithAProgressWindowNothingTheGraderStartedIsLeftRunning) {
    // Start afresh so that this grading is the one that starts the office.
    lo::EndStartedOffice();
    TStrings lines{"10~A1~学生成绩~t~5~~0~"};
    TExcelGrader::ExcelGrade(lines, Book, 1);
    // Confirms that the grading itself worked; otherwise an office that was never started would
    // also satisfy the two checks below.
    EXPECT_EQ(ParseGradeInfo(lines[0], '~').IsRight, -1);
    EXPECT_FALSE(lo::StartedHere());
    EXPECT_EQ(lo::Desktop(false), nullptr);
}

// A document of another kind, as the office writes it.
std::string TextDocumentFile(const std::string& path) {
    // Loads the new text document without a window. It is then stored in the Word format, a valid
    // file that is not a workbook.
    Sequence<beans::PropertyValue> hidden(1);
    hidden.getArray()[0].Name = "Hidden";
    hidden.getArray()[0].Value <<= true;
    auto doc = lo::Desktop()->loadComponentFromURL("private:factory/swriter", "_blank", 0, hidden);
    StoreAndClose(doc, path, "MS Word 97");
    return path;
}

TEST_F(ExcelGradeTest, AWorkbookTheOfficeCannotLoadFailsTheRunWithItsCause) {
    lo::EndStartedOffice();  // so that the graders' runs start and end their own
    auto locked = NewWorkbook();
    SetText(locked, "A1", "secret");
    StoreWithPasswordAndClose(locked, TempDir() + "/encrypted.xls", "MS Excel 97", "pass");
    // Each case carries a path and the cause that the message must contain. The good workbook, the
    // text document and the encrypted one are passed in as material for the cases.
    for (const auto& bad : BadDocuments(Book, TextDocumentFile(TempDir() + "/text.doc"),
                                        TempDir() + "/encrypted.xls", ".xls", "a workbook")) {
        SCOPED_TRACE(bad.Case);
        TStrings lines{"150~~x~t~5~old~1~"};
        try {
            TExcelGrader::ExcelGrade(lines, bad.Path, 1);
            // Reached only when the grader raised no error, which is a failure for these files.
            ADD_FAILURE() << "graded";
        } catch (const office::AutomationError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.Cause), std::string::npos) << e.what();
        }
        // The opening fails before the first line is graded, so value and verdict are untouched.
        // The office must be gone again as well, since each round relies on starting its own.
        EXPECT_EQ(lines[0], "150~~x~t~5~old~1~");
        EXPECT_FALSE(lo::StartedHere());
    }
}

// A workbook open in the office with its second sheet shown is graded on Worksheets(1).
TEST_F(ExcelGradeTest, AnOpenWorkbookIsGradedOnItsFirstSheetNotTheActiveOne) {
    const std::string path = TempDir() + "/TwoSheets.xls";
    {
        auto doc = NewWorkbook();
        Reference<container::XNamed>(Sheet(doc), UNO_QUERY_THROW)->setName("First");
        doc->getSheets()->insertNewByName("Second", 1);
        SaveXlsAndClose(doc, path);
    }
    auto app = office::Attach("excel.application");
    office::ToObject(app->Get("Workbooks"), "Workbooks")->Call("Open", {office::Variant(path)});
    Reference<sheet::XSpreadsheetDocument> live;
    for (auto& d : lo::Documents(lo::DocKind::Spreadsheet))
        if (lo::FromUrl(Reference<frame::XModel>(d, UNO_QUERY_THROW)->getURL()) == path)
            live.set(d, UNO_QUERY_THROW);
    ASSERT_TRUE(live.is());
    Reference<sheet::XSpreadsheetView> view(
        Reference<frame::XModel>(live, UNO_QUERY_THROW)->getCurrentController(), UNO_QUERY_THROW);
    view->setActiveSheet(Sheet(live, 1));
    // Makes sure that the automation layer really sees the second sheet as active. Without this,
    // the result "First" below could simply mean that the switch had no effect.
    ASSERT_EQ(office::ToObject(app->Get("ActiveSheet"), "ActiveSheet")->Get("Name").AsText(), "Second");
    EXPECT_EQ(Value(150, "", path), "First");
    Close(live);
}

// A grading that leaves its office up with the workbook open, and then the process's end: the office
// is ended and the process exits cleanly, whatever the workbook holds (a 3-D pie chart here).
TEST_F(ExcelGradeTest, AtTheProcessEndTheOfficeIsEndedAndTheExitIsClean) {
    // In this style the child process runs the test binary anew up to the EXPECT_EXIT statement
    // instead of continuing a fork of this one, so it does not inherit the threads and office
    // connection of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Named after the parent's process number. The child writes under getppid(), which is the same
    // number, and so passes the office's process number back.
    const std::string pidFile = "/tmp/quarnel-exit-test-" + std::to_string(::getpid());
    const auto gradeAndExit = [] {
        TStrings lines{"150~~x~t~5~~0~", "54~1~x~t~5~~0~"};
        // The suite's set-up has used the office in the child as well, so it is ended first and
        // the grading starts its own.
        lo::EndStartedOffice();
        TExcelGrader::ExcelGrade(lines, TempDir() + "/Pie.xls", 0);
        // The temporary stream is closed at the end of this statement, so the number is in the
        // file before std::exit runs.
        std::ofstream("/tmp/quarnel-exit-test-" + std::to_string(::getppid())) << lo::StartedPid();
        // Code 0 requires both an office started by this process and a correctly graded first
        // line; 3 marks any other outcome, so a clean exit without grading does not pass.
        std::exit(lo::StartedPid() > 0 && ParseGradeInfo(lines[0], '~').ExamineValue == "成绩表" ? 0 : 3);
    };
    EXPECT_EXIT(gradeAndExit(), ::testing::ExitedWithCode(0), "");
    std::ifstream in(pidFile);
    pid_t launcher = 0;
    in >> launcher;
    std::filesystem::remove(pidFile);
    // Has to stop the test here: with 0, the kill below would address the test's own process group
    // and find it alive.
    ASSERT_GT(launcher, 0);
    // Nothing of the office's process group is left.
    EXPECT_EQ(::kill(-launcher, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(ExcelGradeTest, MissingFileLetsTheErrorThroughAfterTheCleanUp) {
    lo::EndStartedOffice();
    TStrings lines{"10~A1~x~t~5~old~1~"};
    // Handle 1 makes the grader end the office it started, even though the error passes through to
    // the caller.
    EXPECT_THROW(TExcelGrader::ExcelGrade(lines, TempDir() + "/missing.xls", 1), office::AutomationError);
    EXPECT_EQ(lines[0], "10~A1~x~t~5~old~1~");
    EXPECT_FALSE(lo::StartedHere());
}

TEST_F(ExcelGradeTest, BadLineEndsTheRunAfterGradedLinesWereRewritten) {
    TStrings lines{"10~A1~学生成绩~t~5~~0~", "not a line", "10~A1~x~t~5~old~1~"};
    // Lines are parsed and rewritten one after another in the caller's list. The first therefore
    // keeps its new value and verdict when the second fails to parse, and the third is not
    // reached.
    EXPECT_THROW(TExcelGrader::ExcelGrade(lines, Book, 0), ParseError);
    EXPECT_EQ(lines[0], "10~A1~学生成绩~t~5~学生成绩~-1~");
    EXPECT_EQ(lines[2], "10~A1~x~t~5~old~1~");
}

}  // namespace
