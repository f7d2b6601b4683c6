// Workbooks the tool writes for a spreadsheet: texts stay texts (an admission number keeps its leading
// zeros), marks are numbers. Written by libxlsxwriter, no office needed.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace quarnel::admin {

// A cell: nothing, a text, or a number.
using SheetCell = std::variant<std::monostate, std::string, double>;

struct Sheet {
    std::string Name;  // 31 characters at most, none of []:*?/\ (checked)
    std::vector<std::string> Header;
    std::vector<std::vector<SheetCell>> Rows;
};

// Writes the sheets into a new .xlsx at path, the header rows bold and frozen; AdminError when the file
// cannot be written.
void WriteXlsx(const std::string& path, const std::vector<Sheet>& sheets);

}  // namespace quarnel::admin
