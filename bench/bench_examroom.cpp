// An exam room against one PostgreSQL bank: many workstations, each a thread with its own connection and
// candidate, do what an exam does to the bank, with the exam's minutes compressed:
//   login lookup (table open + Locate), sysconfig, StartExam's seven initial section lines and status,
//   the remaining time saved every minute, the typing line, the final section lines and the total.
// At the end every workstation's record must decode to exactly what it wrote, and no other record may
// have changed. The outage variant stops the server in the middle of the exam and starts it again:
// the statements that met it fail, the workstations go on, and nothing written before it is lost.
//
// Arguments: workstations; candidates in the bank (at least the workstations); milliseconds per exam
// minute; exam minutes; clocks (n: each workstation logs in at a random moment of the first n minutes and
// its clock starts at its own login, so the minute saves spread over the minute as in a real room, and
// the hand-ins over n minutes as the logins were; a room is seated over several minutes, so 1 puts a
// whole room's logins, and later its hand-ins, into one minute; 0: the worst case, every workstation logs
// in at once and every clock saves in the same millisecond);
// index (1: the bank as the schema builds it; 0: without the index on zkh, as banks were before it); seal
// (1: each workstation seals its work as the client does: the session build's seal, the minute's check
// with one task document saved every fifth minute in turn, the leave of the operation tasks half way and
// the hand-in's seal; the documents are random bytes of the demo's sizes, 9 KB, 6 KB and 451 KB, with a
// 12 KB candidate database and a small task folder; 0: no seal, as before).
// pooler (1: the workstations reach the bank through a PgBouncer in transaction pooling, 40 server
// connections behind it, on a server of max_connections 100; 0: each holds a server connection).
//
// Every workstation connects before the room starts, as many at a time as the machine has cores, and the
// connect is reported apart (connect_*): in one process, 500 password handshakes (SCRAM, about 11 ms of
// client processor each, several times that when the threads contend in the hashing library) saturate every
// core of this machine for seconds, a load that a real room spreads over 500 machines. Left inside the exam,
// it would measure the bench's own processor, not the bank.
#include "common/FieldCipher.h"
#include "common/Settings.h"
#include "platform/shell/Shell.h"
#include "session/ExamData.h"
#include "session/RecordWrites.h"
#include "session/WorkSeal.h"
#include "support/PgBouncer.h"
#include "support/PgServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <latch>
#include <map>
#include <mutex>
#include <random>
#include <semaphore>
#include <thread>

