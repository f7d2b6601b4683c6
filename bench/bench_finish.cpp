// The whole final grading of the demo paper (objective sections, the folder, the workbook, the
// presentation and the document), as the client's hand-in runs it: on a
// warm office and from cold, against one office start plus three document loads in the same run.
// The fixed waits that grading prescribes (100 ms after every file-system grade point) are counted
// apart from the real work: see the counters waits_ms and work_ms.
#include "OfficeTestSupport.h"
#include "admin/AdminOps.h"
#include "common/Lines.h"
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
    std::int64_t WaitMs = 0;  // the prescribed pauses of one grading
    int Sections = 0;         // sections graded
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
        m.kszkh = kZkh;
        m.ksxm = "张小明";
        m.kssj = 5400;
        m.ksStatus = 1;
        m.KsPath = m.WorkFolderOf(kZkh);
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
        // The folder task's pauses: one per grade point.
        const auto rows = m.ksconn.Select("select st_da1 from 考生试题 where st_no like 'D%'", {}, nullptr);
        if (!rows.empty())
            d.WaitMs = 100 * static_cast<std::int64_t>(SplitLines(rows[0].Values[0].AsText()).size());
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

void Counters(benchmark::State& state, double seconds) {
    const TDemo& d = Demo();
    const double perRun = seconds / static_cast<double>(state.iterations()) * 1000.0;
    state.counters["waits_ms"] = static_cast<double>(d.WaitMs);
    state.counters["work_ms"] = perRun - static_cast<double>(d.WaitMs);
    state.counters["sections"] = d.Sections;
}

// The office runs already (a candidate's office, or the one that a previous grading kept): the grading's
// own office start and end cost nothing.
void BM_FinalGradingWarm(benchmark::State& state) {
    Demo();
    office::TOfficeKeepAlive hold;
    office::lo::Desktop(true);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Grade(state);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Counters(state, seconds);
}
BENCHMARK(BM_FinalGradingWarm)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// No office at the hand-in: the grading starts one and ends it afterwards.
void BM_FinalGradingCold(benchmark::State& state) {
    Demo();
    office::lo::EndStartedOffice();
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Grade(state);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (office::lo::StartedPid() != 0) state.SkipWithError("the grading left its office running");
    }
    Counters(state, seconds);
}
BENCHMARK(BM_FinalGradingCold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: one office start, the three task documents loaded and closed, the office ended.
void BM_OfficeStartAndThreeLoads(benchmark::State& state) {
    TDemo& d = Demo();
    office::lo::EndStartedOffice();
    const std::pair<const char*, office::DocKind> docs[] = {
        {"wordst.doc", office::DocKind::Text},
        {"Excelst.xls", office::DocKind::Spreadsheet},
        {"powerpointst.ppt", office::DocKind::Presentation}};
    for (auto _ : state) {
        office::lo::Desktop(true);
        for (const auto& [name, kind] : docs) ot::Close(office::lo::Load(d.Dm->KsPath + "/" + name, kind));
        office::lo::EndStartedOffice();
    }
}
BENCHMARK(BM_OfficeStartAndThreeLoads)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
