// The paper draw with a strategy of 60 questions into a connected candidate database, and the whole
// session build, on banks of 1 000, 10 000 and 100 000 questions: the argument is the bank's size.
#include "admin/AdminOps.h"
#include "session/ExamData.h"
#include "session/SessionBuild.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace quarnel;
namespace fs = std::filesystem;

// Kinds and their shares of the bank, per 10 000 questions.
constexpr struct {
    char kind;
    // The seven counts add up to 10 000, so the bank gets exactly the requested number of
    // questions at the three sizes used.
    int count;
} kBank[] = {{'A', 4000}, {'X', 3000}, {'C', 100}, {'D', 900}, {'E', 700}, {'F', 700}, {'G', 600}};

// 60 questions, no item above 10.
constexpr const char* kStrategy =
    "1,单选,3,1,A%,10,2,A%,10,3,A%,10,\r\n"
    "2,多选,2,1,X%,10,2,X%,10,\r\n"
    "3,打字,1,1,C%,1,\r\n"
    "4,操作,4,1,D%,5,2,E%,5,3,F%,5,4,G%,4,\r\n";

// Owns a temporary installation with a filled question bank and one candidate's data module on it;
// the destructor removes the folder.
class Fixture {
  public:
    explicit Fixture(int questions) {
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/quarnel-bench-paper-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        FDir = tmpl;
        admin::ExamConfig config;
        config.RetryPassword = "r";
        config.ContinuePassword = "c";
        config.Strategy = kStrategy;
        FSettings = admin::InitInstallation(FDir + "/inst", config);

        db::Connection bank;
        admin::ConnectBank(FSettings, bank);
        // One transaction spans the whole fill, so up to 100 000 inserts share a single commit.
        bank.BeginTransaction();
        const std::string text(400, 'q');
        // Scales each share by integer division: kind C at 1 000 questions gives 100 * 1000 /
        // 10000 = 10 rows, C00000 to C00009.
        for (const auto& k : kBank)
            for (int i = 0; i < static_cast<int>(static_cast<long>(k.count) * questions / 10000); ++i) {
                char no[16];
                std::snprintf(no, sizeof no, "%c%05d", k.kind, i);
                bank.Execute(
                    "insert into 试题 (st_no, st_lr, st_item1, st_item2, st_item3, st_item4, st_da, st_hj, "
                    "st_da1, "
                    "st_comment) values (:no, :lr, 'a', 'b', 'c', 'd', '1', :hj, :da1, 'c')",
                    {{"no", db::Value(no)},
                     {"lr", db::Value(text)},
                     {"hj", db::Value("1,f,,\r\n")},
                     {"da1", db::Value("1,f,-1,有,10,,0,")}});
            }
        bank.Commit();

        // Created only after the commit, so the module starts on a complete bank.
        FDm = std::make_unique<TExamData>(FSettings);
        FDm->kszkh = "0101A000001";
        FDm->ksxm = "考生";
        FDm->kssj = 5400;
        // The folder is derived from kszkh, which must be set first.
        FDm->KsPath = FDm->WorkFolderOf(FDm->kszkh);
    }
    ~Fixture() {
        // Destroys the data module while its installation folder still exists.
        FDm.reset();
        // With an error code, a failed removal doesn't throw out of the destructor.
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }

    TExamData& Data() { return *FDm; }

  private:
    std::string FDir;
    Settings FSettings;
    std::unique_ptr<TExamData> FDm;
};

// One bank per size, kept for the run, each with its data module.
Fixture& Shared(int questions) {
    static std::map<int, std::unique_ptr<Fixture>> banks;
    // A new size yields a null pointer here, so the costly fill runs once per size, outside the
    // timed loops.
    auto& f = banks[questions];
    if (!f) f = std::make_unique<Fixture>(questions);
    return *f;
}

void BM_DrawExamPaper(benchmark::State& state) {
    TExamData& m = Shared(static_cast<int>(state.range(0))).Data();
    BuildExamSession(m);  // a connected candidate database
    for (auto _ : state) {
        DrawExamPaper(m);
        state.PauseTiming();
        // Untimed reset: closes the table and deletes the drawn rows, so the next draw doesn't add
        // to the previous paper.
        m.TbKsStk.Close();
        m.ksconn.Execute("delete from 考生试题");
        state.ResumeTiming();
    }
    state.counters["questions"] = 60;
}
BENCHMARK(BM_DrawExamPaper)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildExamSession(benchmark::State& state) {
    TExamData& m = Shared(static_cast<int>(state.range(0))).Data();
    // Repeats on the same module with no reset in between, so each pass after the first rebuilds
    // over an existing session.
    for (auto _ : state) BuildExamSession(m);
}
BENCHMARK(BM_BuildExamSession)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
