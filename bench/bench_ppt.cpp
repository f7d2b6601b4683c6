// Presentation grading: one grade point on a warm office over a mix of every check group, and a
// 30-point task from no office at all (start, open, grade, quit).
//   bench_ppt                     both, with the per-point figures
//   bench_ppt --write-key DIR     writes DIR/powerpointst.ppt and DIR/key40.txt, DIR/key1.txt, and
//                                 DIR/mixed.ppt with its font lines DIR/mixed.txt
// Per group the requests of a point are counted on the office pipe (PointBench.h).
#include "grading/PowerPointGrader.h"

#include "ImpressTestSupport.h"
#include "PointBench.h"

#include <com/sun/star/animations/TransitionType.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/frame/XModel.hpp>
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

// Every check group, each on the slides in turn.
const char* const kKinds[] = {"11,{s}",   "13,{s}",    "16,{s}",    "19,{s}",   "12,",      "30,{s}-1",
                              "32,{s}-1", "34,{s}-1",  "33,{s}-1",  "42,{s}-1", "44,{s}-1", "48,{s}-1",
                              "90,{s}-1", "92,{s}-1",  "95,{s}-1",  "60,{s}-2", "63,{s}-2", "75,{s}-2",
                              "76,{s}-2", "100,{s}-2", "102,{s}-2", "31,{s}-3", "100,{s}-9"};
constexpr std::size_t kKindCount = sizeof kKinds / sizeof *kKinds;

std::string Line(const char* kind, int i) {
    std::string l = kind;
    const auto at = l.find("{s}");
    if (at != std::string::npos) l.replace(at, 3, std::to_string(i % 3 + 1));
    return l + ",key,t,5,,0,";
}

// The mix: every check group on every slide, count points.
TStrings Lines(int count) {
    TStrings lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(Line(kKinds[static_cast<std::size_t>(i) % kKindCount], i));
    return lines;
}

constexpr int kPoints = 10;

// Each kind alone on the three slides in turn, then the mix.
const std::vector<TPointGroup>& Groups() {
    static const std::vector<TPointGroup> groups = [] {
        std::vector<TPointGroup> g;
        for (const char* kind : kKinds) g.push_back({kind, [kind](int i) { return Line(kind, i); }});
        g.push_back({"mix of a key",
                     [](int i) { return Line(kKinds[static_cast<std::size_t>(i) % kKindCount], i); }});
        return g;
    }();
    return groups;
}

void Grade(TPointLines& lines, const std::string& path) { TPowerPointGrader::PptGrade(lines, path, 0); }

std::vector<TGroupFigures>& Results() {
    static std::vector<TGroupFigures> r;
    return r;
}

// One office round trip (a presentation's URL).
double MeasureRoundTrip(int n) {
    Reference<frame::XModel> model(lo::Documents(lo::DocKind::Presentation).at(0), UNO_QUERY_THROW);
    return RoundTripOf([&] { model->getURL(); }, n);
}
double RoundTrip() {
    static const double rt = MeasureRoundTrip(400);
    return rt;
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

// One more point of a group: (10 points - 1 point) / 9, its requests on the office pipe (PointBench.h)
// and its time over the round trip measured beside it.
void BM_PptGroupPoint(benchmark::State& state) {
    const auto gi = static_cast<std::size_t>(state.range(0));
    const TPointGroup& g = Groups()[gi];
    state.SetLabel(g.Name);
    const std::string& path = Presentation();
    TStrings warm = GroupLines(g, 1);
    Grade(warm, path);
    Results().push_back(
        MeasureGroupPoint(state, gi, g, kPoints, path, Grade, [] { return MeasureRoundTrip(60); }));
}
BENCHMARK(BM_PptGroupPoint)
    ->DenseRange(0, static_cast<int>(kKindCount))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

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
        // and texts whose weights differ by script, with their font lines
        auto doc = NewPresentation(1);
        auto slide = Slide(doc, 0);
        Set(slide, "Layout", Any(sal_Int16(20)));
        const std::size_t shapes = AddMixedScriptBold(doc, slide).size();
        SavePptAndClose(doc, dir + "/mixed.ppt");
        std::ofstream out(dir + "/mixed.txt");
        for (std::size_t k = 1; k <= shapes; ++k)
            for (int id = 30; id <= 41; ++id) out << id << ",1-" << k << ",key,t,5,,0,\n";
        EndOffice();
        return 0;
    }
    if (RunCountChild(argc, argv, Groups(), Grade)) return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!Results().empty()) PrintFigures("presentation", RoundTrip(), Results());
    EndOffice();
}
