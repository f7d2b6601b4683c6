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

}  // namespace quarnel::admin
