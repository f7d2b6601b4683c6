// What kind of office document a file holds, told from its bytes, not its name: a key is never made
// from a workbook that was named as a presentation.
#pragma once

#include <string>
#include <string_view>

namespace quarnel::admin {

enum class DocumentKind { Unknown, Text, Spreadsheet, Presentation };

// Recognises the formats an office saves: the binary formats (compound file with its main stream),
// Office Open XML and OpenDocument (packed or flat), and RTF. Anything else, or a file that cannot be
// read, is Unknown.
DocumentKind DocumentKindOf(const std::string& path);
DocumentKind DocumentKindOfBytes(std::string_view bytes);
// The kind a file name promises by its extension (.doc, .xlsx, .odp, ...); Unknown for any other.
DocumentKind DocumentKindOfName(const std::string& name);

// "word processor document", "spreadsheet", "presentation", "file of no known office format".
std::string DocumentKindName(DocumentKind kind);

}  // namespace quarnel::admin
