/*
 * Writes each Sheet as one worksheet of a new .xlsx file through libxlsxwriter. The header goes to
 * row 0 and the data below it, while the widest text seen so far is noted per column, as column
 * widths are set once the rows are done. workbook_close puts the file on disk.
 */
#include "admin/Xlsx.h"

#include "admin/AdminOps.h"
#include "platform/text/Utf.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace quarnel::admin {

void WriteXlsx(const std::string& path, const std::vector<Sheet>& sheets) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book) throw AdminError("the workbook " + path + " cannot be made");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* textCell = workbook_add_format(book);
    format_set_num_format(textCell, "@");  // a text typed again stays a text
    for (const Sheet& sh : sheets) {
        // Also refuses a name already used in this workbook, so sheet names must differ.
        if (workbook_validate_sheet_name(book, sh.Name.c_str()) != LXW_NO_ERROR) {
            workbook_close(book);
            throw AdminError("\"" + sh.Name + "\" cannot name a sheet");
        }
        lxw_worksheet* ws = workbook_add_worksheet(book, sh.Name.c_str());
        // Character widths, starting at 4; a row longer than the header adds columns.
        std::vector<std::size_t> widths(sh.Header.size(), 4);
        auto widen = [&](std::size_t c, const std::string& t) {
            if (c >= widths.size()) widths.resize(c + 1, 4);
            // Two columns per character leave room for wide Chinese ones: 11 characters give 24,
            // and from 29 on the cap of 60 holds.
            widths[c] = std::max(widths[c], std::min<std::size_t>(60, text::Utf8Length(t) * 2 + 2));
        };
        for (std::size_t c = 0; c < sh.Header.size(); ++c) {
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), sh.Header[c].c_str(), bold);
            widen(c, sh.Header[c]);
        }
        for (std::size_t r = 0; r < sh.Rows.size(); ++r)
            for (std::size_t c = 0; c < sh.Rows[r].size(); ++c) {
                const auto row = static_cast<lxw_row_t>(r + 1);
                const auto col = static_cast<lxw_col_t>(c);
                if (const auto* t = std::get_if<std::string>(&sh.Rows[r][c])) {
                    // Written as a string cell: never read as a formula or a number.
                    worksheet_write_string(ws, row, col, t->c_str(), textCell);
                    widen(c, *t);
                } else if (const auto* d = std::get_if<double>(&sh.Rows[r][c])) {
                    // An empty cell matches neither branch and is not written.
                    worksheet_write_number(ws, row, col, *d, nullptr);
                }
            }
        for (std::size_t c = 0; c < widths.size(); ++c)
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 static_cast<double>(widths[c]), nullptr);
        worksheet_freeze_panes(ws, 1, 0);
    }
    // Frees the book even on failure, so book must not be used afterwards.
    if (const lxw_error e = workbook_close(book); e != LXW_NO_ERROR)
        throw AdminError("the workbook " + path + " cannot be written: " + lxw_strerror(e));
}

}  // namespace quarnel::admin
