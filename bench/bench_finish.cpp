// The whole final grading of the demo paper (objective sections, the folder, the workbook, the
// presentation and the document), as the client's hand-in runs it: on a warm office and from cold, each
// beside its floor measured in the same run, iteration by iteration: from cold one office start, the three
// task documents loaded and closed and the office ended; warm the three loads alone, on an office that
// has loaded them once before the first iteration. The time shown is the grading's alone; the counter
// floor_ratio is the grading's time over its floor's.
#include "OfficeTestSupport.h"
#include "admin/AdminOps.h"
#include "common/Progress.h"
#include "platform/office/Automation.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/FinalGrading.h"
#include "session/RecordWrites.h"
#include "session/Sections.h"
#include "session/Session.h"
#include "session/SessionBuild.h"

#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

using namespace quarnel;
namespace fs = std::filesystem;
namespace ot = quarnel::office::test;
using namespace com::sun::star;

namespace {

constexpr const char* kZkh = "01010000001";

// The demo installation with a session of its first candidate whose folder holds the model answers.
struct TDemo {
    std::string Dir;
    std::unique_ptr<TExamData> Dm;
    int Sections = 0;  // sections graded
};

void Convert(const std::string& dir, const std::string& source, const std::string& format,
             const fs::path& to) {
    const std::string cmd = "soffice --headless --norestore --nolockcheck '-env:UserInstallation=file://" +
                            dir + "/convert-profile' --convert-to " + format + " --outdir '" + dir +
                            "/converted' '" + source + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("conversion failed: " + source);
    fs::copy_file(fs::path(dir) / "converted" / (fs::path(source).stem().string() + "." + format), to,
                  fs::copy_options::overwrite_existing);
}

TDemo& Demo() {
    static TDemo demo = [] {
        TDemo d;
        d.Dir = (fs::temp_directory_path() / ("quarnel-bench-finish-" + std::to_string(::getpid()))).string();
        fs::create_directories(d.Dir);
        const std::string src = QUARNEL_SOURCE_DIR;
        if (std::system(("bash '" + src + "/demo/build-demo.sh' '" + QUARNEL_ADMIN_BIN + "' '" + d.Dir +
                         "/demo' >/dev/null")
                            .c_str()) != 0)
            throw std::runtime_error("the demo could not be built");
        d.Dm = std::make_unique<TExamData>(Settings::Load(d.Dir + "/demo/quarnel.conf"));
        TExamData& m = *d.Dm;
        SetSysConfig(m);
        // The login as the client makes it, then a new session.
        if (!LocateCandidate(m, kZkh))
            throw std::runtime_error("the demo has no candidate " + std::string(kZkh));
        TakeLocatedCandidate(m);
        m.ksStatus = 1;
        StartExamSession(m);
        // The model answers.
        const fs::path base = fs::path(m.KsPath) / "练习";
        fs::create_directories(base / "成绩");
        fs::remove(base / "资料" / "旧文件.txt");
        shell::WriteFile(base / "笔记.txt", "计算机基础");
        fs::permissions(base / "说明.txt",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        {
            uno::Reference<sheet::XSpreadsheetDocument> book(
                office::lo::Load(m.KsPath + "/Excelst.xls", office::DocKind::Spreadsheet),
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
        office::lo::EndStartedOffice();
        Convert(d.Dir, src + "/demo/powerpointst-answer.fodp", "ppt",
                fs::path(m.KsPath) / "powerpointst.ppt");
        Convert(d.Dir, src + "/demo/wordst-answer.fodt", "doc", fs::path(m.KsPath) / "wordst.doc");
        d.Sections = static_cast<int>(FinalGradingKinds().size());
        return d;
    }();
    return demo;
}

void Grade(benchmark::State& state) {
    TDemo& d = Demo();
    const std::int32_t handle = TProcessManager::BeginProcess("", 0, 100, -1);
    const TFinalGradingResult r = RunFinalGrading(*d.Dm, handle);
    TProcessManager::EndProcess(handle);
    for (const TSectionFailure& f : r.Failures) state.SkipWithError(f.Error.c_str());
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The three task documents loaded and closed on the running office.
void ThreeLoads() {
    const TDemo& d = Demo();
    const std::pair<const char*, office::DocKind> docs[] = {
        {"wordst.doc", office::DocKind::Text},
        {"Excelst.xls", office::DocKind::Spreadsheet},
        {"powerpointst.ppt", office::DocKind::Presentation}};
    for (const auto& [name, kind] : docs) ot::Close(office::lo::Load(d.Dm->KsPath + "/" + name, kind));
}

void Counters(benchmark::State& state, double seconds, double floorSeconds) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorSeconds / n * 1000.0;
    state.counters["floor_ratio"] = seconds / floorSeconds;
    state.counters["sections"] = Demo().Sections;
}

// The office runs already (a candidate's office, or the one that a previous grading kept): the grading's
// own office start and end cost nothing. Such an office has had the three documents open: a fresh one
// spends some 200 ms more on its first load of each kind, which the first grading would pay and the
// floor, measured after it, never.
void BM_FinalGradingWarm(benchmark::State& state) {
    Demo();
    office::TOfficeKeepAlive hold;
    office::lo::Desktop(true);
    ThreeLoads();
    double seconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Grade(state);
        const double graded = Since(t0);
        seconds += graded;
        state.SetIterationTime(graded);
        t0 = Clock::now();
        ThreeLoads();
        floorSeconds += Since(t0);
    }
    Counters(state, seconds, floorSeconds);
}
BENCHMARK(BM_FinalGradingWarm)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// No office at the hand-in: the grading starts one and ends it afterwards.
void BM_FinalGradingCold(benchmark::State& state) {
    Demo();
    office::lo::EndStartedOffice();
    double seconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Grade(state);
        const double graded = Since(t0);
        seconds += graded;
        state.SetIterationTime(graded);
        if (office::lo::StartedPid() != 0) state.SkipWithError("the grading left its office running");
        t0 = Clock::now();
        office::lo::Desktop(true);
        ThreeLoads();
        office::lo::EndStartedOffice();
        floorSeconds += Since(t0);
    }
    Counters(state, seconds, floorSeconds);
}
BENCHMARK(BM_FinalGradingCold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    ot::UseOffice(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ot::EndOffice();
    std::error_code ec;
    fs::remove_all(Demo().Dir, ec);
    return 0;
}
