// The exam office as a process: started with its own pipe and profile, reached over the bridge,
// kept up while something holds it, and ended when this process started it.
#include "platform/office/uno/CallWatchdog.h"
#include "platform/office/uno/UnoObject.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// Hears the bridge end: the office's socket closed because the office died, was killed (by the
// watchdog too) or quit. Called on the bridge's own thread.
class TBridgeWatch : public cppu::WeakImplHelper1<lang::XEventListener> {
  public:
    void SAL_CALL disposing(const lang::EventObject&) override { FDown = true; }
    bool Down() const { return FDown; }

  private:
    std::atomic<bool> FDown{false};
};

struct TState {
    Reference<uno::XComponentContext> Local;
    Reference<uno::XComponentContext> Remote;
    Reference<frame::XDesktop2> Desk;
    Reference<lang::XComponent> Bridge;  // the bridge of Remote, local to this process
    rtl::Reference<TBridgeWatch> Watch;
    std::string Pipe;  // the pipe the bridge runs on
    pid_t Pid = 0;     // launcher of the office this process started
    int KeepAlive = 0;
    int Generation = 0;        // counts connections; objects of an earlier one are dead
    int EndedGeneration = -1;  // the connection whose office this process ended on purpose
};

// Never destroyed: its references must not be released by the static destructors, which may run
// after the UNO runtime has shut down.
TState& S() {
    static TState* s = new TState;
    return *s;
}

bool Reap(pid_t pid, int* status, bool block);

