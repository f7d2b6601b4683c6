// Login lookup on a large encrypted bank: open the candidate table, Locate the admission number
// typed in another letter case, read the name; beside it, the one indexed select that finds the row. The
// table object must not read the whole table, and the memory a run of lookups takes must not grow with the
// table: the argument is the number of candidates.
#include "platform/db/Database.h"
#include "session/ExamSchema.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quarnel::db;

constexpr int kCandidates = 100000;  // the contrast's bank

const std::vector<std::string> kFields = {"zkh",    "xm",    "zsj",        "status",  "xz1_fs",
                                          "pd_fs",  "dz_fs", "win_fs",     "word_fs", "excel_fs",
                                          "ppt_fs", "ie_fs", "Outlook_fs", "zf"};

std::string Zkh(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "KS%09d", i);
    return buf;
}

long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Built once per run, outside every timed loop; removed at exit.
class Bank {
  public:
    static Bank& Get(int candidates = kCandidates) {
        static std::map<int, std::unique_ptr<Bank>> banks;
        auto& b = banks[candidates];
        if (!b) {
            b.reset(new Bank(candidates));
            b->Warm();
        }
        return *b;
    }
    const ConnectionParams& Params() const { return FParams; }
    ~Bank() {
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }

  private:
    // The file read through once, so that the lookup and its floor, which run one after the other on the
    // same bank, both find it in the system's cache instead of the first paying the disk for both.
    void Warm() const {
        std::ifstream in(FParams.DataSource, std::ios::binary);
        std::vector<char> buffer(1 << 20);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        }
    }

    explicit Bank(int candidates) : FCandidates(candidates) {
        std::string templ = (std::filesystem::temp_directory_path() / "quarnel-bench-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        FDir = templ;
        FParams = {"sqlcipher", (FDir / "系统题库.db").string(), "", "bench-password"};
        // Built in a child, so the memory the build takes does not hide growth in the timed loop.
        pid_t child = fork();
        if (child < 0) std::abort();
        if (child == 0) {
            Build();
            std::_Exit(0);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
    }

    void Build() {
        Connection::CreateDatabase(FParams);
        Connection c;
        c.SetParams(FParams);
        c.Connect();
        c.CreateTable(
            quarnel::schema::CandidateInfo());  // the bank's own table, with its index on lower(zkh)
        c.BeginTransaction();
        const std::string memo(200, 'F');  // enciphered score lines take some room
        for (int i = 0; i < FCandidates; ++i)
            c.Execute(
                "insert into 考生信息 (zkh, xm, zsj, status, xz1_fs, word_fs, zf) "
                "values (:zkh, :xm, 5400, 'A1B2', :m, :m, 'C3D4')",
                {{"zkh", Zkh(i)}, {"xm", "考生" + std::to_string(i % 1000)}, {"m", memo}});
        c.Commit();
    }
    int FCandidates;
    std::filesystem::path FDir;
    ConnectionParams FParams;
};

void BM_LoginLookup(benchmark::State& state) {
    const int candidates = static_cast<int>(state.range(0));
    Bank& bank = Bank::Get(candidates);
    Connection conn;  // the bank connection stays open for the whole run, as the client's does
    conn.SetParams(bank.Params());
    conn.Connect();
    const long before = MaxRssKb();
    unsigned next = 12345;
    benchmark::IterationCount found = 0;
    for (auto _ : state) {
        next = next * 1103515245u + 12345u;
        std::string typed = Zkh(static_cast<int>(next % static_cast<unsigned>(candidates)));
        typed[0] = 'k';
        typed[1] = 's';
        Table t(conn, "考生信息");
        t.SetPersistentFields(kFields);
        t.Open();
        if (t.Locate("zkh", typed)) ++found;
        std::string xm = t.FieldByName("xm").AsString();
        benchmark::DoNotOptimize(xm);
    }
    if (found != state.iterations()) state.SkipWithError("a candidate was not found");
    state.counters["maxrss_growth_kB"] = static_cast<double>(MaxRssKb() - before);
    state.counters["maxrss_kB"] = static_cast<double>(MaxRssKb());
    state.counters["candidates"] = candidates;
}
BENCHMARK(BM_LoginLookup)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The floor of the lookup: the one indexed select that finds the candidate, on the same kind of connection.
void BM_IndexedSelect(benchmark::State& state) {
    const int candidates = static_cast<int>(state.range(0));
    Bank& bank = Bank::Get(candidates);
    Connection conn;
    conn.SetParams(bank.Params());
    conn.Connect();
    unsigned next = 12345;
    benchmark::IterationCount found = 0;
    for (auto _ : state) {
        next = next * 1103515245u + 12345u;
        const std::string typed = Zkh(static_cast<int>(next % static_cast<unsigned>(candidates)));
        const auto rows = conn.Select("select * from 考生信息 where lower(zkh) = lower(:v) limit 1",
                                      {{"v", Value(typed)}}, nullptr);
        if (!rows.empty()) ++found;
        benchmark::DoNotOptimize(rows);
    }
    if (found != state.iterations()) state.SkipWithError("a candidate was not found");
    state.counters["candidates"] = candidates;
}
BENCHMARK(BM_IndexedSelect)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// For contrast: what a dataset that kept the whole table would cost. Runs last, as it raises the peak.
void BM_WholeTableForContrast(benchmark::State& state) {
    Connection conn;
    conn.SetParams(Bank::Get().Params());
    conn.Connect();
    const long before = MaxRssKb();
    for (auto _ : state) {
        Query q(conn, "select * from 考生信息");
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.counters["maxrss_growth_kB"] = static_cast<double>(MaxRssKb() - before);
}
BENCHMARK(BM_WholeTableForContrast)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
