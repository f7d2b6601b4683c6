// The exam clock's tick: counts the remaining time down, saves it once a minute, shows it, warns five
// minutes before the end, and at zero closes the open workspace and then the main window.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel {

// One tick of dm->Timer1. A failed save raises and skips the rest of the tick.
void Timer1Timer();
// Installs the tick on dm->Timer1; errors go to the standard error box and the next tick goes on.
void InstallExamClock();
// "mm:ss", each part at least two digits (minutes are not limited to two).
std::string FormatExamTime(std::int32_t seconds);

}  // namespace quarnel
