// Lists of lines: stored as one text joined with CR LF after every line, read back split at CR LF, CR or LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

using TStrings = std::vector<std::string>;

// Splits at CR LF, CR or LF. A final line break does not start another line; "" gives no lines.
TStrings SplitLines(std::string_view text);
// Joins with CR LF after every line, the last one too.
std::string JoinLines(const TStrings& lines);

}  // namespace quarnel
