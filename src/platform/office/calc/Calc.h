// Excel's objects over Calc, shared by the spreadsheet's files: the workbook and its sheets
// (CalcWorkbook.cpp), ranges (CalcRange.cpp) with their fonts (CalcFont.cpp), borders
// (CalcBorders.cpp) and fills (CalcInterior.cpp), number format codes (CalcFormatCodes.cpp), what a
// document's ranges share (CalcDocumentCache.cpp), charts (CalcChart.cpp). Only platform/office
// includes this.
#pragma once

#include "platform/office/uno/UnoObject.h"

#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/FormulaToken.hpp>
#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellCursor.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quarnel::office::lo {

constexpr std::size_t kMaxCells = 1u << 20;  // per-cell reads stop here rather than hang
constexpr sal_Int32 kLastRow = 1048575, kLastColumn = 16383;
constexpr sal_Int32 kLastXlsColumn = 255;

// The column sizes an Excel 97 file stores for a sheet, in Excel's units.
struct TXlsColumns {
    struct TColumn {
        sal_Int32 First, Last;
        int Width;  // 1/256 of a character, the padding included
    };
    std::optional<int> DefaultChars;   // DEFCOLWIDTH: the base width in characters
    std::optional<int> StandardWidth;  // STANDARDWIDTH, 1/256 of a character
    std::vector<TColumn> Columns;
    // Excel's StandardWidth and a column's ColumnWidth, for a maximum digit width in pixels.
    double StandardChars(int mdw) const;
    double ColumnChars(sal_Int32 column, int mdw) const;
};

// The sheet an Excel 97 file shows first; nullopt for another format or a file without a view.
std::optional<sal_Int32> XlsActiveSheet(const Reference<css::uno::XComponentContext>& ctx,
                                        const std::string& path);
// The stored column sizes of a sheet of an Excel 97 file, found by its place and checked by its name.
std::optional<TXlsColumns> XlsColumns(const Reference<css::uno::XComponentContext>& ctx,
                                      const std::string& path, sal_Int32 sheetIndex,
                                      const std::string& sheetName);

// Per-document helpers that cost several calls to set up.
struct TDocContext {
    Reference<css::sheet::XSpreadsheetDocument> Doc;
    Reference<css::sheet::XFormulaParser> Parser;
    std::optional<int> Mdw;  // maximum digit width of the default font, pixels

    // Prints formulas in Excel's English A1 form.
    Reference<css::sheet::XFormulaParser> FormulaParser();
    // A formula's tokens in Excel's form, "=" first. The office's tokens hold an error constant
    // without its value and print a reference to deleted cells as nothing; both come back as Excel
    // writes them, the constants taken in order from listed(): the formula as the sheet lists it.
    std::string ExcelFormula(css::uno::Sequence<css::sheet::FormulaToken> tokens,
                             const css::table::CellAddress& pos, const std::function<OUString()>& listed);
    // Excel measures column widths in digits of the Normal style's font.
    int DigitWidth();
    double ColumnChars(std::int64_t width100mm);

    // Kept for the read run: what many ranges of a grading share.
    // The code of a number format key.
    std::string FormatCode(sal_Int32 key);
    // The borders of a strip of cells beside a range.
    css::table::TableBorder2 StripBorder(const Reference<css::sheet::XSpreadsheet>& sheet, sal_Int32 c1,
                                         sal_Int32 r1, sal_Int32 c2, sal_Int32 r2);
    // A column's width or a row's height in 1/100 mm, 0 when it is hidden; index -1: the last one,
    // which has the default.
    std::int64_t LineSize(const Reference<css::sheet::XSpreadsheet>& sheet, bool column, sal_Int32 index);
    // Excel's ColumnWidth of a column (0 when hidden) and the sheet's StandardWidth: as the file stores
    // them while the document is as loaded from an Excel 97 file, else from the office's widths.
    double ColumnWidthChars(const Reference<css::sheet::XSpreadsheet>& sheet, sal_Int32 column);
    double StandardWidthChars(const Reference<css::sheet::XSpreadsheet>& sheet);
    // The file's column sizes of the sheet; null for a changed document or another format.
    const TXlsColumns* FileColumns(const Reference<css::sheet::XSpreadsheet>& sheet);
    // The sheet's used area: the cells with content lie in it.
    css::table::CellRangeAddress UsedArea(const Reference<css::sheet::XSpreadsheet>& sheet);
    // The sheet's probe, a cell cursor kept for the run and moved onto the range: a range's
    // properties cost the move and the read, not a new object and its interfaces. Null outside a
    // read run or for a range beyond the sheet's last column or row.
    Reference<css::uno::XInterface> ProbeAt(const Reference<css::sheet::XSpreadsheet>& sheet,
                                            const css::table::CellRangeAddress& range);
    // A cell's input as the sheet lists formulas ("" when empty, "=..." for a formula), from the used
    // area read whole once per run; nullopt outside a run or when the area is too large for that.
    std::optional<OUString> InputOf(const Reference<css::sheet::XSpreadsheet>& sheet, sal_Int32 column,
                                    sal_Int32 row);
    // A text cell's own text (no formula, no number) from the used area read whole; nullopt otherwise.
    std::optional<OUString> TextOf(const Reference<css::sheet::XSpreadsheet>& sheet, sal_Int32 column,
                                   sal_Int32 row);
    // Reads formulas in the grammar the sheet lists them in.
    Reference<css::sheet::XFormulaParser> ListParser();
    // The whole sheet's address: its index, last column and last row.
    css::table::CellRangeAddress SheetArea(const Reference<css::sheet::XSpreadsheet>& sheet);
    // Whether the range lies within the sheet; outside a read run true.
    bool Fits(const Reference<css::sheet::XSpreadsheet>& sheet, const css::table::CellRangeAddress& range);
    // Whether a cell holds edit text: only there do characters have formats of their own, a plain
    // text's all take the cell's. From one query of the sheet per run; true outside a run.
    bool RichText(const Reference<css::sheet::XSpreadsheet>& sheet, sal_Int32 column, sal_Int32 row);
    // Per cell, the font's properties that the characters of its text do not all share, asked over
    // the whole text for all of them at once; nullopt when the cell has no text to ask.
    using TCellKey = std::tuple<const void*, sal_Int32, sal_Int32>;
    TRunMap<TCellKey, std::optional<std::vector<OUString>>> MixedInText;
    // Per cell, the runs of its text, kept for the run with the font's properties of each (values,
    // states) in the order of CellPropertyGroups()'s first, each read whole when first asked: the
    // members of one cell's font share one read.
    struct TTextRun {
        Reference<css::uno::XInterface> Run;
        OUString Text;
        std::optional<css::uno::Sequence<css::beans::PropertyState>> States;
        std::optional<css::uno::Sequence<Any>> Values;
    };
    TRunMap<TCellKey, std::vector<std::shared_ptr<TTextRun>>> TextRuns;

