// A room in the middle of an exam, written into a test installation's bank as the sessions write it:
// for the screenshot and the benchmark.
#pragma once

#include "support/Installation.h"

namespace quarnel::test {

// n candidates: most sitting at their workstations in one workspace or another, some handed in with
// their marks, a few not started, one whose heartbeat stopped and one whose grading failed; each started
// one with the stamps of its latest seal. One transaction.
void FillRoom(Installation& inst, int n);

}  // namespace quarnel::test