namespace {

using namespace quarnel;
using Clock = std::chrono::steady_clock;

enum Stmt {
    kConnect,
    kOpen,
    kLocate,
    kSysconfig,
    kInitLine,
    kStatus,
    kTimeSave,
    kTypingLine,
    kSectionLine,
    kTotal,
    kSealFull,
    kSealMinute,
    kCount
};
const char* const kStmtNames[kCount] = {"connect",   "open",   "locate",    "sysconfig",
                                        "init_line", "status", "time_save", "typing",
                                        "section",   "total",  "seal_full", "seal_minute"};

const std::vector<std::string> kColumns = {"zkh",   "xm",     "zsj",     "status",   "xz1_fs", "pd_fs",
                                           "dz_fs", "win_fs", "word_fs", "excel_fs", "ppt_fs", "zf"};

std::string Zkh(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0101E%06d", i);
    return buf;
}

// What one workstation wrote last into its record, column by column (plain values).
using Record = std::map<std::string, std::string>;

struct Room {
    // The candidates beyond the workstations are registered and never log in: they must stay untouched.
    Room(int workstations, int candidates, bool keyIndex, bool pooler)
        : Server(test::PgServer::Options{pooler ? 100 : workstations + 50, true}) {
        const auto account = Server.NewAccount(admin::RandomSecret(20));
        Dir = std::make_unique<test::TempDir>();
        const std::string location = Server.NewDatabase(account);
        Config = admin::InitInstallation(Dir->Path() + "/inst", test::Installation::DefaultConfig(), location,
                                         account.User, account.Password);
        if (pooler) {
            Bouncer = std::make_unique<test::PgBouncer>(
                Server, std::vector{account},
                test::PgBouncer::Options{"transaction", workstations + 100, 40});
            Config.BankLocation = Bouncer->Through(location);
        }
        // The handshakes are the bench's own processor load, reported apart (connect_*): on a busy machine
        // they may take longer than a workstation's connect bound.
        Config.Bank.ConnectTimeout = 120;
        db::Connection bank;
        admin::ConnectBank(Config, bank);
        bank.BeginTransaction();
        for (int i = 0; i < std::max(candidates, workstations); ++i)
            admin::AddCandidate(Config, bank, Zkh(i), "考生" + std::to_string(i), 5400);
        if (!keyIndex) bank.Execute("drop index \"考生信息_zkh_key\"");
        bank.Commit();
        // What the server's own statistics collector would have done by the exam.
        bank.Execute("analyze 考生信息");
    }
    test::PgServer Server;
    std::unique_ptr<test::PgBouncer> Bouncer;
    std::unique_ptr<test::TempDir> Dir;
    Settings Config;
};

// Every record of the bank, decoded.
std::map<std::string, Record> ReadAll(const Settings& s) {
    db::Connection bank;
    admin::ConnectBank(s, bank);
    std::vector<std::string> cols;
    const Codepage cp(s.Codepage);
    std::map<std::string, Record> out;
    for (const auto& row : bank.Select("select * from 考生信息", {}, &cols)) {
        Record r;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const std::string raw = row.Values[i].AsText();
            const bool enciphered = cols[i] == "status" || cols[i] == "zf" || cols[i].ends_with("_fs");
            r[cols[i]] = enciphered ? DecodeField(raw, s.FieldKey, cp) : raw;
        }
        out[r["zkh"]] = std::move(r);
    }
    return out;
}

struct Workstation {
    int Index = 0;
    std::array<std::vector<double>, kCount> Micros;  // latency of each statement that succeeded
    struct Error {
        std::string Text;
        Clock::time_point Start, End;
    };
    std::vector<Error> Errors;
    Record Wrote;    // the last successful write of each column
    Record Started;  // what StartExam wrote
    bool LoggedIn = false;
    std::uint64_t SealedBytes = 0;  // the items' plain bytes this workstation sealed
    int SealFailures = 0;
};

std::counting_semaphore<>& Connecting() {
    static std::counting_semaphore<> turns(std::max(1u, std::thread::hardware_concurrency()));
    return turns;
}

class Exam {
  public:
    Exam(const Settings& s, Workstation& w) : FM(s), FW(w) {}

    // Every workstation connects; then it logs in and starts its exam at its own phase within the first
    // minutes (spread), or all together before the room's clock starts (the worst case). Each clock runs
    // from its workstation's login, so the minute saves come at the workstation's own phase, or every
    // save of a minute in the same millisecond. The phase also sets when the workstation hands in.
    void Run(int minutes, std::chrono::milliseconds minute, std::chrono::microseconds phase, bool spread,
             bool seal, std::latch& connected, std::latch& ready) {
        FSeal = seal;
        Measure(kConnect, {}, {}, [&] {
            // As many handshakes at a time as this machine has cores: a room spreads them over its machines.
            Connecting().acquire();
            try {
                FM.sysconn.Connect();
            } catch (...) {
                Connecting().release();
                throw;
            }
            Connecting().release();
        });
        connected.arrive_and_wait();
        auto start = [&] {
            Login();
            if (FW.LoggedIn) StartExam();
        };
        if (!spread) start();
        ready.arrive_and_wait();
        std::this_thread::sleep_for(phase);
        if (spread) start();
        if (!FW.LoggedIn) return;
        const auto begin = Clock::now();
        int kssj = 5400;
        for (int m = 1; m <= minutes; ++m) {
            std::this_thread::sleep_until(begin + m * minute);
            kssj -= 60;
            // The clock's save: a failure is reported and the next minute goes on.
            Measure(kTimeSave, "zsj", std::to_string(kssj), [&] { WriteRemainingTime(FM, kssj); });
            if (m == 2 * minutes / 3) Write(kTypingLine, 2, Line(2));
            if (!FSeal) continue;
            // The candidate saved a document since the last minute: every fifth minute, in turn.
            if ((m + FW.Index) % 5 == 0) SaveDocument(kDocuments[static_cast<std::size_t>((m / 5) % 3)]);
            Seal(kSealMinute, TSealEvent::Minute);
            if (m == minutes / 2) Seal(kSealFull, TSealEvent::Leave);
        }
        if (FSeal) Seal(kSealFull, TSealEvent::HandIn);
        for (int kind : {0, 1, 3, 4, 5, 6}) Write(kSectionLine, kind, Line(kind));
        const std::string total = std::to_string(10 + FW.Index % 90);
        Measure(kTotal, "zf", total, [&] { WriteTotalScore(FM, 10 + FW.Index % 90); });
    }