// At exit nothing may call into the office any more: the runtime's own clean-up may have run already.
// An office this process started and still holds is ended by signal, so that none is left running;
// the references stay unreleased, as the state is never destroyed.
void EndAtExit() {
    TState& s = S();
    if (s.Pid <= 0 || Reap(s.Pid, nullptr, false)) return;
    kill(-s.Pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Reap(s.Pid, nullptr, false) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(-s.Pid, SIGKILL);  // the office behind the launcher, too
    Reap(s.Pid, nullptr, true);
    s.Pid = 0;
}

// The pipe name goes into a UNO URL and onto the office's command line: keep it to plain characters.
void CheckPipe(const std::string& pipe) {
    const bool ok = !pipe.empty() && std::all_of(pipe.begin(), pipe.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
    if (!ok) throw AutomationError("invalid office pipe name: " + pipe);
}

Reference<uno::XComponentContext> Local() {
    TState& s = S();
    if (!s.Local.is()) {
        // Without it the type manager lacks the office API and the first remote call crashes.
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc", 0);
        // The bridge writes to a socket that an ending office closes; that must be an error on the
        // call, not the death of this process.
        struct sigaction old {};
        if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
        s.Local = cppu::defaultBootstrap_InitialComponentContext();
        std::atexit(EndAtExit);
    }
    return s.Local;
}

// A bridge to the office on the pipe and what it hands out; no context when nothing answers.
struct TResolved {
    Reference<uno::XComponentContext> Remote;
    Reference<lang::XComponent> Bridge;
    rtl::Reference<TBridgeWatch> Watch;
};

// The bridge is made here rather than by the URL resolver, so that its end can be heard: a connection
// known up costs no request to be trusted.
TResolved TryResolve(const std::string& pipe) {
    try {
        auto connection = connection::Connector::create(Local())->connect(FromUtf8("pipe,name=" + pipe));
        auto bridge = bridge::BridgeFactory::create(Local())->createBridge(OUString(), "urp", connection, {});
        TResolved r;
        r.Bridge.set(bridge, UNO_QUERY_THROW);
        r.Watch = new TBridgeWatch;
        r.Bridge->addEventListener(Reference<lang::XEventListener>(r.Watch.get()));
        r.Remote.set(bridge->getInstance("StarOffice.ComponentContext"), UNO_QUERY);
        if (!r.Remote.is()) return {};
        return r;
    } catch (const connection::NoConnectException&) {
        return {};
    } catch (const lang::DisposedException&) {
        return {};  // an office still dying, or restarting, accepted and dropped the connection
    }
}

pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    // pid (comm) state ppid ...: the name may hold spaces and brackets, so read after its last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    return static_cast<pid_t>(ppid);
}

// The process that listens on the office pipe, as the kernel tells it (the pipe is a local socket,
// /tmp/OSL_PIPE_<uid>_<name>); 0 when nothing listens there.
pid_t PipeHolder(const std::string& pipe) {
    for (const char* dir : {"/tmp", "/var/tmp"}) {
        const std::string path = std::string(dir) + "/OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipe;
        sockaddr_un addr{};
        if (path.size() >= sizeof(addr.sun_path)) continue;
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        ucred cred{};
        socklen_t len = sizeof(cred);
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
        ::close(fd);
        if (ok) return cred.pid;
    }
    return 0;
}

// Whether the office on the pipe is the one started as launcher: the launcher itself or one of the
// processes it started.
bool HeldByOurOffice(const std::string& pipe, pid_t launcher) {
    if (launcher <= 0) return false;
    pid_t p = PipeHolder(pipe);
    for (int depth = 0; p > 1 && depth < 4; ++depth, p = ParentOf(p))
        if (p == launcher) return true;
    return false;
}

void CheckOwnOffice(const TOfficeConfig& c, pid_t launcher) {
    if (c.OwnOfficeOnly && !HeldByOurOffice(c.Pipe, launcher))
        throw AutomationError("the office pipe " + c.Pipe +
                              " is held by a process that this program did not start: close every other "
                              "office and try again");
}

// Exit statuses of started offices that the reaper thread collected.
std::mutex gReapedLock;
std::map<pid_t, int> gReaped;

bool Reap(pid_t pid, int* status, bool block) {
    int st = 0;
    const pid_t r = waitpid(pid, &st, block ? 0 : WNOHANG);
    if (r == pid && status) *status = st;
    if (r < 0 && errno == ECHILD && status) {
        std::lock_guard<std::mutex> g(gReapedLock);
        const auto it = gReaped.find(pid);
        if (it != gReaped.end()) *status = it->second;
    }
    return r == pid || (r < 0 && errno == ECHILD);
}

// A launcher that ends while nobody asks (the candidate quit the office) is collected at once, not
// left a zombie until the next office call.
void WatchLauncher(pid_t pid) {
    {
        std::lock_guard<std::mutex> g(gReapedLock);
        gReaped.erase(pid);
    }
    std::thread([pid] {
        int st = 0;
        if (waitpid(pid, &st, 0) == pid) {
            std::lock_guard<std::mutex> g(gReapedLock);
            gReaped[pid] = st;
        }
    }).detach();
}

// A profile of the exam office gets its settings before the office first starts on it.
void PrepareProfile(const TOfficeConfig& c) {
    if (c.WorkFolder.empty() || c.ProfileUrl.rfind("file://", 0) != 0) return;
    const std::string dir = FromUrl(FromUtf8(c.ProfileUrl));
    if (dir.empty() ||
        std::filesystem::exists(std::filesystem::path(dir) / "user" / "registrymodifications.xcu"))
        return;
    WriteExamProfile(dir, c.WorkFolder);
}

// Hands the record of an office just started to whoever keeps it; its failure is no reason to lose
// the office.
void RecordStart(const TOfficeConfig& c, pid_t pid) {
    auto r = ProcessRecord(pid);
    if (!r) return;
    r->Pipe = c.Pipe;
    r->Profile = c.ProfileUrl;
    try {
        NotifyOfficeStarted(*r);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the office's record could not be kept: %s\n", e.what());
    }
}

pid_t Spawn(const TOfficeConfig& c) {
    PrepareProfile(c);
    std::vector<std::string> argv = {
        c.Program,       "--accept=pipe,name=" + c.Pipe + ";urp;StarOffice.ComponentContext",
        "--norestore",   "--nologo",
        "--nolockcheck", "--nodefault"};
    if (c.Headless) {
        argv.push_back("--headless");
        argv.push_back("--invisible");
    }
    if (!c.ProfileUrl.empty()) argv.push_back("-env:UserInstallation=" + c.ProfileUrl);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    // The office runs macros and documents of others: it gets none of this system's own settings
    // (QUARNEL_* carry secrets), and the locale asked for.
    std::vector<std::string> base = c.Environment;
    if (base.empty())
        for (char** e = environ; *e; ++e) base.emplace_back(*e);
    std::vector<std::string> env;
    for (const std::string& v : base) {
        if (v.rfind("QUARNEL_", 0) == 0) continue;
        if (!c.Locale.empty() &&
            (v.rfind("LANG=", 0) == 0 || v.rfind("LC_", 0) == 0 || v.rfind("LANGUAGE=", 0) == 0))
            continue;
        env.push_back(v);
    }
    if (!c.Locale.empty()) {
        env.push_back("LANG=" + c.Locale);
        env.push_back("LC_ALL=" + c.Locale);
    }
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that ending it reaches the office process behind the launcher; and the
    // real user and group, so that a client run set-group-ID gives the office none of its group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_RESETIDS);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, c.Program.c_str(), &fa, &attr, raw.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw AutomationError("cannot start the office program " + c.Program);
    WatchLauncher(pid);
    return pid;
}

// The desktop behind a fresh bridge, or null when that bridge went down at once: a starting office
// restarts itself once on a new profile, dropping the first connection.
Reference<frame::XDesktop2> OpenDesktop(const Reference<uno::XComponentContext>& remote) {
    try {
        auto desk = frame::Desktop::create(remote);
        desk->getComponents();
        return desk;
    } catch (const lang::DisposedException&) {
        return {};
    }
}

void Connect(bool start) {
    TState& s = S();
    const TOfficeConfig c = Configuration();
    CheckPipe(c.Pipe);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.StartTimeoutMs);
    TResolved remote = TryResolve(c.Pipe);
    if (remote.Remote.is()) {
        if (s.Pid > 0 && Reap(s.Pid, nullptr, false)) s.Pid = 0;
        CheckOwnOffice(c, s.Pid);
    }
    Reference<frame::XDesktop2> desk = remote.Remote.is() ? OpenDesktop(remote.Remote) : nullptr;
    bool spawned = false;
    if (!desk.is() && start) {
        spawned = true;
        // A second launcher with the same profile makes a running office accept and exits at once;
        // with no office running it becomes the office.
        if (s.Pid > 0 && Reap(s.Pid, nullptr, false)) s.Pid = 0;
        // Ours from the start, so that a failure below still leaves it to be ended.
        s.Pid = Spawn(c);
        bool alive = true;
        auto handedOver = std::chrono::steady_clock::now();
        while (!desk.is()) {
            if (std::chrono::steady_clock::now() > deadline) {
                if (alive) {
                    kill(-s.Pid, SIGKILL);
                    Reap(s.Pid, nullptr, true);
                    s.Pid = 0;
                }
                throw AutomationError("the office did not answer on pipe " + c.Pipe);
            }
            int st = 0;
            if (alive && Reap(s.Pid, &st, false)) {
                alive = false;
                s.Pid = 0;
                if (WIFSIGNALED(st))
                    throw AutomationError(
                        OfficeEndedMessage("while starting, by signal " + std::to_string(WTERMSIG(st))));
                if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
                    throw AutomationError("the office program " + c.Program +
                                          " failed to start (exit status " + std::to_string(WEXITSTATUS(st)) +
                                          ")");
                handedOver = std::chrono::steady_clock::now();
            } else if (!alive && std::chrono::steady_clock::now() - handedOver > std::chrono::seconds(3)) {
                // The office that took the request was ending (a killed office's pipe lingers a
                // moment): start one of our own after all.
                s.Pid = Spawn(c);
                alive = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            remote = TryResolve(c.Pipe);
            if (remote.Remote.is()) {
                // A launcher that handed the pipe to an office already running (the account's own)
                // leaves that office on it.
                if (c.OwnOfficeOnly && !HeldByOurOffice(c.Pipe, s.Pid)) {
                    if (alive) {
                        kill(-s.Pid, SIGKILL);
                        Reap(s.Pid, nullptr, true);
                    }
                    s.Pid = 0;
                    CheckOwnOffice(c, 0);
                }
                desk = OpenDesktop(remote.Remote);
            }
        }
    }
    if (!desk.is()) return;
    s.Remote = remote.Remote;
    s.Bridge = remote.Bridge;
    s.Watch = remote.Watch;
    s.Desk = desk;
    s.Pipe = c.Pipe;
    ++s.Generation;
    if (spawned && s.Pid > 0) RecordStart(c, s.Pid);
}

}  // namespace

