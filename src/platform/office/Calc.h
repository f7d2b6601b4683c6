// Excel's objects over Calc, shared by the spreadsheet's files: the workbook and its sheets
// (CalcWorkbook.cpp), ranges with their fonts, borders and fills (CalcRange.cpp), charts
// (CalcChart.cpp). Only platform/office includes this.
#pragma once

#include "platform/office/UnoObject.h"

#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <memory>
#include <optional>

namespace quarnel::office::lo {

constexpr std::size_t kMaxCells = 1u << 20;  // per-cell reads stop here rather than hang

// Per-document helpers that cost several calls to set up.
struct TDocContext {
    Reference<css::sheet::XSpreadsheetDocument> Doc;
    Reference<css::sheet::XFormulaParser> Parser;
    std::optional<int> Mdw;  // maximum digit width of the default font, pixels

    // Prints formulas in Excel's English A1 form.
    Reference<css::sheet::XFormulaParser> FormulaParser();
    // Excel measures column widths in digits of the Normal style's font.
    int DigitWidth();
    double ColumnChars(std::int64_t width100mm);
};
using Ctx = std::shared_ptr<TDocContext>;

// The Worksheets collection and the sheet shown by the document's view, else the first one.
ObjectRef MakeWorksheets(const Reference<css::sheet::XSpreadsheetDocument>& doc);
ObjectRef MakeActiveSheet(const Reference<css::sheet::XSpreadsheetDocument>& doc);

ObjectRef MakeRange(Ctx ctx, Reference<css::sheet::XSpreadsheet> sheet, Reference<css::table::XCellRange> range);
ObjectRef MakeChartObjects(Reference<css::sheet::XSpreadsheet> sheet);

css::table::CellRangeAddress AddressOf(const Reference<css::table::XCellRange>& r);
std::size_t CellCount(const css::table::CellRangeAddress& a);

template <class F>
void ForEachCell(const Reference<css::table::XCellRange>& r, F&& f) {
    const auto a = AddressOf(r);
    if (CellCount(a) > kMaxCells) throw AutomationError("range too large");
    for (sal_Int32 row = 0; row <= a.EndRow - a.StartRow; ++row)
        for (sal_Int32 col = 0; col <= a.EndColumn - a.StartColumn; ++col) f(r->getCellByPosition(col, row));
}

}  // namespace quarnel::office::lo