  private:
    // The grade lines of one section: they name the workstation, so a write into another record shows.
    std::string Line(int kind) const {
        return SectionColumn(kind) + ",1," + FZkh + ",10,值" + std::to_string(kind) + ",-1,\r\nx,2,,0,,1,";
    }

    template <class F>
    void Measure(Stmt kind, const std::string& column, const std::string& value, F&& f) {
        const auto t0 = Clock::now();
        try {
            f();
        } catch (const std::exception& e) {
            FW.Errors.push_back({std::string(kStmtNames[kind]) + ": " + e.what(), t0, Clock::now()});
            return;
        }
        FW.Micros[kind].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (!column.empty()) FW.Wrote[column] = value;
    }

    void Write(Stmt kind, int section, const std::string& text) {
        Measure(kind, SectionColumn(section), text, [&] { WriteSectionScore(FM, section, text); });
    }

    // The login's lookup as the client makes it: the candidate table opened and located.
    void Login() {
        FZkh = Zkh(FW.Index);
        FM.kszkh = FZkh;
        Measure(kOpen, {}, {}, [&] { FM.TbKsxxk.Open(); });
        if (!FM.TbKsxxk.Active()) return;
        bool found = false;
        std::string lower = FZkh;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        Measure(kLocate, {}, {}, [&] { found = FM.TbKsxxk.Locate("zkh", lower); });
        if (!found || FM.TbKsxxk.FieldByName("xm").AsString() != "考生" + std::to_string(FW.Index)) {
            FW.Errors.push_back({"login: candidate " + FZkh + " not found", {}, {}});
            return;
        }
        if (FM.Decode(FM.TbKsxxk.FieldByName("status").AsString()) != "0")
            FW.Errors.push_back({"login: status is not 0", {}, {}});
        db::Query sys(FM.sysconn, "select * from sysconfig");
        Measure(kSysconfig, {}, {}, [&] { sys.Open(); });
        FM.TbKsxxk.Close();
        FW.LoggedIn = true;
    }

    void StartExam() {
        for (const TSection& s : Sections()) Write(kInitLine, s.Kind, s.InitialText);
        Measure(kStatus, "status", "1", [&] { WriteExamStatus(FM, 1); });
        FW.Started = FW.Wrote;
        if (!FSeal) return;
        FM.KsPath = FM.WorkFolderOf(FZkh);
        std::filesystem::create_directories(FM.KsPath + "/练习/资料");
        for (const auto& [name, size] : kFiles) WriteRandom(name, size);
        Seal(kSealFull, TSealEvent::Build);
    }