std::string OfficeEndedMessage(const std::string& how) {
    return "the office has ended" + (how.empty() ? std::string() : " " + how) +
           " (the office connection was lost)";
}

Reference<uno::XComponentContext> LocalContext() { return Local(); }

Reference<frame::XDesktop2> Desktop(bool start) {
    TState& s = S();
    // Trusted without a request while the bridge is up and the office this process started runs: a
    // dead office shows as the bridge's end or its launcher's, a stopped one is ended by the watchdog
    // at the next request, which drops the connection.
    if (s.Desk.is() && (!s.Watch.is() || !s.Watch->Down()) && (s.Pid <= 0 || !Reap(s.Pid, nullptr, false)))
        return s.Desk;
    if (s.Desk.is()) Disconnect();
    Connect(start);
    return s.Desk;
}

Reference<uno::XComponentContext> RemoteContext() {
    if (!Desktop(true).is()) throw AutomationError("no office");
    return S().Remote;
}

bool StartedHere() {
    TState& s = S();
    if (s.Pid > 0 && Reap(s.Pid, nullptr, false)) s.Pid = 0;
    return s.Pid > 0;
}
pid_t StartedPid() { return StartedHere() ? S().Pid : 0; }

void Disconnect() {
    TState& s = S();
    s.Desk.clear();
    s.Remote.clear();
    s.Bridge.clear();
    s.Watch.clear();
    ForgetActiveDocument();
    DropKeptQueries();
}

