// What the operation window needs from the office.
#pragma once

#include <string>

namespace quarnel::office {

// Opens a task document in the exam office, starting the office when none runs.
void OpenTaskDocument(const std::string& path);

// Whether the office has documents of the kind that the window class names
// ("OpusApp" Word, "XLMAIN" Excel, "PP9FrameClass" PowerPoint). Never starts an office.
bool HasOpenDocuments(const std::string& windowClass);

// Saves and closes every open text document, workbook and presentation, each in its own format,
// and quits the applications. An automation error ends it with that error.
void CloseOfficeDocuments();

}  // namespace quarnel::office
