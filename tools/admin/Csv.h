// Comma-separated values as spreadsheets write them: quoted fields, doubled quotes, CR LF or LF.
#pragma once

#include <string>
#include <vector>

namespace quarnel::admin {

struct CsvRecord {
    int Line = 0;  // where the record starts, counted from 1
    std::vector<std::string> Fields;
};

// An unterminated quote raises AdminError naming the line.
std::vector<CsvRecord> ParseCsv(const std::string& text, const std::string& sourceName);
std::string CsvField(const std::string& value);
// A field of a CSV meant for a spreadsheet: a text that it would take for a formula (= + - @ first) is
// made a plain text by a leading apostrophe; numbers and a lone "-" stay as they are.
std::string SheetCsvField(const std::string& value);

}  // namespace quarnel::admin
