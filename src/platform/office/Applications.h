// The Office applications that the exam office stands in for: one row each, naming the class, its
// window class, its documents' collection and file types, and the function that makes its
// Application object. A new kind is one row here and its own files.
#pragma once

#include "platform/office/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarnel::office {

// The office document kinds: Writer, Calc and Impress.
enum class DocKind { Text, Spreadsheet, Presentation };

struct TApplicationKind {
    std::string_view ProgId;                   // lower case: "excel.application"
    std::string_view WindowClass;              // "XLMAIN"
    std::string_view Documents;                // the application's collection of documents: "Workbooks"
    std::vector<std::string_view> Extensions;  // lower case, with the dot
    std::string_view DocumentNoun;             // "a workbook", for messages
    DocKind Kind;
    ObjectRef (*Make)();  // the LibreOffice backend's Application object
};

const std::vector<TApplicationKind>& ApplicationKinds();
// By class, without regard to letter case; null when unknown.
const TApplicationKind* ApplicationByProgId(std::string_view progId);
const TApplicationKind* ApplicationByWindowClass(std::string_view windowClass);
// The application whose file types include the path's extension; Word for any other file.
const TApplicationKind& ApplicationOfPath(const std::string& path);
const TApplicationKind& ApplicationOfKind(DocKind kind);

// The makers, each in its application's own files.
ObjectRef MakeWordApplication();
ObjectRef MakeExcelApplication();
ObjectRef MakePowerPointApplication();

}  // namespace quarnel::office