    static constexpr std::array<const char*, 3> kDocuments{"wordst.doc", "Excelst.xls", "powerpointst.ppt"};
    static constexpr std::array<std::pair<const char*, std::size_t>, 7> kFiles{
        {{"wordst.doc", 9216},
         {"Excelst.xls", 5632},
         {"powerpointst.ppt", 461824},
         {"考生题库.dat", 12288},
         {"练习/说明.txt", 40},
         {"练习/笔记.txt", 20},
         {"练习/资料/旧文件.txt", 30}}};

    void WriteRandom(const std::string& name, std::size_t size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(FRandom());
        shell::WriteFile(FM.KsPath + "/" + name, bytes);
    }
    void SaveDocument(const char* name) {
        for (const auto& [file, size] : kFiles)
            if (std::string(file) == name) WriteRandom(file, size);
    }
    // A seal's time; the minute's checks that find nothing changed write nothing and are not counted.
    void Seal(Stmt kind, TSealEvent event) {
        const auto t0 = Clock::now();
        try {
            const auto items = SealWork(FM, event);
            if (items.empty()) return;
            FW.Micros[kind].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            for (const std::string& item : items)
                FW.SealedBytes +=
                    item == kFolderItem ? 90 : std::filesystem::file_size(FM.KsPath + "/" + item);
        } catch (const std::exception&) {
            // As on the client: the minute's seal is tried again at the next minute, the others are
            // reported; the bench counts them apart from the record's statements.
            ++FW.SealFailures;
        }
    }

