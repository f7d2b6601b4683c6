// Presentation grading: one grade point on a warm office over a mix of every check group, and a
// 30-point task from no office at all (start, open, grade, quit).
//   bench_ppt                     both, with the per-point figures
//   bench_ppt --write-key DIR     writes DIR/powerpointst.ppt and DIR/key40.txt, DIR/key1.txt for
//                                 counting requests: office-requests quarnel-admin grade powerpoint ...
#include "grading/PowerPointGrader.h"

#include "ImpressTestSupport.h"

#include <com/sun/star/animations/TransitionType.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/presentation/AnimationEffect.hpp>
#include <com/sun/star/presentation/ClickAction.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

namespace {

// Three slides with a few shapes each: text boxes with mixed and plain text, filled and animated
// rectangles, a line; transitions on two slides.
void Build(const std::string& path) {
    auto doc = NewPresentation(3);
    for (int s = 0; s < 3; ++s) {
        auto slide = Slide(doc, s);
        Set(slide, "Layout", Any(sal_Int16(20)));  // blank: the shapes below are 1, 2 and 3
        if (s < 2) Set(slide, "TransitionType", Any(animations::TransitionType::DISSOLVE));
        auto text = AddShape(doc, slide, "com.sun.star.drawing.TextShape", 1000, 1000, 9000, 2000);
        SetString(text, "Hello 你好\n第二段");
        Set(Characters(text, 0, 5), "CharWeight", Any(awt::FontWeight::BOLD));
        auto rect = AddShape(doc, slide, "com.sun.star.drawing.RectangleShape", 1000, 5000, 4000, 2000);
        SetString(rect, "R");
        Set(rect, "FillStyle", Any(drawing::FillStyle_SOLID));
        Set(rect, "FillColor", Any(sal_Int32(0xFF0000)));
        Set(rect, "OnClick", Any(presentation::ClickAction_NEXTPAGE));
        Animate(slide, rect, presentation::AnimationEffect_MOVE_FROM_LEFT);
        AddShape(doc, slide, "com.sun.star.drawing.LineShape", 1000, 9000, 4000, 0);
    }
    SavePptAndClose(doc, path);
}

// The mix: every check group on every slide, 40 points.
TStrings Lines(int count) {
    const char* kinds[] = {"11,{s}",   "13,{s}",    "16,{s}",    "19,{s}",   "12,",      "30,{s}-1",
                           "32,{s}-1", "34,{s}-1",  "33,{s}-1",  "42,{s}-1", "44,{s}-1", "48,{s}-1",
                           "90,{s}-1", "92,{s}-1",  "95,{s}-1",  "60,{s}-2", "63,{s}-2", "75,{s}-2",
                           "76,{s}-2", "100,{s}-2", "102,{s}-2", "31,{s}-3", "100,{s}-9"};
    TStrings lines;
    for (int i = 0; i < count; ++i) {
        std::string l = kinds[i % (sizeof kinds / sizeof *kinds)];
        const auto at = l.find("{s}");
        if (at != std::string::npos) l.replace(at, 3, std::to_string(i % 3 + 1));
        lines.push_back(l + ",key,t,5,,0,");
    }
    return lines;
}

const std::string& Presentation() {
    static const std::string path = [] {
        UseOffice(true);
        const std::string p = TempDir() + "/powerpointst.ppt";
        Build(p);
        return p;
    }();
    return path;
}

// 40 points with the presentation already open: time per point is the run's time over 40.
void BM_PptGradePointWarm(benchmark::State& state) {
    const std::string& path = Presentation();
    const TStrings lines = Lines(40);
    TStrings warm = lines;
    TPowerPointGrader::PptGrade(warm, path, 0);  // opens the presentation once
    for (auto _ : state) {
        TStrings run = lines;
        TPowerPointGrader::PptGrade(run, path, 0);
        benchmark::DoNotOptimize(run);
    }
    state.SetItemsProcessed(40 * state.iterations());
}
BENCHMARK(BM_PptGradePointWarm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Each point of the 40 timed on its own inside a grading run: the median and the 90th percentile.
void BM_PptPointMedian(benchmark::State& state) {
    const std::string& path = Presentation();
    const TStrings lines = Lines(40);
    std::vector<double> ms;
    for (auto _ : state) {
        TPowerPointGrader grade;
        grade.SetFileName(path);
        for (const auto& l : lines) {
            TGradeInfo info = ParseGradeInfo(l);
            const auto t0 = std::chrono::steady_clock::now();
            grade.FillKeyGradeInfo(info, 1);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            benchmark::DoNotOptimize(info);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["point_median_ms"] = ms[ms.size() / 2];
    state.counters["point_p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["point_max_ms"] = ms.back();
}
BENCHMARK(BM_PptPointMedian)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// One point alone on a warm office: the fixed cost of a grading run (attach, find the presentation).
void BM_PptGradeOnePointWarm(benchmark::State& state) {
    const std::string& path = Presentation();
    const TStrings lines = Lines(1);
    for (auto _ : state) {
        TStrings run = lines;
        TPowerPointGrader::PptGrade(run, path, 0);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_PptGradeOnePointWarm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// From no office: start it, open the presentation, grade 30 points, quit (the office ends).
void BM_Ppt30PointsCold(benchmark::State& state) {
    const std::string& path = Presentation();
    const TStrings lines = Lines(30);
    for (auto _ : state) {
        state.PauseTiming();
        lo::EndStartedOffice();
        state.ResumeTiming();
        TStrings run = lines;
        TPowerPointGrader::PptGrade(run, path, 1);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_Ppt30PointsCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-key") == 0) {
        UseOffice(true);
        const std::string dir = argv[2];
        Build(dir + "/powerpointst.ppt");
        for (int n : {1, 40}) {
            std::ofstream out(dir + "/key" + std::to_string(n) + ".txt");
            for (const auto& l : Lines(n)) out << l << "\n";
        }
        EndOffice();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndOffice();
}
