/*
 * Converts between one text and a list of its lines; the split accepts mixed line breaks, so
 * splitting and joining again rewrites them all as CR LF.
 */
#include "common/Lines.h"

namespace quarnel {

TStrings SplitLines(std::string_view text) {
    TStrings lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // Stepping over CR LF as a pair keeps "a\r\nb" at two lines, with no empty one
            // between.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string JoinLines(const TStrings& lines) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.size() + 2;
    std::string out;
    out.reserve(n);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace quarnel
