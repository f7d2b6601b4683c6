// What a client started set-group-ID keeps of its environment.
#include "common/Privilege.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

// The last two rows pin how names are matched. DISPLAYX begins with a kept name but is dropped, so
// a bare prefix test would fail, and DISPLAY without an equals sign is dropped too. QT_IM_MODULE
// is kept while three other QT_ names are not, so no rule for the whole QT_ family would pass.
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
    };
    // EXPECT lets the remaining rows run after a mismatch, and the entry printed tells which one
    // failed.
    for (const auto& c : cases) EXPECT_EQ(privilege::KeptVariable(c.Entry), c.Kept) << c.Entry;
}

}  // namespace
}  // namespace quarnel
