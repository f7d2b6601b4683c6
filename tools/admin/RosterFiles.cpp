// Rosters read from files: CSV text as the tool reads it, and workbooks (.xlsx, .xls, .ods) through an
// office of the command's own, which reads all three formats as a spreadsheet user saved them.
#include "admin/AdminOps.h"
#include "admin/Candidates.h"
#include "admin/ToolScopes.h"
#include "platform/office/Automation.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace quarnel::admin {

namespace {

std::string Extension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return LowerAscii(path.substr(dot));
}

// A cell as a roster holds it: a whole number without decimals, a text as it is.
std::string CellText(const office::Variant& v) {
    if (v.IsText()) return v.AsText();
    if (v.IsInteger()) return std::to_string(v.AsInteger());
    if (v.IsReal()) {
        const double d = v.AsReal();
        if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }
    return {};
}

std::vector<RosterLine> RosterFromWorkbook(const Settings& s, const std::string& path) {
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe) throw AdminError("file " + path + " cannot be read");
    }
    TPrivateOffice scope(s, "quarnel-roster");
    using office::ToObject;
    office::ObjectRef app = office::Attach("excel.application");
    office::ObjectRef book;
    try {
        book = ToObject(ToObject(app->Get("Workbooks"), "Workbooks")->Call("Open", {office::Variant(path)}),
                        "Workbooks.Open");
    } catch (const std::exception& e) {
        app->Call("Quit");
        throw AdminError("the office cannot open " + path + " as a workbook: " + e.what());
    }
    std::vector<RosterLine> out;
    try {
        office::ObjectRef sheet =
            ToObject(book->Get("Worksheets", {office::Variant(std::int64_t{1})}), "Sheet");
        office::TOfficeReadRun run;
        // Rows are read until a run of empty ones: a roster has no gap of that size.
        constexpr int kGap = 50, kColumns = 3;
        for (int row = 1, empty = 0; empty < kGap && row <= 1048576; ++row) {
            RosterLine line;
            line.Where = "row " + std::to_string(row);
            bool any = false;
            for (int c = 0; c < kColumns; ++c) {
                const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(row);
                const std::string text =
                    CellText(ToObject(sheet->Get("Range", {office::Variant(ref)}), "Range")->Get("Value"));
                line.Cells.push_back(text);
                any = any || !TrimCell(text).empty();
            }
            while (line.Cells.size() > 2 && TrimCell(line.Cells.back()).empty()) line.Cells.pop_back();
            if (!any) {
                ++empty;
                continue;
            }
            empty = 0;
            out.push_back(std::move(line));
        }
    } catch (const std::exception& e) {
        book->Call("Close", {office::Variant(false)});
        app->Call("Quit");
        throw AdminError("the office cannot read " + path + ": " + e.what());
    }
    book->Call("Close", {office::Variant(false)});
    app->Call("Quit");
    return out;
}

}  // namespace

std::vector<RosterLine> ReadRoster(const Settings& s, const std::string& path) {
    const std::string ext = Extension(path);
    if (path != "-" && (ext == ".xlsx" || ext == ".xls" || ext == ".ods")) return RosterFromWorkbook(s, path);
    std::string bytes;
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw AdminError("file " + path + " cannot be read");
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A workbook under another name is not taken for text.
    if (bytes.rfind("PK\x03\x04", 0) == 0 || bytes.rfind("\xD0\xCF\x11\xE0", 0) == 0)
        throw AdminError((path == "-" ? std::string("standard input") : path) +
                         " is a workbook, not CSV text; name it .xlsx, .xls or .ods, or save it as CSV");
    return RosterFromCsvBytes(bytes, s.Codepage, path == "-" ? "standard input" : path);
}

}  // namespace quarnel::admin
