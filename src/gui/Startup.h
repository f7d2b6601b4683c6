// The first step of the program start: the data module from the installation's settings.
#pragma once

#include "session/ExamData.h"

#include <memory>

namespace quarnel {

// A missing or broken settings file is reported in the standard error box, naming the file and the key,
// and gives no data module: the run stops before the login.
std::unique_ptr<TExamData> CreateDataModule();

}  // namespace quarnel
