// Spreadsheet grading against a private headless office: what one grade point costs beside one UNO
// round trip, per group of checks, measured in the same run; the 40-point grading warm; the cold cycle.
//
// Per group: the time of a point is (T(40 lines) - T(1 line)) / 39, each line on a cell of its own,
// so that what one point reads cannot serve the next. The requests of a point are counted the same
// way on the office pipe, by running this program under strace on 40 and on 1 line.
// The summary printed at the end gives per group: time, requests, and time over the round trip measured
// beside each iteration (the machine's load changes from group to group); and the median group.
#include "grading/ExcelGrader.h"

#include "OfficeTestSupport.h"

#include <com/sun/star/awt/FontUnderline.hpp>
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

struct TGroup {
    const char* Name;
    std::function<std::string(int)> Line;  // the line of point i (from 0)
};

std::string Row(int i) { return std::to_string(i + 1); }

const std::vector<TGroup>& Groups() {
    static const std::vector<TGroup> groups = {
        {"Range.Text", [](int i) { return "10~A" + Row(i) + "~x"; }},
        {"Font.Color", [](int i) { return "13~A" + Row(i) + "~0"; }},
        {"Font.Name, Asian text", [](int i) { return "11~D" + Row(i) + "~x"; }},
        {"Font, 7 members a cell",
         [](int i) { return std::to_string(11 + i % 7) + "~A" + Row(i / 7) + "~x"; }},
        {"Font.Underline, 8 cells", [](int i) { return "17~A" + Row(i) + ":H" + Row(i) + "~x"; }},
        {"Border.LineStyle", [](int i) { return "20~A" + Row(i) + ":B" + Row(i) + "-1~x"; }},
        {"Interior.Color", [](int i) { return "30~C" + Row(i) + "~x"; }},
        {"NumberFormat", [](int i) { return "101~B" + Row(i) + "~x"; }},
        {"Alignment", [](int i) { return "102~B" + Row(i) + "~x"; }},
        {"Formula", [](int i) { return "100~E" + Row(i) + "~x"; }},
        {"ColumnWidth", [](int i) { return "107~B" + Row(i) + "~x"; }},
        {"Chart",
         [](int i) {
             static const char* ids[] = {"50", "51", "54", "56", "57", "58"};
             return std::string(ids[i % 6]) + "~1~x";
         }},
        {"Sheet", [](int i) { return std::to_string(150 + i % 3) + "~~x"; }},
    };
    return groups;
}

TStrings Lines(const TGroup& g, int n) {
    TStrings lines;
    for (int i = 0; i < n; ++i) lines.push_back(g.Line(i) + "~t~5~~0~");
    return lines;
}

