// What a client started set-group-ID keeps of its environment.
#include "common/Privilege.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace quarnel {
namespace {

// Each entry is a whole NAME=value string. The name must match in full, so DISPLAYX is dropped,
// and so is DISPLAY without an equals sign. For QT_QPA_PLATFORM the value counts too: xcb and
// wayland pass only as exact words, so an added option or a trailing space is enough to drop the
// variable.
TEST(Privilege, KeepsTheDesktopsVariablesAndNoPathOrOverride) {
    const struct {
        const char* Entry;
        bool Kept;
    } cases[] = {
        {"DISPLAY=:0", true},
        {"XAUTHORITY=/home/k/.Xauthority", true},
        {"LANG=zh_CN.UTF-8", true},
        {"LC_ALL=zh_CN.UTF-8", true},
        {"XMODIFIERS=@im=fcitx", true},
        {"QT_IM_MODULE=fcitx", true},
        {"XDG_RUNTIME_DIR=/run/user/1000", true},
        {"HOME=/home/k", true},
        {"QUARNEL_CONFIG=/home/k/fake.conf", false},
        {"LD_PRELOAD=/home/k/hook.so", false},
        {"LD_LIBRARY_PATH=/home/k", false},
        {"QT_PLUGIN_PATH=/home/k/plugins", false},
        {"QT_QPA_PLATFORM_PLUGIN_PATH=/home/k", false},
        {"QT_QPA_PLATFORMTHEME=gtk3", false},
        {"LOCPATH=/home/k/locale", false},
        {"GCONV_PATH=/home/k", false},
        {"URE_BOOTSTRAP=file:///home/k/rc", false},
        {"PATH=/home/k/bin:/usr/bin", false},  // replaced by the system's own
        {"DISPLAYX=:0", false},
        {"DISPLAY", false},
        {"QT_QPA_PLATFORM=xcb", true},
        {"QT_QPA_PLATFORM=wayland", true},
        {"QT_QPA_PLATFORM=vnc:port=5981", false},  // a VNC server on every interface
        {"QT_QPA_PLATFORM=xcb:display=:9", false},
        {"QT_QPA_PLATFORM=vnc", false},
        {"QT_QPA_PLATFORM=offscreen", false},
        {"QT_QPA_PLATFORM=xcb ", false},
        {"FONTCONFIG_FILE=/home/k/fonts.conf", false},
        {"QT_LOGGING_CONF=/home/k/qtlogging.ini", false},
        {"PGSSLMODE=disable", false},
        {"PGSSLROOTCERT=/home/k/root.crt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(privilege::KeptVariable(c.Entry), c.Kept) << c.Entry;
}

// Splits at the first equals sign, so "XMODIFIERS=@im=fcitx" gives the value "@im=fcitx". The map
// makes the comparison independent of the order of the entries, and of two entries with one name
// the later wins.
std::map<std::string, std::string> AsMap(const std::vector<std::string>& env) {
    std::map<std::string, std::string> out;
    for (const std::string& e : env) out[e.substr(0, e.find('='))] = e.substr(e.find('=') + 1);
    return out;
}

// The client itself reads the installation's home and configuration; the programs it starts for the
// candidate get the candidate's own back, and none of the client's settings.
TEST(Privilege, TheClientTakesTheInstallationsHomeAndGivesTheCandidatesBackToItsPrograms) {
    ::clearenv();
    ::setenv("HOME", "/home/k", 1);
    ::setenv("XDG_CONFIG_HOME", "/home/k/.cfg", 1);
    ::setenv("FONTCONFIG_FILE", "/home/k/fonts.conf", 1);
    ::setenv("QT_LOGGING_CONF", "/home/k/qtlogging.ini", 1);
    ::setenv("QT_QPA_PLATFORM", "vnc:port=5981", 1);
    ::setenv("PGSSLMODE", "disable", 1);
    ::setenv("DISPLAY", ":3", 1);
    ::setenv("QUARNEL_CONFIG", "/home/k/fake.conf", 1);
    // Changes the environment of the test process itself. It has to run before
    // CandidateEnvironment(), which gives back values that are replaced here.
    privilege::ReduceEnvironment();

    const std::string home = privilege::kClientHome;
    // The complete environment expected, so a variable left over fails the test as much as a
    // missing one. PATH is there although it was not set, while QT_QPA_PLATFORM, PGSSLMODE and
    // QUARNEL_CONFIG are gone.
    const std::map<std::string, std::string> client = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/config"},
        {"XDG_CACHE_HOME", home + "/cache"},
        {"XDG_DATA_HOME", home + "/data"},
        {"FONTCONFIG_FILE", "/etc/fonts/fonts.conf"},
        {"QT_LOGGING_CONF", home + "/qtlogging.ini"},
        {"DISPLAY", ":3"},
        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
    };
    std::vector<std::string> now;
    for (char** e = environ; *e; ++e) now.emplace_back(*e);
    EXPECT_EQ(AsMap(now), client);

    // The candidate's four replaced values return, even those the client may not use itself, such
    // as FONTCONFIG_FILE. The cache and data folders are absent because the candidate had not set
    // them, and the client's own must not leak through.
    const std::map<std::string, std::string> programs = {
        {"HOME", "/home/k"},
        {"XDG_CONFIG_HOME", "/home/k/.cfg"},
        {"FONTCONFIG_FILE", "/home/k/fonts.conf"},
        {"QT_LOGGING_CONF", "/home/k/qtlogging.ini"},
        {"DISPLAY", ":3"},
        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
    };
    EXPECT_EQ(AsMap(privilege::CandidateEnvironment()), programs);
}

}  // namespace
}  // namespace quarnel
