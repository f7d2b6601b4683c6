// A private X display with a windowed office, and a real exam session on the demo installation, for
// the operation-task window's tests and its screenshot.
#pragma once

#include "common/Settings.h"
#include "support/Xvfb.h"

#include <string>

namespace quarnel {
class TExamData;
}

namespace quarnel::test {

// Builds the demo installation in dir with its own script (the real office converts its documents).
// Raises with the script's output when it fails.
Settings BuildDemo(const std::string& dir);

// A first start of the demo's first candidate on m, as the login builds it: working folder, candidate
// database, paper, the folders of the file task and the task documents.
void StartDemoSession(TExamData& m);

}  // namespace quarnel::test
