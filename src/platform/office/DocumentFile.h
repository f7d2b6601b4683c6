// Whether a task document is one the office can be asked to load: checked before the office sees it,
// so that a pipe cannot block the office and a cut-off file is not graded as an empty document.
#pragma once

#include "platform/office/Applications.h"

#include <string>

namespace quarnel::office {

// Raises AutomationError naming the cause when the file is missing, unreadable, not a regular file,
// empty, or a compound or zip file cut short.
void CheckDocumentFile(const std::string& path);

// Why an office could not load the file beyond its own words: a lock held by another office, or "".
std::string LockNote(const std::string& path);

// Whether the office's import filter reads a document format of the kind (not a text, web page or
// picture import that would take any bytes).
bool IsDocumentFilter(DocKind kind, const std::string& filter);

}  // namespace quarnel::office
