/*
 * Keeps one fixed table with a row for each Office application and searches it by class name,
 * window class, file extension or document kind. The rows live in a static vector, so pointers and
 * references to them stay valid while the program runs. A class or window class without a match
 * gives null, while a path or kind falls back to a row.
 */
#include "platform/office/Applications.h"

#include <algorithm>
#include <cctype>

namespace quarnel::office {

namespace {
std::string Lower(std::string_view s) {
    std::string k(s);
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return k;
}
}  // namespace

const std::vector<TApplicationKind>& ApplicationKinds() {
    static const std::vector<TApplicationKind> kinds = {
        {"word.application",
         "OpusApp",
         "Documents",
         {".doc", ".docx", ".odt", ".rtf"},
         "a text document",
         DocKind::Text,
         &MakeWordApplication},
        {"excel.application",
         "XLMAIN",
         "Workbooks",
         {".xls", ".xlsx", ".ods"},
         "a workbook",
         DocKind::Spreadsheet,
         &MakeExcelApplication},
        {"powerpoint.application",
         "PP9FrameClass",
         "Presentations",
         {".ppt", ".pptx", ".odp"},
         "a presentation",
         DocKind::Presentation,
         &MakePowerPointApplication},
    };
    return kinds;
}

const TApplicationKind* ApplicationByProgId(std::string_view progId) {
    const std::string k = Lower(progId);
    for (const auto& a : ApplicationKinds())
        if (a.ProgId == k) return &a;
    return nullptr;
}

// Unlike the class name, the window class must match in letter case too.
const TApplicationKind* ApplicationByWindowClass(std::string_view windowClass) {
    for (const auto& a : ApplicationKinds())
        if (a.WindowClass == windowClass) return &a;
    return nullptr;
}

const TApplicationKind& ApplicationOfPath(const std::string& path) {
    // Searching for the slash as well keeps a dot in a folder name out: "/a.b/readme" stops at the
    // slash and has no extension, while "/a/Plan.XLSX" gives ".xlsx".
    const auto dot = path.find_last_of("./");
    const std::string ext =
        dot == std::string::npos || path[dot] != '.' ? std::string() : Lower(path.substr(dot));
    for (const auto& a : ApplicationKinds())
        if (std::find(a.Extensions.begin(), a.Extensions.end(), ext) != a.Extensions.end()) return a;
    return ApplicationOfKind(DocKind::Text);
}

const TApplicationKind& ApplicationOfKind(DocKind kind) {
    for (const auto& a : ApplicationKinds())
        if (a.Kind == kind) return a;
    return ApplicationKinds().front();
}

}  // namespace quarnel::office
