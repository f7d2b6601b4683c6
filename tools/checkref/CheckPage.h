// The page of every grade check for question authors, written from the graders' check references.
#pragma once

#include "grading/CheckReference.h"

#include <string>
#include <vector>

namespace quarnel {

// The command that writes the page again, for messages.
inline constexpr const char* kRefreshCommand = "cmake --build build --target grade-checks";

// The page in Markdown.
std::string CheckPage(const std::vector<TGraderDoc>& graders);

}  // namespace quarnel
