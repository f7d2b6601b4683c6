// Word grade points on a warm office (40 points of mixed groups, and each group alone: time, requests
// on the office pipe and time over one round trip), and a 30-point task from cold: start the office,
// open the document, grade, close and quit.
#include "grading/WordGrader.h"

#include "PointBench.h"
#include "WriterTestSupport.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace quarnel;
using namespace quarnel::office::test;
using namespace com::sun::star;
using css::uno::UNO_QUERY_THROW;

namespace {

// A task document of the usual size: a title, twelve paragraphs of body text, a header, a table.
const std::string& Document() {
    static const std::string path = [] {
        UseOffice(true);
        const std::string p = TempDir() + "/wordst.doc";
        auto doc = NewTextDocument();
        auto page = PageStyle(doc);
        Set(page, "HeaderIsOn", Any(true));
        Reference<text::XText>(Get(page, "HeaderText"), UNO_QUERY_THROW)
            ->setString(lo::FromUtf8("计算机基础"));
        auto title = AddParagraph(doc, "计算机的发展");
        Set(title, "CharFontNameAsian", Any(lo::FromUtf8("黑体")));
        Set(title, "CharWeightAsian", Any(awt::FontWeight::BOLD));
        Set(title, "ParaAdjust", Any(sal_Int16(style::ParagraphAdjust_CENTER)));
        for (int i = 1; i <= 12; ++i)
            AddParagraph(doc, "第" + std::to_string(i) +
                                  "段：世界上第一台电子数字计算机于1946年诞生，计算机经历了电子管、"
                                  "晶体管、集成电路和大规模集成电路四个发展阶段。");
        auto at = AddParagraph(doc, "表格");
        Reference<text::XTextTable> table(Reference<lang::XMultiServiceFactory>(doc, UNO_QUERY_THROW)
                                              ->createInstance("com.sun.star.text.TextTable"),
                                          UNO_QUERY_THROW);
        table->initialize(3, 3);
        doc->getText()->insertTextContent(at->getEnd(), Reference<text::XTextContent>(table.get()), false);
        AddParagraph(doc, "结束");
        SaveDocAndClose(doc, p);
        return p;
    }();
    return path;
}

// The mix of a typical key: mostly located text, some paragraph and document checks.
const char* const kMix[] = {"11,计算机的发展",
                            "12,计算机的发展",
                            "15,计算机的发展",
                            "53,计算机的发展",
                            "13,第3段",
                            "57,第4段",
                            "54,第5段",
                            "58,第6段",
                            "71,第7段",
                            "90,第8段",
                            "201,计算机",
                            "450,第9段-第10段",
                            "132,",
                            "151,1",
                            "191,",
                            "183,"};

TStrings Lines(const std::vector<std::string>& kinds, int n) {
    TStrings lines;
    for (int i = 0; i < n; ++i)
        lines.push_back(kinds[static_cast<std::size_t>(i) % kinds.size()] + ",,t,5,,0,");
    return lines;
}

constexpr int kPoints = 11;

// A check on located text, point i on paragraph i + 1: what one point reads cannot serve the next.
TPointGroup OnText(const char* name, const std::string& id) {
    return {name, [id](int i) { return id + ",第" + std::to_string(i + 1) + "段,,t,5,,0,"; }};
}
TPointGroup Cycle(const char* name, std::vector<std::string> kinds) {
    return {name, [kinds = std::move(kinds)](int i) {
                return kinds[static_cast<std::size_t>(i) % kinds.size()] + ",,t,5,,0,";
            }};
}

const std::vector<TPointGroup>& Groups() {
    static const std::vector<TPointGroup> groups = {
        OnText("Font.Name", "11"),
        OnText("Font.Bold", "15"),
        {"Font, 4 checks a text",
         [](int i) {
             static const char* ids[] = {"11", "12", "15", "13"};
             return std::string(ids[i % 4]) + ",第" + std::to_string(i / 4 + 1) + "段,,t,5,,0,";
         }},
        OnText("ParagraphFormat.Alignment", "53"),
        OnText("SpaceBefore", "54"),
        OnText("DropCap.Position", "58"),
        OnText("TextColumns.Count", "71"),
        OnText("Borders.Enable", "90"),
        OnText("occurrence count", "201"),
        {"paragraph order",
         [](int i) {
             return "450,第" + std::to_string(i + 1) + "段-第" + std::to_string(i + 2) + "段,,t,5,,0,";
         }},
        Cycle("PageSetup", {"131,", "132,", "133,", "134,", "135,"}),
        Cycle("Table", {"151,1", "152,1", "153,1"}),
        Cycle("Header", {"191,", "192,"}),
        Cycle("PageNumbers", {"181,", "182,", "183,", "184,", "185,", "186,"}),
        Cycle("mix of a key", std::vector<std::string>(std::begin(kMix), std::end(kMix))),
    };
    return groups;
}

void Grade(TPointLines& lines, const std::string& path) { TWordGrader::WordGrade(lines, path, 0); }

std::vector<TGroupFigures>& Results() {
    static std::vector<TGroupFigures> r;
    return r;
}

// One office round trip (a document's URL), the unit for the figures below.
double MeasureRoundTrip(int n) {
    Reference<frame::XModel> model(lo::Documents(lo::DocKind::Text).at(0), UNO_QUERY_THROW);
    return RoundTripOf([&] { model->getURL(); }, n);
}
double RoundTrip() {
    static const double rt = MeasureRoundTrip(400);
    return rt;
}

void GradeWarm(benchmark::State& state, const TStrings& lines) {
    const std::string& path = Document();
    TStrings warm = lines;
    TWordGrader::WordGrade(warm, path, 0);  // opens the document once
    for (auto _ : state) {
        TStrings run = lines;
        TWordGrader::WordGrade(run, path, 0);
        benchmark::DoNotOptimize(run);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(lines.size()) *
                            state.iterations());  // items: grade points
}

// 40 points of mixed groups with the document open: the time per point is the time over 40.
void BM_WordPointsWarm(benchmark::State& state) {
    GradeWarm(state, Lines(std::vector<std::string>(std::begin(kMix), std::end(kMix)), 40));
}
BENCHMARK(BM_WordPointsWarm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OneRoundTrip(benchmark::State& state) {
    const std::string& path = Document();
    TStrings warm{"11,计算机的发展,,t,5,,0,"};
    TWordGrader::WordGrade(warm, path, 0);
    for (auto _ : state) state.SetIterationTime(RoundTrip());
}
BENCHMARK(BM_OneRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

// Each group alone: the cost of one more point of the group, (11 points - 1 point) / 10, which leaves
// out what a grading run pays once (attach, find the document, report); its requests counted the same
// way on the office pipe (PointBench.h), and its time over the round trip measured beside it.
void BM_WordGroupPoint(benchmark::State& state) {
    const auto gi = static_cast<std::size_t>(state.range(0));
    const TPointGroup& g = Groups()[gi];
    state.SetLabel(g.Name);
    const std::string& path = Document();
    TStrings warm = GroupLines(g, 1);
    Grade(warm, path);
    Results().push_back(
        MeasureGroupPoint(state, gi, g, kPoints, path, Grade, [] { return MeasureRoundTrip(60); }));
}
BENCHMARK(BM_WordGroupPoint)
    ->DenseRange(0, 14)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

// From no office: 30 points of the mix with a progress window (the office is quit at the end).
void BM_WordTaskCold(benchmark::State& state) {
    const std::string& path = Document();
    const TStrings lines = Lines(std::vector<std::string>(std::begin(kMix), std::end(kMix)), 30);
    for (auto _ : state) {
        state.PauseTiming();
        lo::EndStartedOffice();
        state.ResumeTiming();
        TStrings run = lines;
        TWordGrader::WordGrade(run, path, 1);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_WordTaskCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (RunCountChild(argc, argv, Groups(), Grade)) return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!Results().empty()) PrintFigures("word processor", RoundTrip(), Results());
    EndOffice();
}
