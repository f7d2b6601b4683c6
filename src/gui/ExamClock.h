// The exam clock's tick: counts the remaining time down, saves it once a minute, shows it, warns five
// minutes before the end, and at zero closes the open workspace and then the main window.
#pragma once

#include "session/Session.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace quarnel {

class TExamData;

// One tick of the data module's Timer1. The remaining time is counted from a monotonic clock, so a late tick
// loses no second and gains none. A failed save is reported after the tick, which goes on; the next minute
// saves again. Boxes are shown after the tick has returned, so the clock keeps counting while they are open.
void Timer1Timer(TExamData& m);
// Starts Timer1, counting from kssj now.
void StartExamClock(TExamData& m);
// The hand-in has begun: the clock stops, and no minute save or warning comes after (nothing of the
// clock waits for, or is written beside, the final grading).
void StopExamClockForHandIn(TExamData& m);
// A new main window's exam: its clock may start again.
void ExamClockForNewExam();
// Installs the tick on Timer1; an error goes to the standard error box and the next tick goes on.
void InstallExamClock(TExamData& m);

// The clock that the count is taken from (tests put a clock of their own in; empty restores the real one).
using TClockSource = std::function<std::chrono::steady_clock::time_point()>;
void SetExamClockSource(TClockSource source);

}  // namespace quarnel
