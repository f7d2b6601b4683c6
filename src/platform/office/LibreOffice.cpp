// The bridge to the exam office and the application and document objects of Word, Excel and
// PowerPoint over its Writer, Calc and Impress documents.
#include "platform/office/UnoObject.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

// Keeps one process-wide connection to a LibreOffice reached over a named pipe, starting the
// office when no one answers, and exposes its documents through objects whose members are looked
// up by name. A call enters through Get, Set, Call or DefaultValue, passes Guard, which turns UNO
// exceptions into AutomationError, then Check, which refuses objects of an earlier connection, and
// ends in the class's own DoGet, DoSet or DoCall. The shared state sits in TState: the desktop,
// the launcher's process id, a connection counter and the active document of each kind. Desktop or
// Load has to set up the connection before Documents can list anything.
extern char** environ;

namespace quarnel::office::lo {

using namespace css;
using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// The byte count is passed explicitly, so a NUL character inside the text does not cut the result
// short.
std::string ToUtf8(const OUString& s) {
    const OString u = OUStringToOString(s, RTL_TEXTENCODING_UTF8);
    return std::string(u.getStr(), static_cast<std::size_t>(u.getLength()));
}
OUString FromUtf8(const std::string& s) {
    return OUString(s.data(), static_cast<sal_Int32>(s.size()), RTL_TEXTENCODING_UTF8);
}
OUString ToUrl(const std::string& path) {
    if (path.empty() || path.front() != '/') throw AutomationError("not an absolute path: " + path);
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(FromUtf8(path), url) != osl::FileBase::E_None)
        throw AutomationError("not a valid path: " + path);
    return url;
}
// Gives an empty string, not an error, for a document that has no file yet (empty URL) or whose
// URL has no system path, so callers must be ready for an empty name.
std::string FromUrl(const OUString& url) {
    if (url.isEmpty()) return {};
    OUString path;
    if (osl::FileBase::getSystemPathFromFileURL(url, path) != osl::FileBase::E_None) return {};
    return ToUtf8(path);
}