    // The workstation's data module: its connection, queries and the record writes the client makes.
    TExamData FM;
    Workstation& FW;
    std::string FZkh;
    bool FSeal = false;
    std::mt19937 FRandom{std::random_device{}()};
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Checks the room's records against what the workstations wrote; gives the first mismatch.
std::string Verify(const std::map<std::string, Record>& before, const std::map<std::string, Record>& after,
                   const std::vector<Workstation>& ws, bool startedOnly) {
    if (after.size() != before.size()) return "the number of records changed";
    std::map<std::string, const Workstation*> byZkh;
    for (const auto& w : ws) byZkh[Zkh(w.Index)] = &w;
    for (const auto& [zkh, rec] : after) {
        auto w = byZkh.find(zkh);
        if (w == byZkh.end()) {
            if (rec != before.at(zkh)) return "the record of " + zkh + ", which no workstation used, changed";
            continue;
        }
        const Record& expected = startedOnly ? w->second->Started : w->second->Wrote;
        for (const auto& col : kColumns) {
            auto e = expected.find(col);
            const std::string want = e != expected.end() ? e->second : before.at(zkh).at(col);
            // Still being written while the check runs.
            if (startedOnly && (col == "zsj" || col == "dz_fs")) continue;
            if (rec.at(col) != want)
                return zkh + "." + col + " is \"" + rec.at(col) + "\", the workstation wrote \"" + want +
                       "\"";
        }
    }
    return {};
}

void ExamRoom(benchmark::State& state, bool outage) {
    const int workstations = static_cast<int>(state.range(0));
    const int candidates = static_cast<int>(state.range(1));
    const auto minute = std::chrono::milliseconds(state.range(2));
    const int minutes = static_cast<int>(state.range(3));
    const int loginMinutes = static_cast<int>(state.range(4));
    const bool spread = loginMinutes != 0;
    const bool keyIndex = state.range(5) != 0;
    const bool seal = state.range(6) != 0;
    const bool pooler = state.range(7) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Room room(workstations, candidates, keyIndex, pooler);
        const auto before = ReadAll(room.Config);
        std::vector<Workstation> ws(static_cast<std::size_t>(workstations));
        for (int i = 0; i < workstations; ++i) ws[static_cast<std::size_t>(i)].Index = i;
        std::latch connected(workstations), ready(workstations);
        // Spread: the candidates log in at random moments of the first minutes, so their clocks' phases are
        // anywhere in the minute.
        std::vector<std::chrono::microseconds> phase;
        std::mt19937 random(20261221);
        std::uniform_int_distribution<std::int64_t> within(
            0, std::chrono::duration_cast<std::chrono::microseconds>(minute * std::max(1, loginMinutes))
                       .count() -
                   1);
        for (int i = 0; i < workstations; ++i) phase.emplace_back(spread ? within(random) : std::int64_t{0});
        state.ResumeTiming();

        const auto t0 = Clock::now();
        std::vector<std::thread> threads;
        for (auto& w : ws)
            threads.emplace_back([&, wp = &w] {
                Exam(room.Config, *wp)
                    .Run(minutes, minute, phase[static_cast<std::size_t>(wp->Index)], spread, seal, connected,
                         ready);
            });
        std::string midCheck;
        double outageSeconds = 0;
        Clock::time_point down{}, up{};
        if (outage) {
            ready.wait();
            std::this_thread::sleep_for(minute * (minutes / 4));
            down = Clock::now();
            room.Server.Stop();
            std::this_thread::sleep_for(minute * 10);  // ten exam minutes without the server
            room.Server.Start();
            up = Clock::now();
            outageSeconds = std::chrono::duration<double>(Clock::now() - down).count();
            midCheck = Verify(before, ReadAll(room.Config), ws, true);
        }
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

        state.PauseTiming();
        std::size_t ok = 0, failed = 0;
        std::array<std::vector<double>, kCount> all;
        std::string firstError;
        for (const auto& w : ws) {
            for (int k = 0; k < kCount; ++k) {
                all[k].insert(all[k].end(), w.Micros[k].begin(), w.Micros[k].end());
                ok += w.Micros[k].size();
            }
            failed += w.Errors.size();
            if (firstError.empty() && !w.Errors.empty()) firstError = w.Errors.front().Text;
            // Only statements that met the outage may fail; every other one must get through.
            for (const auto& e : w.Errors)
                if (!outage || e.End < down || e.Start > up) {
                    state.SkipWithError(("workstation " + std::to_string(w.Index) + ": " + e.Text).c_str());
                    return;
                }
        }
        if (outage && failed == 0) {
            state.SkipWithError("no statement met the outage");
            return;
        }
        if (!midCheck.empty()) {
            state.SkipWithError(("after the outage: " + midCheck).c_str());
            return;
        }
        if (const auto bad = Verify(before, ReadAll(room.Config), ws, false); !bad.empty()) {
            state.SkipWithError(bad.c_str());
            return;
        }
        for (int k = 0; k < kCount; ++k) {
            state.counters[std::string(kStmtNames[k]) + "_p50_ms"] = Percentile(all[k], 0.50) / 1000.0;
            state.counters[std::string(kStmtNames[k]) + "_p99_ms"] = Percentile(all[k], 0.99) / 1000.0;
        }
        // The login and the start are reported apart from the exam's writes, as the connects are: in one
        // process, every workstation's login and start fall into the first minute (or one moment), a storm
        // that a real room spreads over its machines and the minutes it takes to seat its candidates.
        auto p99 = [&](std::initializer_list<int> kinds) {
            std::vector<double> v;
            for (int k : kinds) v.insert(v.end(), all[k].begin(), all[k].end());
            return Percentile(std::move(v), 0.99) / 1000.0;
        };
        state.counters["login_p99_ms"] = p99({kOpen, kLocate, kSysconfig});
        state.counters["start_p99_ms"] = p99({kInitLine, kStatus});
        state.counters["write_p99_ms"] = p99({kTimeSave, kTypingLine, kSectionLine, kTotal});
        state.counters["write_p99_with_start_ms"] =
            p99({kInitLine, kStatus, kTimeSave, kTypingLine, kSectionLine, kTotal});
        std::vector<double> writes;
        for (int k : {kInitLine, kStatus, kTimeSave, kTypingLine, kSectionLine, kTotal})
            writes.insert(writes.end(), all[k].begin(), all[k].end());
        if (seal) {
            // What the seals add: their writes beside the record's, and the table's size per candidate.
            writes.insert(writes.end(), all[kSealFull].begin(), all[kSealFull].end());
            writes.insert(writes.end(), all[kSealMinute].begin(), all[kSealMinute].end());
            state.counters["write_p99_with_seal_ms"] = Percentile(writes, 0.99) / 1000.0;
            std::uint64_t bytes = 0;
            int sealFailures = 0;
            for (const auto& w : ws) {
                bytes += w.SealedBytes;
                sealFailures += w.SealFailures;
            }
            state.counters["seal_failed"] = sealFailures;
            state.counters["sealed_MB_per_candidate"] =
                static_cast<double>(bytes) / workstations / (1024.0 * 1024.0);
            state.counters["sealed_MB_per_s"] = static_cast<double>(bytes) / seconds / (1024.0 * 1024.0);
            db::Connection bank;
            admin::ConnectBank(room.Config, bank);
            const auto size = bank.Select("select pg_total_relation_size('作业封存')", {}, nullptr);
            state.counters["seal_table_MB_per_candidate"] =
                static_cast<double>(size.at(0).Values.at(0).AsInteger()) / workstations / (1024.0 * 1024.0);
            // A sample of the seals reads back, deciphered and whole.
            for (int i = 0; i < workstations; i += std::max(1, workstations / 20)) {
                const auto got = ReadWorkSeal(room.Config, bank, Zkh(i));
                if (!got || got->Items.size() != 5 || (got->LastEvent() != "hand-in" && sealFailures == 0)) {
                    state.SkipWithError(("the seal of " + Zkh(i) + " is not the hand-in's").c_str());
                    return;
                }
            }
        }
        state.counters["statements"] = static_cast<double>(ok);
        state.counters["statements_per_s"] = static_cast<double>(ok) / seconds;
        state.counters["failed"] = static_cast<double>(failed);
        if (outage) state.counters["outage_s"] = outageSeconds;
        state.SetLabel(outage ? "first failure: " + firstError.substr(0, 100) : "all records verified");
        state.ResumeTiming();
    }
}

