/*
 * Splits comma-separated text into records and quotes single values for writing. ParseCsv walks
 * the text once by index, one outer pass per record; its line counter runs on through quoted line
 * feeds, so a record carries the line it began on. CsvField doubles inner quotes, the form that
 * ParseCsv undoes, and SheetCsvField adds its apostrophe first and leaves the quoting to CsvField.
 */
#include "admin/Csv.h"

#include "admin/AdminOps.h"

#include <string_view>

namespace quarnel::admin {

std::vector<CsvRecord> ParseCsv(const std::string& text, const std::string& sourceName) {
    std::vector<CsvRecord> out;
    int line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        CsvRecord rec;
        rec.Line = line;
        std::string field;
        bool quotedOpen = false;
        int quoteLine = line;
        for (;;) {
            // The end of the text closes the last record, so a final line without a line break
            // still counts.
            if (i >= n) {
                if (quotedOpen)
                    throw AdminError(sourceName + ", line " + std::to_string(quoteLine) +
                                     ": a quoted field is not closed");
                rec.Fields.push_back(std::move(field));
                break;
            }
            const char c = text[i];
            if (quotedOpen) {
                if (c == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                    } else {
                        quotedOpen = false;
                        ++i;
                    }
                } else {
                    if (c == '\n') ++line;
                    field.push_back(c);
                    ++i;
                }
                continue;
            }
            // A quote opens a quoted field only while the field is empty; in 5"x it is an ordinary
            // character.
            if (c == '"' && field.empty()) {
                quotedOpen = true;
                quoteLine = line;
                ++i;
            } else if (c == ',') {
                rec.Fields.push_back(std::move(field));
                field.clear();
                ++i;
            } else if (c == '\r' || c == '\n') {
                rec.Fields.push_back(std::move(field));
                i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
                ++line;
                break;
            } else {
                field.push_back(c);
                ++i;
            }
        }
        // A line with nothing on it is no record.
        if (!(rec.Fields.size() == 1 && rec.Fields[0].empty())) out.push_back(std::move(rec));
    }
    return out;
}

std::string CsvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string SheetCsvField(const std::string& value) {
    if (value.empty() || value == "-" ||
        std::string_view("=+-@\t\r").find(value[0]) == std::string_view::npos)
        return CsvField(value);
    // A signed number is no formula.
    const std::size_t digits = value.find_first_not_of("0123456789.", 1);
    // So -3.5 stays as it is, while =A1 becomes '=A1 and -1,5 becomes "'-1,5", quoted for its
    // comma.
    if ((value[0] == '-' || value[0] == '+') && value.size() > 1 && digits == std::string::npos)
        return CsvField(value);
    return CsvField("'" + value);
}

}  // namespace quarnel::admin
