// Spreadsheet grading against a private headless office: what one grade point costs beside one UNO
// round trip, per group of checks, measured in the same run; the 40-point grading warm; the cold cycle.
//
// Per group: the time of a point is (T(40 lines) - T(1 line)) / 39, each line on a cell of its own,
// so that what one point reads cannot serve the next. The requests of a point are counted the same
// way on the office pipe, by running this program under strace on 40 and on 1 line (PointBench.h).
// The summary printed at the end gives per group: time, requests, and time over the round trip measured
// beside each iteration (the machine's load changes from group to group), and the grader's figure: the
// mean of the groups' requests.
//
// With --write-books DIR it writes the bench's workbook and one of mixed formats, each with a key of
// its lines, and ends: graded by two builds (quarnel-admin grade excel), their result lines compare.
#include "grading/ExcelGrader.h"

#include "OfficeTestSupport.h"
#include "PointBench.h"

#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/XTableCharts.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

namespace {

constexpr int kPoints = 40;

std::string Row(int i) { return std::to_string(i + 1); }

// The usual mix of a key, 8 kinds of check in turn.
const char* const kMix[] = {"10~A1~标题",     "15~B1:B8~", "13~B2~0",  "20~A1:B8~1",
                            "101~B3~General", "102~B4~1",  "107~B5~0", "150~~Sheet1"};

TPointGroup Group(const char* name, std::function<std::string(int)> line) {
    return {name, [line = std::move(line)](int i) { return line(i) + "~t~5~~0~"; }};
}

const std::vector<TPointGroup>& Groups() {
    static const std::vector<TPointGroup> groups = {
        Group("Range.Text", [](int i) { return "10~A" + Row(i) + "~x"; }),
        Group("Font.Color", [](int i) { return "13~A" + Row(i) + "~0"; }),
        Group("Font.Name, Asian text", [](int i) { return "11~D" + Row(i) + "~x"; }),
        Group("Font, 7 members a cell",
              [](int i) { return std::to_string(11 + i % 7) + "~A" + Row(i / 7) + "~x"; }),
        Group("Font.Underline, 8 cells", [](int i) { return "17~A" + Row(i) + ":H" + Row(i) + "~x"; }),
        Group("Font.Name, Asian 2 cells", [](int i) { return "11~F" + Row(i) + ":G" + Row(i) + "~x"; }),
        Group("Border.LineStyle", [](int i) { return "20~A" + Row(i) + ":B" + Row(i) + "-1~x"; }),
        Group("Interior.Color", [](int i) { return "30~C" + Row(i) + "~x"; }),
        Group("NumberFormat", [](int i) { return "101~B" + Row(i) + "~x"; }),
        Group("Alignment", [](int i) { return "102~B" + Row(i) + "~x"; }),
        Group("Formula", [](int i) { return "100~E" + Row(i) + "~x"; }),
        Group("ColumnWidth", [](int i) { return "107~B" + Row(i) + "~x"; }),
        Group("Chart",
              [](int i) {
                  static const char* ids[] = {"50", "51", "54", "56", "57", "58"};
                  return std::string(ids[i % 6]) + "~1~x";
              }),
        Group("Sheet", [](int i) { return std::to_string(150 + i % 3) + "~~x"; }),
    };
    return groups;
}

void Grade(TPointLines& lines, const std::string& path) { TExcelGrader::ExcelGrade(lines, path, 0); }

// Rows 1..40 of varied cells, and one chart.
void Fill(const Reference<sheet::XSpreadsheetDocument>& doc) {
    for (int r = 1; r <= kPoints; ++r) {
        const std::string n = std::to_string(r);
        SetText(doc, "A" + n, "Row " + n);
        SetValue(doc, "B" + n, r * 1.5);
        SetText(doc, "D" + n, "标题" + n);
        SetText(doc, "F" + n, "名称" + n);
        SetText(doc, "G" + n, "类别" + n);
        SetFormula(doc, "E" + n, "=SUM(B1:B" + n + ")");
        SetProp(Cells(doc, "A" + n + ":H" + n), "CharUnderline", Any(awt::FontUnderline::SINGLE));
        SetProp(Cells(doc, "C" + n), "CellBackColor", Any(sal_Int32(0xFF0000 + r)));
        table::BorderLine2 line;
        line.OuterLineWidth = 26;
        line.LineWidth = 26;
        SetProp(Cells(doc, "A" + n + ":B" + n), "BottomBorder", Any(line));
    }
    auto sheet = Sheet(doc);
    Reference<table::XTableCharts> charts =
        Reference<table::XTableChartsSupplier>(sheet, UNO_QUERY_THROW)->getCharts();
    auto data =
        Reference<sheet::XCellRangeAddressable>(Cells(doc, "A1:B8"), UNO_QUERY_THROW)->getRangeAddress();
    charts->addNewByName("Chart1", awt::Rectangle(1000, 6000, 12000, 8000),
                         css::uno::Sequence<table::CellRangeAddress>(&data, 1), false, true);
}

// Cells whose characters differ from each other or from their cell, in every way the font's members
// read: for comparing two builds' gradings.
void FillMixed(const Reference<sheet::XSpreadsheetDocument>& doc) {
    const auto under = [](sal_Int16 u) { return std::pair{"CharUnderline", Any(u)}; };
    const auto color = [](sal_Int32 c) { return std::pair{"CharColor", Any(c)}; };
    const auto bold = std::pair{"CharWeight", Any(awt::FontWeight::BOLD)};
    const auto boldAsian = std::pair{"CharWeightAsian", Any(awt::FontWeight::BOLD)};
    const auto shadow = std::pair{"CharShadowed", Any(true)};
    const auto font = [](const char* name, const char* f) { return std::pair{name, Any(lo::FromUtf8(f))}; };
    SetText(doc, "A1", "Row 1");
    SetProp(Cells(doc, "A1"), "CharUnderline", Any(awt::FontUnderline::SINGLE));
    SetRuns(doc, "A2", {{"ab", {under(awt::FontUnderline::DOUBLE)}}, {"cdef", {}}});
    SetRuns(doc, "A3", {{"ab", {color(0xFF0000)}}, {"cd", {color(0x0000FF)}}});
    SetText(doc, "A4", "标题1");
    SetText(doc, "A5", "名称 2");
    SetProp(Cells(doc, "A5"), "CharFontNameAsian", Any(lo::FromUtf8("宋体")));
    SetProp(Cells(doc, "A5"), "CharFontName", Any(OUString("Arial")));
    SetRuns(doc, "A6", {{"名称", {bold, boldAsian}}, {"2", {}}});
    SetText(doc, "A7", "line\nnext");
    SetProp(Cells(doc, "A7"), "CharUnderline", Any(awt::FontUnderline::DOUBLE));
    SetRuns(doc, "A8",
            {{"ab", {bold, under(awt::FontUnderline::SINGLE)}}, {"cd", {under(awt::FontUnderline::SINGLE)}}});
    SetValue(doc, "A9", 12.5);
    SetFormula(doc, "A10", "=A9*2");
    SetRuns(doc, "A12", {{"sha", {shadow}}, {"dow", {}}});
    SetRuns(doc, "A13",
            {{"类别", {font("CharFontNameAsian", "黑体")}}, {"x", {font("CharFontName", "Courier New")}}});
    SetRuns(doc, "A14", {{"ab", {color(0x00FF00)}}, {"cd", {color(0x00FF00)}}});
    SetText(doc, "B1", "标题");
    SetText(doc, "B2", "Row 2");
    SetProp(Cells(doc, "B1:B3"), "CharColor", Any(sal_Int32(0x00FF00)));
    SetRuns(doc, "B3", {{"x", {under(awt::FontUnderline::SINGLE)}}, {"类", {}}});
}

// Every font member over each cell and some ranges of the mixed workbook.
std::vector<std::string> MixedLines() {
    std::vector<std::string> refs;
    for (int r = 1; r <= 15; ++r) refs.push_back("A" + Row(r - 1));
    for (const char* r : {"B1", "B2", "B3", "A1:A3", "A1:B3", "A4:A6", "A2:A8", "A12:A14", "B1:B2", "A:A",
                          "1:1", "A1:A15", "A4:B5"})
        refs.push_back(r);
    std::vector<std::string> lines;
    for (int id = 10; id <= 17; ++id)
        for (const auto& ref : refs) lines.push_back(std::to_string(id) + "~" + ref + "~x~t~5~~0~");
    return lines;
}

void BuildBook(const std::string& p) {
    auto doc = NewWorkbook();
    Fill(doc);
    SaveXlsAndClose(doc, p);
}

// The bench's workbook and a mixed one, each with its key's lines (DIR/NAME.xls, DIR/NAME.lines), to
// grade with two builds and compare.
void WriteBooks(const std::string& dir) {
    UseOffice(true);
    BuildBook(dir + "/Excelst.xls");
    {
        std::ofstream out(dir + "/Excelst.lines");
        for (const auto& g : Groups())
            for (const auto& l : GroupLines(g, kPoints)) out << l << "\n";
        for (const char* l : kMix) out << l << "~t~5~~0~\n";
    }
    auto doc = NewWorkbook();
    FillMixed(doc);
    SaveXlsAndClose(doc, dir + "/Mixed.xls");
    std::ofstream out(dir + "/Mixed.lines");
    for (const auto& l : MixedLines()) out << l << "\n";
}

const std::string& Book() {
    static const std::string path = [] {
        UseOffice(true);
        const std::string p = TempDir() + "/Excelst.xls";
        BuildBook(p);
        TStrings warm = GroupLines(Groups()[0], 1);
        Grade(warm, p);  // opens the workbook once
        return p;
    }();
    return path;
}

// One synchronous UNO call that the office answers without work, a sheet's name: the median of n.
double MeasureRoundTrip(int n) {
    Book();
    auto doc = Reference<sheet::XSpreadsheetDocument>(lo::Documents(lo::DocKind::Spreadsheet).front(),
                                                      UNO_QUERY_THROW);
    Reference<container::XNamed> named(Sheet(doc), UNO_QUERY_THROW);
    return RoundTripOf([&] { named->getName(); }, n);
}
double RoundTrip() {
    static const double rt = MeasureRoundTrip(400);
    return rt;
}

std::vector<TGroupFigures>& Results() {
    static std::vector<TGroupFigures> r;
    return r;
}

void BM_RoundTrip(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(RoundTrip());
}
BENCHMARK(BM_RoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

// One point of a group on a warm office, its workbook open.
void BM_Point(benchmark::State& state) {
    const auto gi = static_cast<std::size_t>(state.range(0));
    const TPointGroup& g = Groups()[gi];
    state.SetLabel(g.Name);
    const std::string& path = Book();
    Results().push_back(
        MeasureGroupPoint(state, gi, g, kPoints, path, Grade, [] { return MeasureRoundTrip(60); }));
}
BENCHMARK(BM_Point)->DenseRange(0, 13)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(9);

// 40 points of the usual mix, graded with the workbook already open: time per grading.
void BM_GradePointWarm(benchmark::State& state) {
    const std::string& path = Book();
    TStrings lines;
    for (int i = 0; i < 40; ++i) lines.push_back(std::string(kMix[i % 8]) + "~t~5~~0~");
    for (auto _ : state) {
        TStrings run = lines;
        TExcelGrader::ExcelGrade(run, path, 0);
        benchmark::DoNotOptimize(run);
    }
    state.SetItemsProcessed(40 * state.iterations());  // items: grade points
}
BENCHMARK(BM_GradePointWarm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// From no office: start it, open the workbook, grade one point, quit (the office ends).
void BM_ColdCycle(benchmark::State& state) {
    const std::string& path = Book();
    for (auto _ : state) {
        state.PauseTiming();
        lo::EndStartedOffice();
        state.ResumeTiming();
        TStrings run{"10~A1~标题~t~5~~0~"};
        TExcelGrader::ExcelGrade(run, path, 1);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_ColdCycle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (RunCountChild(argc, argv, Groups(), Grade)) return 0;
    if (argc == 3 && std::string(argv[1]) == "--write-books") {
        WriteBooks(argv[2]);
        EndOffice();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFigures("spreadsheet", RoundTrip(), Results());
    EndOffice();
}
