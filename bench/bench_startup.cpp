// Start-up of the exam client: from launch to the login window shown and painted, on a temporary
// installation (settings file and encrypted system bank). The cold run includes making the application
// object (fonts, platform plugin); the warm runs repeat everything after it, as a restarted login would.
#include "gui/ExamClock.h"
#include "gui/LoginWindow.h"
#include "gui/Startup.h"
#include "gui/toolkit/Application.h"
#include "support/Installation.h"

#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

using namespace quarnel;

int gArgc = 1;
char gName[] = "bench_startup";
char* gArgv[] = {gName, nullptr};
std::unique_ptr<ui::TApplication> gApp;

void ShowLogin(benchmark::State& state) {
    std::unique_ptr<TExamData> m = CreateDataModule();
    if (!m) {
        state.SkipWithError("settings could not be loaded");
        return;
    }
    InstallExamClock(*m);
    {
        TLoginWindow login{*m};
        login.show();
        if (!QTest::qWaitForWindowExposed(&login)) state.SkipWithError("login not shown");
        QCoreApplication::processEvents();  // the first paint
        benchmark::DoNotOptimize(login.isVisible());
    }
}

test::Installation& Inst() {
    static test::Installation inst;
    return inst;
}

void BM_ColdLaunchToLogin(benchmark::State& state) {
    qputenv("QUARNEL_CONFIG", Inst().Config().File.c_str());
    for (auto _ : state) {
        // One application at a time: a repetition ends the last one before it makes its own (a new one
        // made first would leave none once the old one's destructor has run).
        state.PauseTiming();
        gApp.reset();
        state.ResumeTiming();
        gApp = std::make_unique<ui::TApplication>(gArgc, gArgv);
        ui::SetApplicationTitle("QUARNEL无纸化考试系统");
        ShowLogin(state);
    }
}
BENCHMARK(BM_ColdLaunchToLogin)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WarmLaunchToLogin(benchmark::State& state) {
    for (auto _ : state) ShowLogin(state);
}
BENCHMARK(BM_WarmLaunchToLogin)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gApp.reset();
    return 0;
}