void EndStartedOffice() {
    TState& s = S();
    if (!StartedHere()) {
        Disconnect();
        return;
    }
    const pid_t pid = s.Pid;
    s.EndedGeneration = s.Generation;
    try {
        if (s.Desk.is()) s.Desk->terminate();
    } catch (const uno::Exception&) {
        // the office may close the bridge before it answers: that is the end asked for
    }
    Disconnect();
    // A loaded machine takes a while to end an office; killing it early can leave its profile damaged.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(Configuration().StopTimeoutMs);
    while (!Reap(pid, nullptr, false) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!Reap(pid, nullptr, false)) {
        kill(-pid, SIGKILL);
        Reap(pid, nullptr, true);
    }
    s.Pid = 0;
    const TOfficeConfig c = Configuration();
    if (c.RunProfile) RemoveRunProfile(c.ProfileUrl);
}

void EndStartedOfficeIfIdle() {
    if (S().KeepAlive > 0 || !StartedHere()) return;
    if (!S().Desk.is()) Connect(false);
    if (!S().Desk.is()) return;  // not answering: nothing can be known about its documents
    for (DocKind k : {DocKind::Text, DocKind::Spreadsheet, DocKind::Presentation})
        if (!Documents(k).empty()) return;
    EndStartedOffice();
}

int Generation() { return S().Generation; }
int EndedGeneration() { return S().EndedGeneration; }
Reference<frame::XDesktop2> CurrentDesktop() { return S().Desk; }

Variant Guard(const std::string& what, const std::function<Variant()>& call) {
    return RunBounded(what, BoundOf(what), [&] { return Translated(what, call); });
}

Variant Translated(const std::string& what, const std::function<Variant()>& call) {
    try {
        return call();
    } catch (const AutomationError&) {
        throw;
    } catch (const lang::DisposedException&) {
        Disconnect();
        throw AutomationError(what + ": " + OfficeEndedMessage());
    } catch (const uno::RuntimeException& e) {
        const std::string msg = ToUtf8(e.Message);
        if (msg.find("disposed") != std::string::npos) Disconnect();
        throw AutomationError(what + ": " + (msg.empty() ? "refused by the office" : msg));
    } catch (const uno::Exception& e) {
        const std::string msg = ToUtf8(e.Message);
        throw AutomationError(what + ": " + (msg.empty() ? "refused by the office" : msg));
    }
}

void HoldOffice(int delta) {
    S().KeepAlive += delta;
    if (S().KeepAlive == 0) {
        // Runs from a destructor: a failure here leaves the office up, it must not escape.
        try {
            RunBounded("ending the office", TCallBound::Load, [] {
                EndStartedOfficeIfIdle();
                return Variant();
            });
        } catch (const uno::Exception&) {
            Disconnect();
        } catch (const AutomationError&) {
            Disconnect();
        }
    }
}

}  // namespace quarnel::office::lo
