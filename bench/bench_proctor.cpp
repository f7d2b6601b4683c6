// One refresh of the proctor's window over a room of 500 candidates: the room read from the bank (four
// selects, every record deciphered), the model replaced and the table painted. Offscreen, on a bank file
// and on the private server.
#include "RoomFixture.h"
#include "proctor/ProctorWindow.h"
#include "support/PgServer.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quarnel;

namespace {

constexpr int kRoom = 500;

void Refresh(benchmark::State& state, test::Backend backend) {
    test::Installation inst(backend);
    test::FillRoom(inst, kRoom);
    proctor::TProctorWindow w(inst.Config(), 3'600'000);
    w.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.Refresh();
        w.Table()->viewport()->repaint();
    }
    state.counters["candidates"] = static_cast<double>(w.Model().rowCount());
}

void BM_RefreshFileBank(benchmark::State& state) { Refresh(state, test::Backend::File); }
void BM_RefreshServerBank(benchmark::State& state) { Refresh(state, test::Backend::Server); }
BENCHMARK(BM_RefreshFileBank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshServerBank)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