  private:
    struct TProbe {
        Reference<css::sheet::XSheetCellCursor> Cursor;
        Reference<css::table::XCellCursor> Mover;
        css::table::CellRangeAddress At;  // where the cursor stands
        sal_Int32 LastColumn = 0, LastRow = 0;
    };
    std::shared_ptr<TProbe> Probe(const Reference<css::sheet::XSpreadsheet>& sheet);
    struct TInputs {
        bool Whole = false;  // the used area was small enough to read
        css::table::CellRangeAddress Area;
        css::uno::Sequence<css::uno::Sequence<OUString>> Rows;
        css::uno::Sequence<css::uno::Sequence<css::uno::Any>>
            Values;  // a text as a string, a number as a double
    };
    const TInputs& Inputs(const Reference<css::sheet::XSpreadsheet>& sheet);
    TRunMap<const void*, TInputs> FInputs;
    TRunMap<const void*, std::shared_ptr<int>> FInputAsks;  // single cells asked for before the whole read
    TRunMap<const void*, css::table::CellRangeAddress> FSheetAreas;
    Reference<css::sheet::XFormulaParser> FListParser;
    sal_Int32 FPushOpCode = 0;  // the op code of a token that pushes a value or a reference
    TRunMap<const void*, std::shared_ptr<TProbe>> FProbes;
    TRunCached<Reference<css::util::XNumberFormats>> FFormats;
    TRunMap<sal_Int32, std::string> FFormatCodes;
    TRunMap<std::tuple<const void*, sal_Int32, sal_Int32, sal_Int32, sal_Int32>, css::table::TableBorder2>
        FStrips;
    TRunMap<std::pair<const void*, bool>, Reference<css::container::XIndexAccess>> FLines;
    TRunMap<std::tuple<const void*, bool, sal_Int32>, std::int64_t> FLineSizes;
    TRunMap<const void*, css::table::CellRangeAddress> FUsedAreas;
    TRunMap<const void*, std::shared_ptr<const TXlsColumns>> FFileColumns;
    TRunMap<const void*, css::uno::Sequence<css::table::CellRangeAddress>> FRichCells;
};
using Ctx = std::shared_ptr<TDocContext>;

// The Worksheets collection and the sheet shown by the document's view, else the first one.
ObjectRef MakeWorksheets(const Reference<css::sheet::XSpreadsheetDocument>& doc);
ObjectRef MakeActiveSheet(const Reference<css::sheet::XSpreadsheetDocument>& doc);

// address: the range's own, when the caller knows it (saves asking the office).
ObjectRef MakeRange(Ctx ctx, Reference<css::sheet::XSpreadsheet> sheet,
                    Reference<css::table::XCellRange> range,
                    std::optional<css::table::CellRangeAddress> address = std::nullopt);
// A plain A1 reference ("B2", "$A$1:C3") as columns and rows from 0; nullopt for any other form.
std::optional<css::table::CellRangeAddress> ParseA1(const std::string& ref, sal_Int16 sheet);
ObjectRef MakeChartObjects(Reference<css::sheet::XSpreadsheet> sheet);

css::table::CellRangeAddress AddressOf(const Reference<css::table::XCellRange>& r);
std::size_t CellCount(const css::table::CellRangeAddress& a);

}  // namespace quarnel::office::lo
