#include "common/Privilege.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace quarnel::privilege {

bool RunsWithGroup() { return ::getegid() != ::getgid(); }

bool KeptVariable(const std::string& entry) {
    const auto eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    const std::string name = entry.substr(0, eq);
    static const char* const kKept[] = {
        "DISPLAY",
        "WAYLAND_DISPLAY",
        "XAUTHORITY",
        "HOME",
        "USER",
        "LOGNAME",
        "LANG",
        "LANGUAGE",
        "TZ",
        "XMODIFIERS",
        "QT_IM_MODULE",
        "GTK_IM_MODULE",
        "XDG_RUNTIME_DIR",
        "XDG_SESSION_ID",
        "XDG_SESSION_TYPE",
        "XDG_SEAT",
        "XDG_VTNR",
        "XDG_CURRENT_DESKTOP",
        "XDG_SESSION_DESKTOP",
        "DBUS_SESSION_BUS_ADDRESS",
    };
    for (const char* k : kKept)
        if (name == k) return true;
    // The platform plugin by its bare name: with arguments ("vnc:port=5981", "xcb:display=...") or another
    // plugin, a variable could open the client to the network or a display of someone else's.
    if (name == "QT_QPA_PLATFORM") {
        const std::string value = entry.substr(eq + 1);
        return value == "xcb" || value == "wayland";
    }
    // The locale's categories, but not LOCPATH and the like.
    static const char* const kLocale[] = {"LC_ALL",           "LC_CTYPE",    "LC_NUMERIC",   "LC_TIME",
                                          "LC_COLLATE",       "LC_MONETARY", "LC_MESSAGES",  "LC_PAPER",
                                          "LC_NAME",          "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT",
                                          "LC_IDENTIFICATION"};
    for (const char* k : kLocale)
        if (name == k) return true;
    return false;
}

namespace {

// The variables that name the account's own configuration, and what the client itself takes instead.
struct OwnVariable {
    const char* Name;
    std::string Client;
};
const std::vector<OwnVariable>& OwnVariables() {
    static const std::string home = kClientHome;
    static const std::vector<OwnVariable> kOwn = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/config"},
        {"XDG_CACHE_HOME", home + "/cache"},
        {"XDG_DATA_HOME", home + "/data"},
        {"FONTCONFIG_FILE", "/etc/fonts/fonts.conf"},
        {"QT_LOGGING_CONF", home + "/qtlogging.ini"},
    };
    return kOwn;
}

// The candidate's values of OwnVariables (NAME=VALUE), kept by ReduceEnvironment.
std::vector<std::string>& CandidateOwn() {
    static std::vector<std::string> own;
    return own;
}
bool Reduced = false;

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

void ReduceEnvironment() {
    std::vector<std::string> kept;
    CandidateOwn().clear();
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        for (const OwnVariable& v : OwnVariables())
            if (NameOf(entry) == v.Name) CandidateOwn().push_back(entry);
        if (KeptVariable(entry)) kept.push_back(entry);
    }
    ::clearenv();
    for (const std::string& v : kept) {
        const auto eq = v.find('=');
        ::setenv(v.substr(0, eq).c_str(), v.c_str() + eq + 1, 1);
    }
    for (const OwnVariable& v : OwnVariables()) ::setenv(v.Name, v.Client.c_str(), 1);
    // The office and the file manager are found in the system's folders, not in the candidate's.
    ::setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
    Reduced = true;
}

std::vector<std::string> CandidateEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string name = NameOf(entry);
        if (name.rfind("QUARNEL_", 0) == 0) continue;
        bool own = false;
        for (const OwnVariable& v : OwnVariables()) own = own || name == v.Name;
        if (own && Reduced) continue;
        env.push_back(entry);
    }
    if (Reduced) env.insert(env.end(), CandidateOwn().begin(), CandidateOwn().end());
    return env;
}

bool DropGroupInChild() noexcept {
    const gid_t g = ::getgid();
    return ::setresgid(g, g, g) == 0;
}

}  // namespace quarnel::privilege