void BM_ExamRoom(benchmark::State& state) { ExamRoom(state, false); }
void BM_ExamRoomWithOutage(benchmark::State& state) { ExamRoom(state, true); }

// workstations, candidates, ms per minute, minutes, minutes of the logins (0: at once), index on zkh,
// sealing, through the pooler
BENCHMARK(BM_ExamRoom)
    ->ArgNames({"ws", "bank", "minute_ms", "minutes", "spread", "index", "seal", "pooler"})
    ->Args({2000, 100000, 1000, 90, 5, 1, 0, 1})
    ->Args({500, 100000, 1000, 90, 5, 1, 0, 0})
    ->Args({2000, 100000, 100, 90, 1, 1, 0, 1})
    ->Args({2000, 100000, 1000, 90, 1, 1, 0, 1})
    ->Args({500, 100000, 100, 90, 1, 1, 0, 0})
    ->Args({500, 100000, 1000, 90, 1, 1, 0, 0})
    ->Args({500, 100000, 1000, 90, 1, 1, 1, 0})
    ->Args({500, 100000, 100, 90, 1, 1, 1, 0})
    ->Args({500, 100000, 1000, 90, 1, 0, 0, 0})
    ->Args({500, 100000, 1000, 90, 0, 1, 0, 0})
    ->Args({500, 100000, 100, 90, 0, 1, 0, 0})
    ->Args({500, 100000, 100, 90, 1, 0, 0, 0})
    ->Args({500, 100000, 100, 90, 0, 0, 0, 0})
    ->Args({300, 1300, 100, 90, 0, 1, 0, 0})
    ->Args({20, 1020, 50, 90, 0, 1, 0, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ExamRoomWithOutage)
    ->ArgNames({"ws", "bank", "minute_ms", "minutes", "spread", "index", "seal", "pooler"})
    ->Args({300, 1300, 100, 90, 0, 1, 0, 0})
    ->Args({20, 1020, 50, 90, 0, 1, 0, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
