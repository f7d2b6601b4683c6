// One grade point on a warm office, and the attach-open-grade-quit cycle from cold.
#include "grading/uExcelGrade.h"

#include "OfficeTestSupport.h"

#include <benchmark/benchmark.h>

using namespace quarnel;
using namespace quarnel::office::test;

namespace {

const std::string& Book() {
    static const std::string path = [] {
        UseOffice(true);
        const std::string p = TempDir() + "/Excelst.xls";
        auto doc = NewWorkbook();
        for (int r = 1; r <= 40; ++r) SetValue(doc, "B" + std::to_string(r), r);
        SetText(doc, "A1", "标题");
        SaveXlsAndClose(doc, p);
        return p;
    }();
    return path;
}

// 40 points of the usual mix, graded with the workbook already open: time per point.
void BM_GradePointWarm(benchmark::State& state) {
    const std::string& path = Book();
    const char* kinds[] = {"10~A1~标题", "15~B1:B8~", "13~B2~0", "20~A1:B8~1", "101~B3~General",
                           "102~B4~1", "107~B5~0", "150~~Sheet1"};
    TStrings lines;
    for (int i = 0; i < 40; ++i) lines.push_back(std::string(kinds[i % 8]) + "~t~5~~0~");
    TStrings warm = lines;
    TExcelGrade::ExcelGrade(warm, path, 0);  // opens the workbook once
    for (auto _ : state) {
        TStrings run = lines;
        TExcelGrade::ExcelGrade(run, path, 0);
        benchmark::DoNotOptimize(run);
    }
    state.SetItemsProcessed(40 * state.iterations());  // items: grade points
}
BENCHMARK(BM_GradePointWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// From no office: start it, open the workbook, grade one point, quit (the office ends).
void BM_ColdCycle(benchmark::State& state) {
    const std::string& path = Book();
    for (auto _ : state) {
        state.PauseTiming();
        lo::EndStartedOffice();
        state.ResumeTiming();
        TStrings run{"10~A1~标题~t~5~~0~"};
        TExcelGrade::ExcelGrade(run, path, 1);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_ColdCycle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndOffice();
}
