// The exam office of a run: the record of its process, its profile, and the hand-over of an office
// that an earlier run of the client left behind.
#include "platform/office/ExamOffice.h"

#include "platform/office/uno/UnoObject.h"

#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XDialog.hpp>
#include <com/sun/star/awt/XExtendedToolkit.hpp>
#include <com/sun/star/awt/XMessageBox.hpp>
#include <com/sun/star/awt/XTopWindowListener.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace quarnel::office {

using namespace com::sun::star;
using lo::FromUtf8;
using lo::ToUtf8;
using uno::Reference;
using uno::UNO_QUERY;

namespace fs = std::filesystem;

namespace {

// A static inside the function is built on first use, so a handler may be set or called from other
// static initialisation. It stays empty until SetOfficeStartedHandler fills it.
std::function<void(const TOfficeRecord&)>& StartedHandler() {
    static std::function<void(const TOfficeRecord&)> h;
    return h;
}

// An unreadable path yields "", which the callers take as "no such process" or "no owner named".
// Reading to the end instead of asking for the size matters under /proc, where files report size
// 0.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The apostrophe passes unescaped: Prop puts its attributes in double quotes, and the factory
// paths contain ['...'] as part of their syntax.
std::string XmlEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// path and value are escaped, name is not, so name must be plain XML text. The "fuse" operation
// merges the value into what the office's lower configuration layers hold.
std::string Prop(const std::string& path, const std::string& name, const std::string& value) {
    return "<item oor:path=\"" + XmlEscaped(path) + "\"><prop oor:name=\"" + name +
           "\" oor:op=\"fuse\"><value>" + XmlEscaped(value) + "</value></prop></item>\n";
}

// The arguments of a process, NUL-separated as the kernel gives them.
std::vector<std::string> CommandLine(const std::string& pid) {
    std::vector<std::string> args;
    std::string all = ReadAll("/proc/" + pid + "/cmdline");
    std::size_t start = 0;
    // A NUL ends an argument: "a\0b\0" gives "a" and "b", and an empty argument is kept. A last
    // piece without its NUL is dropped.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == '\0') args.push_back(all.substr(start, i - start)), start = i + 1;
    return args;
}

// The profile folder that an office process runs on; "" for the account's own profile. None when the
// process is no office.
std::optional<std::string> OfficeProfileOf(const std::string& pid) {
    const auto args = CommandLine(pid);
    // Kernel threads, zombies and processes that ended during the scan have an empty command line.
    if (args.empty()) return std::nullopt;
    const std::string program = fs::path(args[0]).filename().string();
    // rfind with position 0 is a prefix test, so "soffice" and "soffice.bin" both count.
    if (program.rfind("soffice", 0) != 0 && program != "oosplash") return std::nullopt;
    const std::string key = "-env:UserInstallation=";
    for (const std::string& a : args)
        if (a.rfind(key, 0) == 0) return a.substr(key.size());
    return std::string();
}

// The profile URL without its user/ folder and a final slash, as the command line names it.
std::string ProfileBase(std::string url) {
    while (!url.empty() && (url.back() == '/' || url.back() == ';')) url.pop_back();
    if (url.size() > 5 && url.compare(url.size() - 5, 5, "/user") == 0) url.resize(url.size() - 5);
    return url;
}

// Asks the kernel whether another process's lock stands in the way, without taking one. This
// process must hold no fcntl lock of its own on the document: F_GETLK would not report it, and
// closing the descriptor would release it.
bool HeldByFileLock(const std::string& document) {
    // A document that is missing, unreadable or a symbolic link counts as not held; LockIsStale
    // then decides by the lock file's content.
    const int fd = ::open(document.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_RDLCK;  // an office holds a write lock on a document it edits
    probe.l_whence = SEEK_SET;
    // F_GETLK overwrites the probe: l_type becomes F_UNLCK when nothing conflicts, otherwise the
    // type of the conflicting lock. The zero l_len of the probe covers the file to its end.
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

std::string HostName() {
    char host[256] = {};
    // One byte less than the buffer is offered, so the zeroed array keeps a terminator even when
    // the name is cut.
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    return host;
}

// A comparison of normalised text; symbolic links are not resolved. For the folder "/work",
// "/work/a.doc" has '/' at index 5 and is below it, "/work2/a.doc" has '2' there and is not. The
// folder itself is not below itself.
bool Below(const std::string& path, const std::string& folder) {
    const std::string f = fs::path(folder).lexically_normal().string();
    const std::string p = fs::path(path).lexically_normal().string();
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && (f.back() == '/' || p[f.size()] == '/');
}

// Deletes a whole tree named by a record, so it accepts just a direct child of the temporary
// folder with the prefix of MakeRunProfile. Anything else, an empty URL included, is left alone
// without an error. The prefix here and in MakeRunProfile must change together.
void RemoveProfile(const std::string& url) {
    if (url.rfind("file://", 0) != 0) return;
    const fs::path dir = lo::FromUrl(FromUtf8(url));
    // Only a run profile of this program: the folder that MakeRunProfile names.
    if (dir.parent_path() != fs::temp_directory_path() ||
        dir.filename().string().rfind("quarnel-office-", 0) != 0)
        return;
    // A failed removal is ignored: a leftover folder must not spoil the start or the hand-over.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Counts the office's open dialogs from its toolkit's reports; a document window is no dialog.
class TDialogWatch : public cppu::WeakImplHelper1<awt::XTopWindowListener> {
  public:
    void SetHandler(std::function<void(int)> h) {
        std::lock_guard<std::mutex> g(FLock);
        FHandler = std::move(h);
    }
    // Lets go of the windows of a former connection. The handler is not called, so it hears the
    // new count with the next change.
    void Reset() {
        std::lock_guard<std::mutex> g(FLock);
        FOpen.clear();
    }
    void SAL_CALL windowOpened(const lang::EventObject& e) override {
        // Asked before Report takes the lock, because the query may travel to the office and back.
        if (!IsDialog(e.Source)) return;
        Report([&] { Insert(Key(e)); });
    }
    // No dialog test is needed: a window that was not counted is not in the list, so Erase changes
    // nothing and Report stays silent.
    void SAL_CALL windowClosed(const lang::EventObject& e) override {
        Report([&] { Erase(Key(e)); });
    }
    // A closing report is a request that may still be refused, so the count waits for
    // windowClosed.
    void SAL_CALL windowClosing(const lang::EventObject&) override {}
    void SAL_CALL windowMinimized(const lang::EventObject&) override {}
    void SAL_CALL windowNormalized(const lang::EventObject&) override {}
    void SAL_CALL windowActivated(const lang::EventObject&) override {}
    void SAL_CALL windowDeactivated(const lang::EventObject& e) override {
        // A dialog that ends without a close report (disposed with its parent) is gone once hidden.
        Reference<awt::XWindow2> w(e.Source, UNO_QUERY);
        try {
            if (w.is() && !w->isVisible()) Report([&] { Erase(Key(e)); });
        } catch (const uno::Exception&) {
            // A window that can no longer be asked is taken as gone; otherwise its dialog would
            // stay counted.
            Report([&] { Erase(Key(e)); });
        }
    }
    void SAL_CALL disposing(const lang::EventObject& e) override {
        Report([&] { Erase(Key(e)); });
    }

  private:
    // The window's identity: its XInterface, the same however the office hands it over while a
    // reference holds its proxy (a released one comes back at another address, or its address is reused).
    static Reference<uno::XInterface> Key(const lang::EventObject& e) {
        return Reference<uno::XInterface>(e.Source, UNO_QUERY);
    }
    void Insert(Reference<uno::XInterface> w) {
        // A window reported as opened twice is counted once, and a null source is skipped.
        if (w.is() && std::find(FOpen.begin(), FOpen.end(), w) == FOpen.end()) FOpen.push_back(std::move(w));
    }
    void Erase(const Reference<uno::XInterface>& w) {
        FOpen.erase(std::remove(FOpen.begin(), FOpen.end(), w), FOpen.end());
    }
    static bool IsDialog(const Reference<uno::XInterface>& w) {
        return Reference<awt::XDialog>(w, UNO_QUERY).is() || Reference<awt::XMessageBox>(w, UNO_QUERY).is();
    }
    // Runs the change under the lock and compares the sizes around it, which suffices because a
    // change either adds or removes. With one dialog open, a second gives 1 before and 2 after and
    // the handler gets 2; a repeated report leaves 2 and calls nothing. The handler is copied and
    // called after the lock is released, so it may itself call SetHandler without a deadlock.
    template <class F>
    void Report(F change) {
        std::function<void(int)> h;
        int open = 0;
        {
            std::lock_guard<std::mutex> g(FLock);
            const std::size_t before = FOpen.size();
            change();
            if (FOpen.size() == before) return;
            open = static_cast<int>(FOpen.size());
            h = FHandler;
        }
        if (h) h(open);
    }
    std::mutex FLock;
    std::vector<Reference<uno::XInterface>> FOpen;
    std::function<void(int)> FHandler;
};

// Generation is the value of lo::Generation() at the last successful registration, -1 before the
// first one. It tells whether the listener belongs to the present connection.
struct TWatchState {
    rtl::Reference<TDialogWatch> Watch;
    Reference<awt::XExtendedToolkit> Toolkit;
    int Generation = -1;
};
TWatchState& Watching() {
    static TWatchState w;
    return w;
}

}  // namespace

// The handler is stored even when no office is connected, but the listener is registered only with
// one. So this must be called again after each new connection for the reports to arrive.
void WatchOfficeDialogs(std::function<void(int)> handler) {
    TWatchState& w = Watching();
    if (!w.Watch.is()) w.Watch = new TDialogWatch;
    w.Watch->SetHandler(std::move(handler));
    if (Configuration().Headless) return;  // an office without windows opens no dialog
    auto desk = lo::CurrentDesktop();
    // On a connection that is already watched, the call merely replaces the handler; a second
    // registration would deliver each event twice.
    if (!desk.is() || w.Generation == lo::Generation()) return;
    try {
        Reference<awt::XExtendedToolkit> toolkit(awt::Toolkit::create(lo::RemoteContext()),
                                                 uno::UNO_QUERY_THROW);
        // The toolkit's only report of the office's top windows, marked deprecated without a successor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        toolkit->addTopWindowListener(Reference<awt::XTopWindowListener>(w.Watch.get()));
#pragma GCC diagnostic pop
        w.Watch->Reset();
        w.Toolkit = toolkit;
        // Set last: if anything above throws, the connection stays unmarked and the next call
        // tries again.
        w.Generation = lo::Generation();
    } catch (const uno::Exception& e) {
        throw AutomationError("the office's dialogs cannot be watched: " + ToUtf8(e.Message));
    }
}

// Fills in the pid, start time and user; the pipe and profile are left for the caller. None means
// that the process is gone or its entry could not be read.
std::optional<TOfficeRecord> ProcessRecord(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::string dir = "/proc/" + std::to_string(pid);
    const std::string line = ReadAll(dir + "/stat");
    // The last parenthesis, because a program name may itself contain spaces and parentheses: in
    // "12 (a) b) S 1" the first one would shift every field.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    // After the name: state is field 3, start time field 22.
    std::string field;
    // Reads and drops fields 3 to 21, nineteen of them, so that the next read below is field 22.
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    std::uint64_t start = 0;
    if (!(rest >> start)) return std::nullopt;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return std::nullopt;
    TOfficeRecord r;
    r.Pid = pid;
    r.StartTime = start;
    r.Uid = st.st_uid;
    return r;
}

// The kernel hands out pids again, so a pid alone does not identify the office. The start time and
// user must match too before TakeOverOffice may wait for the process or kill it.
bool StillRuns(const TOfficeRecord& record) {
    const auto now = ProcessRecord(record.Pid);
    if (!now || now->StartTime != record.StartTime || now->Uid != record.Uid) return false;
    // A zombie has ended: its documents are gone with it.
    const std::string line = ReadAll("/proc/" + std::to_string(record.Pid) + "/stat");
    // In "12 (soffice.bin) Z 1" the state is two places after the parenthesis. If the process
    // ended since ProcessRecord read it, the line is empty and the answer is false.
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Replaces the former handler. An office started before this call is not reported afterwards.
void SetOfficeStartedHandler(std::function<void(const TOfficeRecord&)> handler) {
    StartedHandler() = std::move(handler);
}

namespace lo {
void NotifyOfficeStarted(const TOfficeRecord& record) {
    if (StartedHandler()) StartedHandler()(record);
}
void RemoveRunProfile(const std::string& url) { RemoveProfile(url); }
}  // namespace lo

std::string MakeRunProfile() {
    std::string templ = (fs::temp_directory_path() / "quarnel-office-XXXXXX").string();
    // mkdtemp writes the chosen letters over the six X in templ itself and creates the folder for
    // this account alone. The result is returned as a URL, whereas WriteExamProfile takes a path.
    if (!::mkdtemp(templ.data())) throw AutomationError("cannot make a profile folder for the office");
    return ToUtf8(lo::ToUrl(templ));
}

std::string ExamProfileSettings(const std::string& workFolder) {
    const std::string work = ToUtf8(lo::ToUrl(workFolder));
    // Left open after the quote on purpose: each use appends a service name and "']" to complete
    // the path of that application's factory.
    const std::string factory = "/org.openoffice.Setup/Office/Factories/org.openoffice.Setup:Factory['";
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    x += Prop("/org.openoffice.Setup/L10N", "ooLocale", "zh-CN");
    x += Prop("/org.openoffice.Office.Linguistic/General", "UILocale", "zh-CN");
    x += Prop("/org.openoffice.Office.Linguistic/General", "DefaultLocale_CJK", "zh-CN");
    // Without this, storing in the Microsoft formats set as defaults below would ask whether to
    // keep the format.
    x += Prop("/org.openoffice.Office.Common/Save/Document", "WarnAlienFormat", "false");
    x += Prop(factory + "com.sun.star.text.TextDocument']", "ooSetupFactoryDefaultFilter", "MS Word 97");
    x += Prop(factory + "com.sun.star.sheet.SpreadsheetDocument']", "ooSetupFactoryDefaultFilter",
              "MS Excel 97");
    x += Prop(factory + "com.sun.star.presentation.PresentationDocument']", "ooSetupFactoryDefaultFilter",
              "MS PowerPoint 97");
    x += Prop("/org.openoffice.Office.Paths/Paths/org.openoffice.Office.Paths:NamedPath['Work']", "WritePath",
              work);
    x += Prop("/org.openoffice.Office.Common/Misc", "UseSystemFileDialog", "false");
    x += Prop("/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", "false");
    x += Prop("/org.openoffice.Office.Common/Misc", "FirstRun", "false");
    x += Prop("/org.openoffice.Setup/Office", "ooSetupInstCompleted", "true");
    // Recovery and autosave are both off, so a start after a killed office does not begin with an
    // offer to restore documents.
    x += Prop("/org.openoffice.Office.Recovery/RecoveryInfo", "Enabled", "false");
    x += Prop("/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false");
    x += Prop("/org.openoffice.Office.Common/Save/Document", "CreateBackup", "false");
    x += "</oor:items>\n";
    return x;
}

// Must run before the office starts on this profile, since it reads the file at its start.
// Existing settings in the file are replaced, not merged.
void WriteExamProfile(const std::string& profileDir, const std::string& workFolder) {
    const fs::path user = fs::path(profileDir) / "user";
    std::error_code ec;
    fs::create_directories(user, ec);
    const fs::path file = user / "registrymodifications.xcu";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << ExamProfileSettings(workFolder);
    // The one check for all steps: a folder that could not be made, a failed open and a failed
    // write all leave the stream in error. The flush brings out a full disk here rather than in
    // the destructor, which would swallow it.
    if (!out.flush()) throw AutomationError("cannot write the office profile " + file.string());
}

void RequireOffice() {
    lo::Guard("the office", [] {
        if (!lo::Desktop(true).is()) throw AutomationError("the office cannot be reached");
        return Variant();
    });
}

// "/work/a.doc" gives "/work/.~lock.a.doc#", the name under which the office keeps its lock beside
// the document.
std::string LockFileOf(const std::string& document) {
    const fs::path p(document);
    return (p.parent_path() / (".~lock." + p.filename().string() + "#")).string();
}

// Answers true only when no living owner can be found; wherever the owner cannot be determined it
// answers false and the lock stays. It looks first at the kernel's lock on the document, then at
// the host and profile named in the lock file, then at the running offices.
bool LockIsStale(const std::string& lockFile) {
    const fs::path lock(lockFile);
    const std::string name = lock.filename().string();
    if (name.rfind(".~lock.", 0) != 0 || name.back() != '#') return false;
    // Drops the 7 characters of ".~lock." and the final "#", 8 in all: ".~lock.a.doc#" has 13
    // characters and leaves the 5 of "a.doc".
    const std::string document = (lock.parent_path() / name.substr(7, name.size() - 8)).string();
    std::error_code ec;
    // symlink_status does not follow links, so a link that bears a lock's name is not judged
    // stale.
    if (!fs::is_regular_file(fs::symlink_status(lock, ec))) return false;
    if (HeldByFileLock(document)) return false;
    // ,user name,account,host,time,profile URL;
    std::vector<std::string> fields;
    // Split at commas counting from 0: the host is taken from fields[2] and the profile from the
    // last piece, whose closing ";" ProfileBase removes.
    std::string content = ReadAll(lockFile), field;
    std::istringstream in(content);
    while (std::getline(in, field, ',')) fields.push_back(field);
    if (fields.size() < 5) return true;         // no owner named at all
    if (fields[2] != HostName()) return false;  // another machine's office: nothing can be known of it
    const std::string profile = ProfileBase(fields.back());
    struct stat lst {};
    ::stat(lockFile.c_str(), &lst);
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    bool owned = false;
    while (dirent* e = ::readdir(proc)) {
        const std::string pid = e->d_name;
        // Entries of /proc whose names are all digits are processes; the rest is other kernel
        // data.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto on = OfficeProfileOf(pid);
        if (!on) continue;
        struct stat pst {};
        // An office without a profile argument cannot be matched by URL. Any such office of the
        // user who owns the lock file therefore counts as the owner, which may keep a dead lock
        // but does not remove a living one.
        const bool sameOwner = ::stat(("/proc/" + pid).c_str(), &pst) == 0 && pst.st_uid == lst.st_uid;
        // An office on the account's own profile names it in the lock only, not on its command line.
        if ((on->empty() && sameOwner) || (!on->empty() && ProfileBase(*on) == profile)) owned = true;
    }
    ::closedir(proc);
    return !owned;
}

// Looks at the folder itself, not its subfolders, and returns the documents that were freed, not
// the lock files. A missing or unreadable folder ends the loop through ec and gives what was
// removed so far.
std::vector<std::string> RemoveStaleLocks(const std::string& folder) {
    std::vector<std::string> removed;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(".~lock.", 0) != 0 || name.back() != '#' || !LockIsStale(it->path().string()))
            continue;
        std::error_code rm;
        // False without an exception when the lock could not be removed or had already gone; its
        // document is then not listed.
        if (fs::remove(it->path(), rm))
            removed.push_back((it->path().parent_path() / name.substr(7, name.size() - 8)).string());
    }
    return removed;
}

// Stores the changed documents below folder, closes everything, asks the office to terminate, and
// kills it if it still runs after timeoutMs. A failed connection or store does not stop this: the
// reason goes into Error or Failed and the office is still ended.
THandover TakeOverOffice(const TOfficeRecord& record, const std::string& folder, int timeoutMs) {
    THandover h;
    if (!StillRuns(record)) {
        RemoveProfile(record.Profile);
        return h;
    }
    h.Found = true;
    // Returns before anything is touched: the process, its documents and its profile stay as they
    // are.
    if (record.Uid != ::getuid()) {
        h.Error = "the office of an earlier run belongs to user " + std::to_string(record.Uid) +
                  ": its documents can be stored only from that account";
        return h;
    }
    try {
        auto resolver = bridge::UnoUrlResolver::create(lo::LocalContext());
        Reference<uno::XComponentContext> remote(
            resolver->resolve(FromUtf8("uno:pipe,name=" + record.Pipe + ";urp;StarOffice.ComponentContext")),
            UNO_QUERY);
        auto desk = frame::Desktop::create(remote);
        auto e = desk->getComponents()->createEnumeration();
        // Collected first and closed after the enumeration, because closing inside the loop would
        // change the set being walked.
        std::vector<Reference<util::XCloseable>> open;
        while (e->hasMoreElements()) {
            Reference<frame::XModel> model(e->nextElement(), UNO_QUERY);
            // The desktop also lists components that are not documents, such as the start window
            // or the macro editor.
            if (!model.is()) continue;
            const std::string path = lo::FromUrl(model->getURL());
            Reference<util::XModifiable> mod(model, UNO_QUERY);
            const bool changed = mod.is() && mod->isModified();
            // A document below folder ends up in Unchanged, Stored or Failed. One elsewhere or
            // without a path is reported as Failed when changed and is closed without mention when
            // unchanged.
            if (!path.empty() && Below(path, folder)) {
                if (!changed) {
                    h.Unchanged.push_back(path);
                } else {
                    // Each store has its own try, so one refused document does not keep the
                    // following ones from being stored.
                    try {
                        // Its own URL and filter: the task's format, as the candidate's Ctrl+S keeps it.
                        Reference<frame::XStorable>(model, uno::UNO_QUERY_THROW)->store();
                        h.Stored.push_back(path);
                    } catch (const uno::Exception& ex) {
                        h.Failed.push_back(path + ": " + ToUtf8(ex.Message));
                    }
                }
            } else if (changed) {
                h.Failed.push_back((path.empty() ? std::string("an untitled document") : path) +
                                   ": not a task document, its changes were not kept");
            }
            Reference<util::XCloseable> c(model, UNO_QUERY);
            if (c.is()) open.push_back(c);
        }
        // Closed without the office asking about changes: what was to be kept is stored.
        for (auto& c : open) {
            try {
                Reference<util::XModifiable> mod(c, UNO_QUERY);
                if (mod.is()) mod->setModified(false);
                // With true, whoever vetoes the close takes over the duty to close the document
                // later.
                c->close(true);
            } catch (const uno::Exception&) {
                // the terminate below ends it anyway
            }
        }
        try {
            desk->terminate();
        } catch (const uno::Exception&) {
            // the bridge may close before the answer: that is the end asked for
        }
    } catch (const connection::NoConnectException&) {
        h.Error = "the office of an earlier run did not answer on its pipe";
    } catch (const uno::Exception& ex) {
        h.Error = "the office of an earlier run: " + ToUtf8(ex.Message);
    }
    // The time starts after the storing, so slow stores do not use it up; steady_clock is immune
    // to changes of the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polled, because waitpid works for a process's own children only and an earlier run started
    // this one.
    while (StillRuns(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The identity is checked again right before the signal, so a reused pid is not hit. A
    // negative pid addresses a process group, which is right only when the office leads its own
    // group.
    if (StillRuns(record)) {
        // Its own process group (the client starts it so): the office behind the launcher too.
        if (::getpgid(record.Pid) == record.Pid)
            ::kill(-record.Pid, SIGKILL);
        else
            ::kill(record.Pid, SIGKILL);
        // Up to 100 waits of 50 ms, about 5 seconds, for the kernel to finish the killed process.
        for (int i = 0; i < 100 && StillRuns(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    h.Ended = !StillRuns(record);
    // Only after the end: a running office would still be using the folder.
    if (h.Ended) RemoveProfile(record.Profile);
    return h;
}

}  // namespace quarnel::office
