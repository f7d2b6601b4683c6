// The office bridge's calls are synchronous and an office that stops answering (stopped, spinning on a
// full disk) would hold its caller for ever. Each request is armed with a deadline; one watchdog thread
// kills the office's process group when a deadline passes, so that the bridge sees its socket close and
// the pending call throws. The client's interface thread never makes the call itself: it hands it to the
// office thread and runs its timers and paints meanwhile, so the exam clock ticks through a slow office.
#include "platform/office/uno/CallWatchdog.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quarnel::office::lo {

namespace {

using Clock = std::chrono::steady_clock;

struct TArmed {
    Clock::time_point Deadline;
    pid_t Office = 0;  // the launcher of the office this process started, 0 when the office is not ours
    bool Fired = false;
};

// Never destroyed: the watchdog thread outlives static destruction.
struct TWatchdog {
    std::mutex M;
    std::condition_variable Wake;
    std::list<TArmed*> Armed;
    bool Running = false;
    // When the thread looks next. It looks at least once a second, so that a request armed with a
    // later deadline (nearly all: the bounds are seconds) needs no wake of the thread of its own.
    Clock::time_point Planned;

    void Loop() {
        std::unique_lock lock(M);
        for (;;) {
            const auto now = Clock::now();
            Planned = now + std::chrono::seconds(1);
            for (TArmed* a : Armed) {
                if (a->Fired) continue;
                if (a->Deadline <= now) {
                    a->Fired = true;
                    // The process group: the launcher and the office process behind it.
                    if (a->Office > 0) ::kill(-a->Office, SIGKILL);
                } else if (a->Deadline < Planned) {
                    Planned = a->Deadline;
                }
            }
            Wake.wait_until(lock, Planned);
        }
    }
};

TWatchdog& W() {
    static TWatchdog* w = new TWatchdog;
    return *w;
}

// One armed request for the life of the object.
class TArm {
  public:
    TArm(int ms, pid_t office) {
        FArmed.Deadline = Clock::now() + std::chrono::milliseconds(ms);
        FArmed.Office = office;
        TWatchdog& w = W();
        std::lock_guard lock(w.M);
        if (!w.Running) {
            w.Planned = Clock::now();  // the thread's first look sees this request
            std::thread([&w] { w.Loop(); }).detach();
            w.Running = true;
        }
        w.Armed.push_back(&FArmed);
        if (FArmed.Deadline < w.Planned) w.Wake.notify_one();
    }
    ~TArm() {
        TWatchdog& w = W();
        std::lock_guard lock(w.M);
        w.Armed.remove(&FArmed);
    }
    TArm(const TArm&) = delete;
    TArm& operator=(const TArm&) = delete;
    bool Fired() const {
        std::lock_guard lock(W().M);
        return FArmed.Fired;
    }

  private:
    TArmed FArmed;
};

int BoundMs(TCallBound bound) {
    const TOfficeConfig c = Configuration();
    return std::max(1, bound == TCallBound::Load ? c.LoadTimeoutMs : c.CallTimeoutMs);
}

Variant Watched(const std::string& what, TCallBound bound, const std::function<Variant()>& call) {
    const int ms = BoundMs(bound);
    TArm arm(ms, StartedPid());
    try {
        Variant v = call();
        if (!arm.Fired()) return v;
    } catch (...) {
        if (!arm.Fired()) throw;
    }
    // Whatever the call gave after the office was ended is not the office's answer.
    Disconnect();
    throw AutomationError(UnansweredMessage(what, ms));
}

// The office thread of the interface thread's requests, one request at a time.
struct TOfficeThread {
    std::mutex M;
    std::condition_variable Changed;
    std::function<void()> Job;  // the request handed over, empty when none waits
    bool Busy = false;          // a request is handed over or running
    bool Running = false;
    std::function<void()> Pump;
    std::thread::id PumpThread;

    void Loop() {
        std::unique_lock lock(M);
        for (;;) {
            Changed.wait(lock, [this] { return static_cast<bool>(Job); });
            std::function<void()> job = std::move(Job);
            Job = nullptr;
            lock.unlock();
            job();
            lock.lock();
            Busy = false;
            Changed.notify_all();
        }
    }
};

TOfficeThread& T() {
    static TOfficeThread* t = new TOfficeThread;
    return *t;
}

thread_local bool tOnOfficeThread = false;

struct TOutcome {
    bool Done = false;
    std::optional<Variant> Value;
    std::exception_ptr Error;
};

Variant OnOfficeThread(const std::string& what, TCallBound bound, const std::function<Variant()>& call,
                       const std::function<void()>& pump) {
    TOfficeThread& t = T();
    auto outcome = std::make_shared<TOutcome>();
    std::unique_lock lock(t.M);
    if (!t.Running) {
        std::thread([&t] {
            tOnOfficeThread = true;
            t.Loop();
        }).detach();
        t.Running = true;
    }
    // A request made while the pump runs (a timer's) waits for the one before it.
    while (t.Busy) {
        if (t.Changed.wait_for(lock, std::chrono::milliseconds(20), [&t] { return !t.Busy; })) break;
        lock.unlock();
        pump();
        lock.lock();
    }
    t.Busy = true;
    t.Job = [&, outcome] {
        TOutcome result;
        try {
            result.Value = Watched(what, bound, call);
        } catch (...) {
            result.Error = std::current_exception();
        }
        std::lock_guard done(t.M);
        *outcome = std::move(result);
        outcome->Done = true;
    };
    t.Changed.notify_all();
    while (!outcome->Done) {
        if (t.Changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return outcome->Done; })) break;
        lock.unlock();
        pump();
        lock.lock();
    }
    lock.unlock();
    if (outcome->Error) std::rethrow_exception(outcome->Error);
    return std::move(*outcome->Value);
}

}  // namespace

TCallBound BoundOf(const std::string& what) {
    if (what.rfind("attach ", 0) == 0) return TCallBound::Load;
    const auto dot = what.rfind('.');
    std::string member = what.substr(dot == std::string::npos ? 0 : dot + 1);
    std::transform(member.begin(), member.end(), member.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kLong[] = {"open",    "add",   "save", "saveas",
                                        "saveas2", "close", "quit", "printout"};
    return std::find(std::begin(kLong), std::end(kLong), member) != std::end(kLong) ? TCallBound::Load
                                                                                    : TCallBound::Call;
}

std::string UnansweredMessage(const std::string& what, int boundMs) {
    return what + ": the office did not answer within " + std::to_string((boundMs + 999) / 1000) +
           " s and was ended";
}

Variant RunBounded(const std::string& what, TCallBound bound, const std::function<Variant()>& call) {
    std::function<void()> pump;
    {
        TOfficeThread& t = T();
        std::lock_guard lock(t.M);
        if (t.Pump && t.PumpThread == std::this_thread::get_id()) pump = t.Pump;
    }
    if (tOnOfficeThread || !pump) return Watched(what, bound, call);
    return OnOfficeThread(what, bound, call, pump);
}

}  // namespace quarnel::office::lo

namespace quarnel::office {

void SetOfficeWaitPump(std::function<void()> pump) {
    lo::TOfficeThread& t = lo::T();
    std::lock_guard lock(t.M);
    t.Pump = std::move(pump);
    t.PumpThread = std::this_thread::get_id();
}

}  // namespace quarnel::office
