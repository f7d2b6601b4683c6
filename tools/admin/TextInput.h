// Text files given to the tool: UTF-8 when they are valid UTF-8 (what Linux editors write), else the
// installation's code page (what spreadsheets on Chinese desktops save). A byte-order mark is dropped.
#pragma once

#include <string>

namespace quarnel::admin {

// "-" reads standard input. A file that cannot be read raises AdminError naming it.
std::string ReadInputText(const std::string& path, const std::string& codepage = "CP936");

}  // namespace quarnel::admin
