/*
 * Detects a start with a borrowed group, cuts the environment down to a list of permitted names
 * and drops the group again in child processes. ReduceEnvironment asks KeptVariable about each
 * entry, so an unlisted name goes by default. It rewrites the process-wide environment and so
 * belongs before other threads start.
 */
#include "common/Privilege.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace quarnel::privilege {

bool RunsWithGroup() { return ::getegid() != ::getgid(); }

bool KeptVariable(const std::string& entry) {
    const auto eq = entry.find('=');
    // An entry without '=' or with nothing before it is dropped.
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
        "QT_QPA_PLATFORM",
    };
    // Whole names are compared: a longer name that merely begins with DISPLAY does not pass.
    for (const char* k : kKept)
        if (name == k) return true;
    // The locale's categories, but not LOCPATH and the like.
    static const char* const kLocale[] = {"LC_ALL",           "LC_CTYPE",    "LC_NUMERIC",   "LC_TIME",
                                          "LC_COLLATE",       "LC_MONETARY", "LC_MESSAGES",  "LC_PAPER",
                                          "LC_NAME",          "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT",
                                          "LC_IDENTIFICATION"};
    for (const char* k : kLocale)
        if (name == k) return true;
    return false;
}

void ReduceEnvironment() {
    // Copied out first, because clearing the environment takes the entries away.
    std::vector<std::string> kept;
    for (char** e = environ; e && *e; ++e)
        if (KeptVariable(*e)) kept.emplace_back(*e);
    ::clearenv();
    for (const std::string& v : kept) {
        // Split at the first '=' only, so the value of "LANG=a=b" stays "a=b".
        const auto eq = v.find('=');
        ::setenv(v.substr(0, eq).c_str(), v.c_str() + eq + 1, 1);
    }
    // The office and the file manager are found in the system's folders, not in the candidate's.
    ::setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
}

bool DropGroupInChild() noexcept {
    const gid_t g = ::getgid();
    return ::setresgid(g, g, g) == 0;
}

}  // namespace quarnel::privilege