namespace {

// State of the single connection. Local outlives a lost connection, while Remote, Desk and Active
// are cleared by Disconnect and belong to one bridge.
struct TState {
    Reference<uno::XComponentContext> Local;
    Reference<uno::XComponentContext> Remote;
    Reference<frame::XDesktop2> Desk;
    std::string Pipe;  // the pipe the bridge runs on
    pid_t Pid = 0;     // launcher of the office this process started
    // Number of holds taken through HoldOffice; while it is above zero EndStartedOfficeIfIdle
    // leaves the office running.
    int KeepAlive = 0;
    int Generation = 0;        // counts connections; objects of an earlier one are dead
    // Starts at -1, which no real connection has because Generation counts up from 0, so nothing
    // is reported as closed on purpose until EndStartedOffice copies the current number here.
    int EndedGeneration = -1;  // the connection whose office this process ended on purpose
    bool Visible[3] = {true, true, true};
    // Held, not weak: a weak reference to an office object hands the office a callback object of
    // ours, and its release racing a document's close takes the whole bridge down.
    Reference<lang::XComponent> Active[3];
};

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialized.
TState& S() {
    static TState s;
    return s;
}

// The enum value is used directly as an index into the three-element Visible and Active arrays; a
// further document kind needs larger arrays as well as new cases in the switches.
int Index(DocKind k) { return static_cast<int>(k); }

// The pipe name goes into a UNO URL and onto the office's command line: keep it to plain characters.
void CheckPipe(const std::string& pipe) {
    // all_of is true for an empty range, hence the separate test for an empty name. A name such as
    // office_1.a passes, while one with a semicolon is refused because that character separates
    // the parts of a UNO URL.
    const bool ok = !pipe.empty() && std::all_of(pipe.begin(), pipe.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
    if (!ok) throw AutomationError("invalid office pipe name: " + pipe);
}

Reference<uno::XComponentContext> Local() {
    TState& s = S();
    // Built once and then reused across reconnects. The environment variable and the signal
    // setting have to be in place before the bootstrap call below.
    if (!s.Local.is()) {
        // Without it the type manager lacks the office API and the first remote call crashes.
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc", 0);
        // The bridge writes to a socket that an ending office closes; that must be an error on the
        // call, not the death of this process.
        struct sigaction old {};
        // Replaces the default action only, so a SIGPIPE handler the host program has installed
        // stays in force.
        if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
        s.Local = cppu::defaultBootstrap_InitialComponentContext();
    }
    return s.Local;
}

// Makes one attempt, without waiting, and reports an office that does not answer as a null
// reference. Connect relies on this to poll; exceptions other than the two caught here pass
// through to its caller.
Reference<uno::XComponentContext> TryResolve(const std::string& pipe) {
    try {
        auto resolver = bridge::UnoUrlResolver::create(Local());
        auto ctx = resolver->resolve(FromUtf8("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"));
        return Reference<uno::XComponentContext>(ctx, UNO_QUERY);
    } catch (const connection::NoConnectException&) {
        return {};
    } catch (const lang::DisposedException&) {
        return {};  // an office still dying, or restarting, accepted and dropped the connection
    }
}

// Tells whether the process is gone. ECHILD counts as gone too, because the child has then been
// collected already; this makes a second call after a successful one return true again. In that
// case status is left untouched, so the caller must initialize it.
bool Reap(pid_t pid, int* status, bool block) {
    int st = 0;
    const pid_t r = waitpid(pid, &st, block ? 0 : WNOHANG);
    if (r == pid && status) *status = st;
    return r == pid || (r < 0 && errno == ECHILD);
}

// Starts the launcher and returns at once with its process id, before the office is ready to
// accept connections. The caller owns that process and has to reap it.
pid_t Spawn(const TOfficeConfig& c) {
    std::vector<std::string> argv = {
        c.Program,       "--accept=pipe,name=" + c.Pipe + ";urp;StarOffice.ComponentContext",
        "--norestore",   "--nologo",
        "--nolockcheck", "--nodefault"};
    if (c.Headless) {
        argv.push_back("--headless");
        argv.push_back("--invisible");
    }
    if (!c.ProfileUrl.empty()) argv.push_back("-env:UserInstallation=" + c.ProfileUrl);
    // The pointers refer into the strings held by argv, so they are collected after the last
    // push_back: a growing vector would move the strings and leave the pointers dangling. The
    // closing null marks the end of the list for the spawn call.
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard input, output and error all go to /dev/null, which keeps the office from reading
    // this program's input or mixing its messages into the output.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that ending it reaches the office process behind the launcher.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child itself, which is why the kill calls
    // elsewhere pass the negative process id.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    // The error comes back as the return value, and pid is meaningful only when that value is 0.
    const int rc = posix_spawnp(&pid, c.Program.c_str(), &fa, &attr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw AutomationError("cannot start the office program " + c.Program);
    return pid;
}

// The desktop behind a fresh bridge, or null when that bridge went down at once: a starting office
// restarts itself once on a new profile, dropping the first connection.
Reference<frame::XDesktop2> OpenDesktop(const Reference<uno::XComponentContext>& remote) {
    try {
        auto desk = frame::Desktop::create(remote);
        // The list is thrown away; the round trip matters, since it shows whether the bridge still
        // carries calls.
        desk->getComponents();
        return desk;
    } catch (const lang::DisposedException&) {
        return {};
    }
}

// First tries an office that is already listening, and launches one only if start is true. With
// start false a silent pipe is no error: the function returns and Desk stays null. With start true
// it either connects or throws.
void Connect(bool start) {
    TState& s = S();
    const TOfficeConfig c = Configuration();
    CheckPipe(c.Pipe);
    // One steady-clock deadline covers the first attempt, the launch and a possible second launch,
    // so a relaunch does not extend the total wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.StartTimeoutMs);
    Reference<uno::XComponentContext> remote = TryResolve(c.Pipe);
    Reference<frame::XDesktop2> desk = remote.is() ? OpenDesktop(remote) : nullptr;
    if (!desk.is() && start) {
        // A second launcher with the same profile makes a running office accept and exits at once;
        // with no office running it becomes the office.
        if (s.Pid > 0 && Reap(s.Pid, nullptr, false)) s.Pid = 0;
        // Ours from the start, so that a failure below still leaves it to be ended.
        s.Pid = Spawn(c);
        bool alive = true;
        auto handedOver = std::chrono::steady_clock::now();
        while (!desk.is()) {
            if (std::chrono::steady_clock::now() > deadline) {
                // If the launcher is still running, its whole group is killed and then reaped with
                // a blocking wait so that no zombie remains. If it has already exited, the office
                // on the pipe is not this process's child and is left alone.
                if (alive) {
                    kill(-s.Pid, SIGKILL);
                    Reap(s.Pid, nullptr, true);
                    s.Pid = 0;
                }
                throw AutomationError("the office did not answer on pipe " + c.Pipe);
            }
            // Zero reads as a normal exit with code 0, so a launcher that Reap finds already
            // collected is treated as having handed its request over.
            int st = 0;
            if (alive && Reap(s.Pid, &st, false)) {
                alive = false;
                s.Pid = 0;
                // A signal or a nonzero exit code is a failed start. Exit code 0 means the request
                // went to an office already running; polling goes on, but with Pid at 0 that
                // office is not ended from here.
                if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
                    throw AutomationError("the office program " + c.Program + " failed to start");
                // The three-second grace period runs from the launcher's exit, not from the start
                // of the loop. If the launcher exits at second 2, a new one is started shortly
                // after second 5 if still nothing answers and the deadline allows it.
                handedOver = std::chrono::steady_clock::now();
            } else if (!alive && std::chrono::steady_clock::now() - handedOver > std::chrono::seconds(3)) {
                // The office that took the request was ending (a killed office's pipe lingers a
                // moment): start one of our own after all.
                s.Pid = Spawn(c);
                alive = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            remote = TryResolve(c.Pipe);
            if (remote.is()) desk = OpenDesktop(remote);
        }
    }
    if (!desk.is()) return;
    // The connection is stored after both the context and the desktop have worked, so a failed
    // attempt leaves no half-set state. Raising Generation makes objects of the previous
    // connection fail in Check.
    s.Remote = remote;
    s.Desk = desk;
    s.Pipe = c.Pipe;
    ++s.Generation;
}

}  // namespace

// Gives a desktop that has just answered a call, reconnecting if the stored one is dead. With
// start false the result may be null; with start true a failure to connect is thrown.
Reference<frame::XDesktop2> Desktop(bool start) {
    TState& s = S();
    if (s.Desk.is()) {
        try {
            s.Desk->getComponents();  // a dead office shows here as a disposed bridge
            return s.Desk;
        } catch (const uno::RuntimeException&) {
            Disconnect();
        }
    }
    Connect(start);
    return s.Desk;
}

// The Desktop call comes first because it may replace the connection, and the stored context has
// to be read after that.
Reference<uno::XComponentContext> RemoteContext() {
    if (!Desktop(true).is()) throw AutomationError("no office");
    return S().Remote;
}

// Collects the launcher if it has ended in the meantime, so a stale process id is neither reported
// nor signalled later. An office that was already running when this process connected gives false.
bool StartedHere() {
    TState& s = S();
    if (s.Pid > 0 && Reap(s.Pid, nullptr, false)) s.Pid = 0;
    return s.Pid > 0;
}
pid_t StartedPid() { return StartedHere() ? S().Pid : 0; }

// Forgets the connection without ending the office. Pid and Generation are kept: the process can
// still be ended later, and since the number does not change here, Check also tests whether Desk
// is set.
void Disconnect() {
    TState& s = S();
    s.Desk.clear();
    s.Remote.clear();
    for (auto& a : s.Active) a = Reference<lang::XComponent>();
}

// Asks the office to terminate, waits up to StopTimeoutMs, then kills the process group. An office
// this process did not start is just disconnected from and stays up.
void EndStartedOffice() {
    TState& s = S();
    if (!StartedHere()) {
        Disconnect();
        return;
    }
    const pid_t pid = s.Pid;
    // Recorded before the connection is dropped, so that objects still held by scripts report a
    // closed office and not a lost connection.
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
    // If the loop ended because the launcher was reaped, this second call meets ECHILD and returns
    // true, so no kill follows. It returns false when the deadline passed with the process still
    // running.
    if (!Reap(pid, nullptr, false)) {
        kill(-pid, SIGKILL);
        Reap(pid, nullptr, true);
    }
    s.Pid = 0;
}

// Ends the office if no hold is left, this process started it, and no text, spreadsheet or
// presentation document is open. The checks run from cheap local ones to remote calls.
void EndStartedOfficeIfIdle() {
    if (S().KeepAlive > 0 || !StartedHere()) return;
    // Connects without launching: starting an office just to find out that it is idle would be
    // pointless. Success here counts as a new connection, so older objects stop working.
    if (!S().Desk.is()) Connect(false);
    if (!S().Desk.is()) return;  // not answering: nothing can be known about its documents
    for (DocKind k : {DocKind::Text, DocKind::Spreadsheet, DocKind::Presentation})
        if (!Documents(k).empty()) return;
    EndStartedOffice();
}

// Asks the document which service it supports instead of looking at the file name. A null
// reference or an object without service information matches no kind.
bool IsKind(const Reference<uno::XInterface>& doc, DocKind kind) {
    Reference<lang::XServiceInfo> info(doc, UNO_QUERY);
    if (!info.is()) return false;
    switch (kind) {
        case DocKind::Text:
            return info->supportsService("com.sun.star.text.TextDocument");
        case DocKind::Spreadsheet:
            return info->supportsService("com.sun.star.sheet.SpreadsheetDocument");
        case DocKind::Presentation:
            return info->supportsService("com.sun.star.presentation.PresentationDocument");
    }
    return false;
}

int Generation() { return S().Generation; }

// Returns a snapshot in the office's own order, so callers may close documents while looping over
// the result. It uses the stored desktop and does not reconnect, because a fresh connection would
// not match the caller's objects.
std::vector<Reference<lang::XComponent>> Documents(DocKind kind) {
    std::vector<Reference<lang::XComponent>> docs;
    // The connection the caller's objects came from; a lost one is an error, not an empty office.
    auto desk = S().Desk;
    if (!desk.is()) throw AutomationError("the office connection was lost");
    auto e = desk->getComponents()->createEnumeration();
    while (e->hasMoreElements()) {
        Reference<lang::XComponent> c(e->nextElement(), UNO_QUERY);
        if (c.is() && IsKind(c, kind)) docs.push_back(c);
    }
    return docs;
}

// Returns the open document if the same URL is already loaded, so opening a file twice yields one
// document and keeps its unsaved changes. The search comes before the file check, so an open
// document is found even if its file can no longer be read.
Reference<lang::XComponent> Load(const std::string& path, DocKind kind) {
    const OUString url = ToUrl(path);
    auto desk = Desktop(true);
    for (auto& d : Documents(kind)) {
        Reference<frame::XModel> m(d, UNO_QUERY);
        if (m.is() && m->getURL() == url) return d;
    }
    if (access(path.c_str(), R_OK) != 0) throw AutomationError("cannot open " + path + ": no such file");
    Sequence<beans::PropertyValue> props(1);
    props.getArray()[0].Name = "Hidden";
    // A headless office crashes when asked to show a document.
    props.getArray()[0].Value <<= (Configuration().Headless || !KindVisible(kind));
    // The target _blank asks for a new frame, so an open document is not replaced. A null result
    // is tested separately because loading can fail without an exception.
    Reference<lang::XComponent> doc = desk->loadComponentFromURL(url, "_blank", 0, props);
    if (!doc.is()) throw AutomationError("the office cannot open " + path);
    return doc;
}

// Walks from model to controller to frame to window and quietly stops where one is missing, so a
// document without a view does not make a change of visibility fail.
void ShowDocument(const Reference<lang::XComponent>& doc, bool visible) {
    if (Configuration().Headless) return;
    Reference<frame::XModel> m(doc, UNO_QUERY);
    if (!m.is()) return;
    auto ctl = m->getCurrentController();
    if (!ctl.is() || !ctl->getFrame().is()) return;
    auto win = ctl->getFrame()->getContainerWindow();
    if (win.is()) win->setVisible(visible);
}

bool KindVisible(DocKind kind) { return S().Visible[Index(kind)]; }
void SetKindVisible(DocKind kind, bool visible) { S().Visible[Index(kind)] = visible; }

// Prefers the document last set as active if it is still open, then the desktop's current
// component if it has the right kind, then the first open one. The result is null when no document
// of the kind is open.
Reference<lang::XComponent> ActiveDocument(DocKind kind) {
    auto docs = Documents(kind);
    Reference<lang::XComponent> active = S().Active[Index(kind)];
    // The remembered reference is compared with the open documents and not used directly, since
    // the document may have been closed in the office meanwhile.
    for (auto& d : docs)
        if (active.is() && d == active) return d;
    auto desk = S().Desk;
    if (desk.is()) {
        Reference<lang::XComponent> cur = desk->getCurrentComponent();
        if (cur.is() && IsKind(cur, kind)) return cur;
    }
    return docs.empty() ? Reference<lang::XComponent>() : docs.front();
}

// Files the document under the kind it reports itself; one that matches no kind changes nothing.
// This affects what ActiveDocument returns and does not bring a window forward.
void SetActiveDocument(const Reference<lang::XComponent>& doc) {
    for (DocKind k : {DocKind::Text, DocKind::Spreadsheet, DocKind::Presentation})
        if (IsKind(doc, k)) S().Active[Index(k)] = doc;
}

// Runs one member call and lets no UNO exception out. The order of the handlers matters:
// DisposedException is a RuntimeException, which is itself a uno::Exception, so the narrower ones
// come first. AutomationError passes unchanged, which keeps nested calls from adding a second
// prefix.
Variant Guard(const std::string& what, const std::function<Variant()>& call) {
    try {
        return call();
    } catch (const AutomationError&) {
        throw;
    } catch (const lang::DisposedException&) {
        Disconnect();
        throw AutomationError(what + ": the office connection was lost");
    } catch (const uno::RuntimeException& e) {
        const std::string msg = ToUtf8(e.Message);
        // A broken bridge can also surface as a plain RuntimeException that just mentions it in
        // its text, so the message decides whether the connection is dropped.
        if (msg.find("disposed") != std::string::npos) Disconnect();
        throw AutomationError(what + ": " + (msg.empty() ? "refused by the office" : msg));
    } catch (const uno::Exception& e) {
        const std::string msg = ToUtf8(e.Message);
        throw AutomationError(what + ": " + (msg.empty() ? "refused by the office" : msg));
    }
}

// ---------------------------------------------------------------------------------------------------
// TUnoObject

Variant TUnoObject::DefaultValue() {
    return Guard(TypeName(), [&] {
        Check();
        return DoDefault();
    });
}

namespace {
// Member names are matched without regard to case, so the keys compared in DoGet, DoSet and DoCall
// must be written in lower case. The unsigned char parameter matters because tolower is undefined
// for negative values.
std::string Lower(const std::string& s) {
    std::string k = s;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return k;
}
}  // namespace

Variant TUnoObject::Get(const std::string& name, const Args& args) {
    return Guard(TypeName() + "." + name, [&] {
        Check();
        return DoGet(Lower(name), args);
    });
}
void TUnoObject::Set(const std::string& name, const Args& args, const Variant& value) {
    Guard(TypeName() + "." + name, [&] {
        Check();
        DoSet(Lower(name), args, value);
        return Variant();
    });
}
Variant TUnoObject::Call(const std::string& name, const Args& args) {
    return Guard(TypeName() + "." + name, [&] {
        Check();
        return DoCall(Lower(name), args);
    });
}
// Runs before each member access. The deliberate end is tested before the lost connection, because
// after EndStartedOffice both conditions hold and the more exact message should win.
void TUnoObject::Check() const {
    if (FReleased) throw AutomationError(TypeName() + ": reference released");
    if (FGeneration == S().EndedGeneration)
        throw AutomationError(TypeName() + ": the office has been closed");
    if (FGeneration != Generation() || !S().Desk.is())
        throw AutomationError(TypeName() + ": the office connection was lost");
}

// Final for this object: each later member access fails in Check. DropRefs lets the subclass give
// up its office references now, without waiting for the destructor.
void TUnoObject::Release() {
    FReleased = true;
    DropRefs();
}
// Defaults for classes without writable properties or methods: any name is refused as unknown.
void TUnoObject::DoSet(const std::string& key, const Args&, const Variant&) { Unknown(key); }
Variant TUnoObject::DoCall(const std::string& key, const Args&) { Unknown(key); }
void TUnoObject::Unknown(const std::string& key) const {
    throw AutomationError(TypeName() + ": no member " + key);
}

// An argument that is present but empty counts as left out, so a skipped position behaves like a
// missing one.
bool HasArg(const Args& args, std::size_t i) { return i < args.size() && !args[i].IsEmpty(); }
// A real number loses its fraction, so 2.9 gives 2 and -2.9 gives -2. Text is not parsed but
// refused, as is a missing argument.
std::int64_t ArgInt(const Args& args, std::size_t i, const std::string& what) {
    if (i < args.size()) {
        if (args[i].IsInteger()) return args[i].AsInteger();
        if (args[i].IsReal()) return static_cast<std::int64_t>(args[i].AsReal());
    }
    throw AutomationError(what + ": an integer argument is needed");
}
std::string ArgText(const Args& args, std::size_t i, const std::string& what) {
    if (i < args.size() && args[i].IsText()) return args[i].AsText();
    throw AutomationError(what + ": a text argument is needed");
}
// Any nonzero integer is true, so both 1 and -1 work; a real number or text is refused.
bool ArgBool(const Args& args, std::size_t i, const std::string& what) {
    if (i < args.size()) {
        if (args[i].IsBool()) return args[i].AsBool();
        if (args[i].IsInteger()) return args[i].AsInteger() != 0;
    }
    throw AutomationError(what + ": a truth value is needed");
}
// Lets a property such as Workbooks be used with or without an index: no arguments give the
// collection, and Workbooks(1) gives the same as Workbooks.Item(1).
Variant ItemOrSelf(const ObjectRef& collection, const Args& args) {
    if (args.empty()) return Variant(collection);
    return collection->Get("Item", args);
}

// ---------------------------------------------------------------------------------------------------
// Applications and documents

namespace {

// Serves as the type name in error messages; TDocuments adds an s to it, giving for instance
// Workbooks.
const char* KindName(DocKind k) {
    switch (k) {
        case DocKind::Text:
            return "Document";
        case DocKind::Spreadsheet:
            return "Workbook";
        case DocKind::Presentation:
            return "Presentation";
    }
    return "";
}

// A document that cannot report changes counts as unmodified, so it can be closed without a
// decision.
bool Modified(const Reference<lang::XComponent>& doc) {
    Reference<util::XModifiable> m(doc, UNO_QUERY);
    return m.is() && m->isModified();
}

// store() keeps the format the document was loaded in (.doc, .xls, .ppt).
void Store(const Reference<lang::XComponent>& doc) {
    Reference<frame::XStorable> st(doc, UNO_QUERY_THROW);
    // A new document has no location and a read-only one cannot be written back, so both are
    // refused before store() is tried.
    if (!st->hasLocation() || st->isReadonly())
        throw AutomationError("the document has no file of its own to be saved to");
    st->store();
}

void CloseDoc(const Reference<lang::XComponent>& doc) {
    // The remembered reference is cleared before the close, so the shared state does not keep
    // pointing at a closed document.
    for (auto& a : S().Active)
        if (a == doc) a.clear();
    Reference<util::XCloseable> c(doc, UNO_QUERY);
    // Passing true hands ownership to whoever objects to the close, and that party then has to
    // close the document later. Objects without the closeable interface are disposed of directly.
    if (c.is())
        c->close(true);
    else
        doc->dispose();
}

// SaveChanges true stores first; false discards; no decision on a modified document is refused,
// since closing it would lose the changes without the prompt the candidate would see.
void CloseWithDecision(const Reference<lang::XComponent>& doc, const Args& args, const std::string& what) {
    if (HasArg(args, 0)) {
        if (ArgBool(args, 0, what)) {
            // Storing is skipped when nothing changed, so an unmodified read-only document still
            // closes with SaveChanges true. If storing fails, the exception leaves the document
            // open.
            if (Modified(doc)) Store(doc);
        }
    } else if (Modified(doc)) {
        throw AutomationError(what + ": the document has unsaved changes");
    }
    CloseDoc(doc);
}

// Wraps one open document. Several wrappers may refer to the same document, since TDocuments and
// TApplication create a new one for each request.
class TDocument : public TUnoObject {
  public:
    TDocument(DocKind kind, Reference<lang::XComponent> doc) : FKind(kind), FDoc(std::move(doc)) {}

  protected:
    std::string TypeName() const override { return KindName(FKind); }
    std::string FullName() const {
        Reference<frame::XModel> m(FDoc, UNO_QUERY_THROW);
        return FromUrl(m->getURL());
    }
    Variant DoDefault() override { return Variant(Name()); }
    std::string Name() const {
        const std::string full = FullName();
        // For /tmp/a.doc the slash is at 4 and the name starts at 5, giving a.doc. Without a slash
        // npos + 1 wraps to 0 and the whole string is returned, so an unsaved document has an
        // empty name.
        return full.substr(full.find_last_of('/') + 1);
    }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "fullname") return Variant(FullName());
        if (key == "name") return Variant(Name());
        if (key == "path") {
            const std::string full = FullName();
            const auto slash = full.find_last_of('/');
            return Variant(slash == std::string::npos ? std::string() : full.substr(0, slash));
        }
        // Saved is the reverse of modified, so a new document without changes reports true
        // although it has no file.
        if (key == "saved") return Variant(!Modified(FDoc));
        if (FKind == DocKind::Spreadsheet) {
            Reference<sheet::XSpreadsheetDocument> sd(FDoc, UNO_QUERY_THROW);
            if (key == "worksheets" || key == "sheets") return ItemOrSelf(MakeWorksheets(sd), args);
            if (key == "activesheet") return Variant(MakeActiveSheet(sd));
        }
        Unknown(key);
    }
    Variant DoCall(const std::string& key, const Args& args) override {
        if (key == "save") {
            Store(FDoc);
            return {};
        }
        if (key == "activate") {
            SetActiveDocument(FDoc);
            return {};
        }
        if (key == "close") {
            // PowerPoint closes a presentation without asking; Word and Excel take SaveChanges.
            if (FKind == DocKind::Presentation)
                CloseDoc(FDoc);
            else
                CloseWithDecision(FDoc, args, TypeName() + ".Close");
            // Reached only if the close went through; after a refusal the wrapper keeps its
            // document and can be used again.
            FDoc.clear();
            return {};
        }
        Unknown(key);
    }
    void DropRefs() override { FDoc.clear(); }

  private:
    DocKind FKind;
    Reference<lang::XComponent> FDoc;
};

// Holds the kind and no documents: the list is read from the office again on each access, so an
// index may mean another document after one is opened or closed.
class TDocuments : public TUnoObject {
  public:
    explicit TDocuments(DocKind kind) : FKind(kind) {}

  protected:
    std::string TypeName() const override { return std::string(KindName(FKind)) + "s"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        auto docs = Documents(FKind);
        if (key == "count") return Variant(static_cast<std::int64_t>(docs.size()));
        if (key == "item") {
            // Text selects by file name without folder and with exact case; anything else goes to
            // ArgInt as a position.
            if (HasArg(args, 0) && args[0].IsText()) {
                for (auto& d : docs) {
                    Reference<frame::XModel> m(d, UNO_QUERY);
                    const std::string full = m.is() ? FromUrl(m->getURL()) : std::string();
                    if (full.substr(full.find_last_of('/') + 1) == args[0].AsText())
                        return Variant(ObjectRef(std::make_shared<TDocument>(FKind, d)));
                }
                throw AutomationError(TypeName() + ".Item: no document " + args[0].AsText());
            }
            const auto i = ArgInt(args, 0, TypeName() + ".Item");
            // Positions start at 1: with three documents 1 to 3 are valid, and 1 maps to docs[0].
            if (i < 1 || i > static_cast<std::int64_t>(docs.size()))
                throw AutomationError(TypeName() + ".Item: index out of range");
            return Variant(
                ObjectRef(std::make_shared<TDocument>(FKind, docs[static_cast<std::size_t>(i - 1)])));
        }
        Unknown(key);
    }
    Variant DoCall(const std::string& key, const Args& args) override {
        if (key == "open") {
            auto doc = Load(ArgText(args, 0, TypeName() + ".Open"), FKind);
            // The opened document becomes the active one, even when Load found it already open.
            SetActiveDocument(doc);
            return Variant(ObjectRef(std::make_shared<TDocument>(FKind, doc)));
        }
        if (key == "close") {
            // The same decision applies to all documents of the kind. The first refusal stops the
            // loop, and those handled before it are already closed.
            for (auto& d : Documents(FKind)) CloseWithDecision(d, args, TypeName() + ".Close");
            return {};
        }
        Unknown(key);
    }
    void DropRefs() override {}

  private:
    DocKind FKind;
};

// Entry object for one document kind. The collection and active-document names depend on that
// kind, so asking the Excel application for Documents fails as an unknown member.
class TApplication : public TUnoObject {
  public:
    explicit TApplication(DocKind kind) : FKind(kind) {}

  protected:
    std::string TypeName() const override {
        switch (FKind) {
            case DocKind::Text:
                return "Word.Application";
            case DocKind::Spreadsheet:
                return "Excel.Application";
            case DocKind::Presentation:
                return "PowerPoint.Application";
        }
        return {};
    }
    Variant DoDefault() override {
        switch (FKind) {
            case DocKind::Text:
                return Variant("Microsoft Word");
            case DocKind::Spreadsheet:
                return Variant("Microsoft Excel");
            case DocKind::Presentation:
                return Variant("Microsoft PowerPoint");
        }
        return {};
    }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "name") return DoDefault();
        if (key == "visible") return Variant(KindVisible(FKind));
        if ((FKind == DocKind::Text && key == "documents") ||
            (FKind == DocKind::Spreadsheet && key == "workbooks") ||
            (FKind == DocKind::Presentation && key == "presentations"))
            return ItemOrSelf(std::make_shared<TDocuments>(FKind), args);
        if ((FKind == DocKind::Text && key == "activedocument") ||
            (FKind == DocKind::Spreadsheet && key == "activeworkbook") ||
            (FKind == DocKind::Presentation && key == "activepresentation")) {
            auto doc = ActiveDocument(FKind);
            // No open document is an ordinary answer here and gives Null, not an error.
            if (!doc.is()) return Variant::Null();
            return Variant(ObjectRef(std::make_shared<TDocument>(FKind, doc)));
        }
        if (FKind == DocKind::Spreadsheet && key == "activesheet") {
            auto doc = ActiveDocument(FKind);
            if (!doc.is()) return Variant::Null();
            return Variant(MakeActiveSheet(Reference<sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW)));
        }
        Unknown(key);
    }
    void DoSet(const std::string& key, const Args& args, const Variant& value) override {
        if (key != "visible") Unknown(key);
        // Wrapping the value in a one-element list reuses ArgBool, so integers are accepted as
        // truth values too.
        const bool v = ArgBool(Args{value}, 0, TypeName() + ".Visible");
        (void)args;
        // The flag is stored before open windows are changed, and Load reads it for documents
        // opened later.
        SetKindVisible(FKind, v);
        for (auto& d : Documents(FKind)) ShowDocument(d, v);
    }
    Variant DoCall(const std::string& key, const Args&) override {
        if (key != "quit") Unknown(key);
        // Unmodified documents close; a modified one stays open rather than losing its changes
        // without the prompt the candidate would have seen.
        for (auto& d : Documents(FKind))
            if (!Modified(d)) CloseDoc(d);
        // A modified document that stayed open also keeps the office running, as does any
        // remaining hold.
        EndStartedOfficeIfIdle();
        return {};
    }
    void DropRefs() override {}

  private:
    DocKind FKind;
};

}  // namespace

ObjectRef MakeApplication(DocKind kind) { return std::make_shared<TApplication>(kind); }

// Takes or gives back a hold on the office. From 0, a delta of 1 leads to 1 and nothing happens; a
// later -1 leads back to 0 and ends the office if it is idle.
void HoldOffice(int delta) {
    S().KeepAlive += delta;
    if (S().KeepAlive == 0) {
        // Runs from a destructor: a failure here leaves the office up, it must not escape.
        try {
            EndStartedOfficeIfIdle();
        } catch (const uno::Exception&) {
            Disconnect();
        } catch (const AutomationError&) {
            Disconnect();
        }
    }
}

}  // namespace quarnel::office::lo