// Rows 1..40 of varied cells, and one chart.
void Fill(const Reference<sheet::XSpreadsheetDocument>& doc) {
    for (int r = 1; r <= kPoints; ++r) {
        const std::string n = std::to_string(r);
        SetText(doc, "A" + n, "Row " + n);
        SetValue(doc, "B" + n, r * 1.5);
        SetText(doc, "D" + n, "标题" + n);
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

const std::string& Book() {
    static const std::string path = [] {
        UseOffice(true);
        const std::string p = TempDir() + "/Excelst.xls";
        auto doc = NewWorkbook();
        Fill(doc);
        SaveXlsAndClose(doc, p);
        TStrings warm = Lines(Groups()[0], 1);
        TExcelGrader::ExcelGrade(warm, p, 0);  // opens the workbook once
        return p;
    }();
    return path;
}

double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One synchronous UNO call that the office answers without work, a sheet's name: the median of n.
double MeasureRoundTrip(int n) {
    Book();
    auto doc = Reference<sheet::XSpreadsheetDocument>(lo::Documents(lo::DocKind::Spreadsheet).front(),
                                                      UNO_QUERY_THROW);
    Reference<container::XNamed> named(Sheet(doc), UNO_QUERY_THROW);
    std::vector<double> t;
    for (int i = 0; i < n; ++i) t.push_back(Seconds([&] { named->getName(); }));
    return Median(t);
}
double RoundTrip() {
    static const double rt = MeasureRoundTrip(400);
    return rt;
}

std::string Self() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Messages this program sends to the office for n lines of the group: the sends on the socket that
// connected to the office's pipe, as office-requests counts them. Its socket is found by its connect
// call, since strace cannot name a socket's peer everywhere (office-requests then counts 0).
long CountRequests(std::size_t group, int n) {
    const std::string log = TempDir() + "/strace.log";
    const std::string cmd = "strace -f -yy -e trace=connect,write,writev,sendmsg,sendto -o '" + log + "' '" +
                            Self() + "' --count-requests " + std::to_string(group) + " " + std::to_string(n) +
                            " '" + quarnel::office::Configuration().Pipe + "' '" + Book() +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::vector<std::string> sockets;
    for (const auto& l : lines) {
        const auto c = l.find("connect(");
        if (c == std::string::npos || l.find("sun_path=\"/tmp/OSL_PIPE") == std::string::npos ||
            l.find(") = 0") == std::string::npos)
            continue;
        const auto open = l.find("UNIX-STREAM:[", c), close = l.find(']', open);
        if (open != std::string::npos && close != std::string::npos)
            sockets.push_back(l.substr(open, close - open));
    }
    long count = 0;
    for (const auto& l : lines)
        if (l.find("connect(") == std::string::npos)
            for (const auto& sock : sockets)
                if (l.find(sock + "->") != std::string::npos || l.find(sock + "]") != std::string::npos)
                    ++count;
    return count;
}

struct TResult {
    std::string Group;
    double PointSeconds = 0;
    double Requests = -1;
    double RoundTrips = 0;  // the median of each iteration's point over the round trip measured beside it
};
std::vector<TResult>& Results() {
    static std::vector<TResult> r;
    return r;
}

void BM_RoundTrip(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(RoundTrip());
}
BENCHMARK(BM_RoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

// One point of a group on a warm office, its workbook open.
void BM_Point(benchmark::State& state) {
    const auto gi = static_cast<std::size_t>(state.range(0));
    const TGroup& g = Groups()[gi];
    state.SetLabel(g.Name);
    const std::string& path = Book();
    const TStrings many = Lines(g, kPoints), one = Lines(g, 1);
    std::vector<double> points, ratios;
    for (auto _ : state) {
        TStrings a = many, b = one;
        // The machine's load changes while the groups run: each iteration has its own round trip.
        const double rt = MeasureRoundTrip(60);
        const double tn = Seconds([&] { TExcelGrader::ExcelGrade(a, path, 0); });
        const double t1 = Seconds([&] { TExcelGrader::ExcelGrade(b, path, 0); });
        const double point = std::max(0.0, (tn - t1) / (kPoints - 1));
        points.push_back(point);
        ratios.push_back(point / rt);
        state.SetIterationTime(point);
    }
    const long rn = CountRequests(gi, kPoints), r1 = CountRequests(gi, 1);
    const double requests = rn < 0 || r1 < 0 ? -1 : static_cast<double>(rn - r1) / (kPoints - 1);
    const double point = Median(points);
    state.counters["requests"] = requests;
    state.counters["x_rt"] = Median(ratios);
    Results().push_back({g.Name, point, requests, Median(ratios)});
}
BENCHMARK(BM_Point)->DenseRange(0, 12)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(9);

// 40 points of the usual mix, graded with the workbook already open: time per grading.
void BM_GradePointWarm(benchmark::State& state) {
    const std::string& path = Book();
    const char* kinds[] = {"10~A1~标题",     "15~B1:B8~", "13~B2~0",  "20~A1:B8~1",
                           "101~B3~General", "102~B4~1",  "107~B5~0", "150~~Sheet1"};
    TStrings lines;
    for (int i = 0; i < 40; ++i) lines.push_back(std::string(kinds[i % 8]) + "~t~5~~0~");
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

void PrintSummary() {
    if (Results().empty()) return;
    const double rt = RoundTrip();
    std::printf("\nround trip %.1f us\n%-26s %10s %9s %8s\n", rt * 1e6, "group", "us/point", "requests",
                "x rt");
    std::vector<double> points, ratios;
    double worst = 0;
    for (const auto& r : Results()) {
        std::printf("%-26s %10.1f %9.1f %8.2f\n", r.Group.c_str(), r.PointSeconds * 1e6, r.Requests,
                    r.RoundTrips);
        points.push_back(r.PointSeconds);
        ratios.push_back(r.RoundTrips);
        worst = std::max(worst, r.RoundTrips);
    }
    std::printf("median point %.1f us = %.2f round trips; worst group %.2f round trips\n",
                Median(points) * 1e6, Median(ratios), worst);
}

// The counted child: grades n lines of a group on the parent's office and workbook, then exits.
int CountChild(char** argv) {
    const std::size_t group = std::stoul(argv[2]);
    const int n = std::stoi(argv[3]);
    quarnel::office::TOfficeConfig c;
    c.Pipe = argv[4];
    quarnel::office::Configure(c);
    TStrings lines = Lines(Groups().at(group), n);
    TExcelGrader::ExcelGrade(lines, argv[5], 0);
    // The bridge's statics would be torn down after the bridge itself; nothing here needs an orderly end.
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--count-requests") return CountChild(argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    EndOffice();
}
