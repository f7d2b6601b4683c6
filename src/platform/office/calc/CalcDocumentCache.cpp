// What many ranges of a document share, kept for the read run: the sheets' probes, used areas and
// inputs read whole, the borders of neighbouring strips, and the sizes of columns and rows.
#include "platform/office/calc/Calc.h"
#include "platform/office/uno/UnoValues.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCellCursor.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>

#include <memory>
#include <optional>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Answers questions about a document's sheets and keeps the answers under the sheet's pointer,
// with coordinates where needed, so that a repeated question costs no further request. During a
// read run one cursor for a sheet, the probe, is moved over the wanted area in place of a new
// range object; border strips and whole-sheet inputs are read through it. The inputs feed InputOf,
// and that feeds TextOf. Because the probe is shared, what ProbeAt returns must be read before
// ProbeAt is called again for that sheet. Outside a run ProbeAt and InputOf give nothing, and
// callers turn to the cells.
table::TableBorder2 TDocContext::StripBorder(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 c1,
                                             sal_Int32 r1, sal_Int32 c2, sal_Int32 r2) {
    return FStrips.Get({sheet.get(), c1, r1, c2, r2}, [&] {
        table::TableBorder2 tb;
        // ProbeAt looks at columns and rows alone, so sheet number 0 does for a strip of whichever
        // sheet.
        table::CellRangeAddress strip(0, c1, r1, c2, r2);
        if (auto probe = ProbeAt(sheet, strip); probe.is())
            ReadProperties(probe, {"TableBorder2"}, false)["TableBorder2"].Value >>= tb;
        else
            Props(sheet->getCellRangeByPosition(c1, r1, c2, r2))->getPropertyValue("TableBorder2") >>= tb;
        return tb;
    });
}

// The entry outlives its cursor: when ProbeAt has cleared the cursor after a failure, the same
// entry gets a new one here and starts again from the whole sheet.
std::shared_ptr<TDocContext::TProbe> TDocContext::Probe(const Reference<sheet::XSpreadsheet>& sheet) {
    auto p = FProbes.Get(sheet.get(), [] { return std::make_shared<TProbe>(); });
    if (!p->Cursor.is()) {
        // The new cursor stands on the whole sheet.
        Reference<sheet::XSheetCellCursor> cursor = sheet->createCursor();
        p->At = SheetArea(sheet);
        // The sheet's limits are copied now, because At changes with the next move while the
        // limits must stay.
        p->LastColumn = p->At.EndColumn, p->LastRow = p->At.EndRow;
        p->Mover.set(cursor, UNO_QUERY_THROW);
        // Set last, as a set Cursor marks the probe as ready: if a step above throws, the next
        // call builds it anew.
        p->Cursor = cursor;
    }
    return p;
}

// Two requests fetch the used area, one for the formulas and one for the values. Whole is set from
// a comparison of their row counts at the end; the early returns leave it as constructed, and
// InputOf tests it before it uses the rows. A result that was given up is kept too, so the attempt
// is not repeated.
const TDocContext::TInputs& TDocContext::Inputs(const Reference<sheet::XSpreadsheet>& sheet) {
    // 1 << 14 is 16384 cells: 128 columns by 128 rows are still read whole, 129 by 128 are not.
    constexpr std::size_t kWholeCells = 1u << 14;  // a larger area is read cell by cell
    return FInputs.Get(sheet.get(), [&] {
        TInputs r;
        r.Area = UsedArea(sheet);
        if (CellCount(r.Area) > kWholeCells) return r;
        auto probe = ProbeAt(sheet, r.Area);
        if (!probe.is()) return r;
        r.Rows = Reference<sheet::XCellRangeFormula>(probe, UNO_QUERY_THROW)->getFormulaArray();
        r.Values = Reference<sheet::XCellRangeData>(probe, UNO_QUERY_THROW)->getDataArray();
        r.Whole = r.Rows.getLength() == r.Values.getLength();
        return r;
    });
}

// Gives the text of a cell that plainly holds text, and nullopt for a number, a formula, no
// content or an unknown input; the caller can't tell these apart.
std::optional<OUString> TDocContext::TextOf(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 column,
                                            sal_Int32 row) {
    const auto input = InputOf(sheet, column, row);
    if (!input || input->isEmpty() || input->startsWith("=")) return std::nullopt;
    const TInputs& in = Inputs(sheet);
    // A non-empty input proves that the cell lies in the area and that its row exists in Rows,
    // hence also in Values, which has as many. With an area from row 2 and column 1, the cell at
    // row 5, column 3 has r = 3 and c = 2.
    const sal_Int32 r = row - in.Area.StartRow, c = column - in.Area.StartColumn;
    if (c >= in.Values[r].getLength()) return std::nullopt;
    OUString text;
    // The input of a number is a string as well, but its value is a double, which does not extract
    // into an OUString.
    if (!(in.Values[r][c] >>= text)) return std::nullopt;
    return text;
}

// Three answers must be kept apart: nullopt means not known, so ask the cell; an empty string
// means the cell is known to hold nothing; otherwise it is the input itself.
std::optional<OUString> TDocContext::InputOf(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 column,
                                             sal_Int32 row) {
    if (!ReadRun()) return std::nullopt;
    // A run that asks for a few cells reads them one by one; from the third on, the area whole.
    const auto& asks = FInputAsks.Get(sheet.get(), [] { return std::make_shared<int>(0); });
    // The count sits behind a shared pointer in the cache and so lasts from call to call. Asks 1
    // and 2 return here, the third goes on; once the inputs are kept, the count is no longer
    // touched. A call of TextOf counts as an ask too.
    if (!FInputs.Find(sheet.get()) && ++*asks < 3) return std::nullopt;
    const TInputs& in = Inputs(sheet);
    if (!in.Whole) return std::nullopt;
    const auto& a = in.Area;
    // Beyond the used area there is no content, which is knowledge and not a failure.
    if (column < a.StartColumn || column > a.EndColumn || row < a.StartRow || row > a.EndRow)
        return OUString();
    const sal_Int32 r = row - a.StartRow, c = column - a.StartColumn;
    if (r >= in.Rows.getLength() || c >= in.Rows[r].getLength()) return std::nullopt;
    return in.Rows[r][c];
}

table::CellRangeAddress TDocContext::SheetArea(const Reference<sheet::XSpreadsheet>& sheet) {
    return FSheetAreas.Get(sheet.get(), [&] {
        return Reference<sheet::XCellRangeAddressable>(sheet, UNO_QUERY_THROW)->getRangeAddress();
    });
}

// Outside a read run the answer is true without a look at the sheet, so it then proves nothing
// about the area. In a run the end corner alone is compared.
bool TDocContext::Fits(const Reference<sheet::XSpreadsheet>& sheet, const table::CellRangeAddress& a) {
    if (!ReadRun()) return true;
    const auto p = Probe(sheet);
    return a.EndColumn <= p->LastColumn && a.EndRow <= p->LastRow;
}

// Moves the sheet's one cursor over the area and returns it, or an empty reference outside a run
// or beyond the sheet's end. Start columns and rows must be valid and not after the ends, as they
// are not tested here.
Reference<uno::XInterface> TDocContext::ProbeAt(const Reference<sheet::XSpreadsheet>& sheet,
                                                const table::CellRangeAddress& a) {
    if (!ReadRun()) return {};
    const auto p = Probe(sheet);
    if (a.EndColumn > p->LastColumn || a.EndRow > p->LastRow) return {};
    auto& at = p->At;
    // Old width and height, then the new ones; ends are inclusive, hence the + 1.
    const sal_Int32 w0 = at.EndColumn - at.StartColumn + 1, h0 = at.EndRow - at.StartRow + 1;
    const sal_Int32 w1 = a.EndColumn - a.StartColumn + 1, h1 = a.EndRow - a.StartRow + 1;
    // The cursor ignores a move that would leave the sheet and clips a size: each step stays inside.
    try {
        // The move is relative: from a start at column 1, row 1 to one at column 4, row 5 the
        // offset is 3, 4.
        const auto move = [&] {
            if (at.StartColumn != a.StartColumn || at.StartRow != a.StartRow)
                p->Mover->gotoOffset(a.StartColumn - at.StartColumn, a.StartRow - at.StartRow);
        };
        if (w0 == w1 && h0 == h1) {
            move();
        } else if (at.StartColumn + w1 - 1 <= p->LastColumn && at.StartRow + h1 - 1 <= p->LastRow) {
            // The new size fits at the old place, so resizing first is not clipped. With 1023 as
            // the last column, ten columns from 1020 would end at 1029 and do not come here.
            p->Cursor->collapseToSize(w1, h1);
            move();
        } else if (a.StartColumn + w0 - 1 <= p->LastColumn && a.StartRow + h0 - 1 <= p->LastRow) {
            // The old size fits at the new place, so the move comes first: two columns at 1020 go
            // to column 0 and grow to ten there.
            move();
            p->Cursor->collapseToSize(w1, h1);
        } else {
            // Neither order fits, as for a cursor on column 1020 over all rows that shall cover
            // ten columns from row 5. One cell fits at both places.
            p->Cursor->collapseToSize(1, 1);
            move();
            p->Cursor->collapseToSize(w1, h1);
        }
    } catch (...) {
        p->Cursor.clear();  // where it stands is unknown: the next use makes another
        throw;
    }
    // Recorded after the cursor has moved without an exception; the next offset is reckoned from
    // here, so At and the cursor must agree.
    at.StartColumn = a.StartColumn, at.StartRow = a.StartRow, at.EndColumn = a.EndColumn,
    at.EndRow = a.EndRow;
    return p->Cursor;
}

// True outside a run is the cautious answer: RunsDiffer then looks at the characters instead of
// skipping the cell.
bool TDocContext::RichText(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 column, sal_Int32 row) {
    if (!ReadRun()) return true;
    // FORMATTED selects the cells of edit text, whatever their content's formats.
    const auto& rich = FRichCells.Get(sheet.get(), [&] {
        return Reference<sheet::XCellRangesQuery>(sheet, UNO_QUERY_THROW)
            ->queryContentCells(sheet::CellFlags::FORMATTED)
            ->getRangeAddresses();
    });
    for (const auto& a : rich)
        if (column >= a.StartColumn && column <= a.EndColumn && row >= a.StartRow && row <= a.EndRow)
            return true;
    return false;
}

table::CellRangeAddress TDocContext::UsedArea(const Reference<sheet::XSpreadsheet>& sheet) {
    return FUsedAreas.Get(sheet.get(), [&] {
        // A cursor of its own, so that the probe's recorded position stays true.
        Reference<sheet::XUsedAreaCursor> cur(sheet->createCursor(), UNO_QUERY_THROW);
        cur->gotoStartOfUsedArea(false);
        // With true the cursor expands from the start it stands on; false here would leave just
        // the end cell.
        cur->gotoEndOfUsedArea(true);
        return AddressOf(Reference<table::XCellRange>(cur, UNO_QUERY_THROW));
    });
}

// The width or height in hundredths of a millimetre, 0 for a hidden line. A negative index means
// the sheet's last line and is kept under its own key.
std::int64_t TDocContext::LineSize(const Reference<sheet::XSpreadsheet>& sheet, bool column,
                                   sal_Int32 index) {
    return FLineSizes.Get({sheet.get(), column, index}, [&] {
        const auto& lines = FLines.Get({sheet.get(), column}, [&] {
            Reference<table::XColumnRowRange> cr(sheet, UNO_QUERY_THROW);
            return Reference<container::XIndexAccess>(column ? Reference<uno::XInterface>(cr->getColumns())
                                                             : Reference<uno::XInterface>(cr->getRows()),
                                                      UNO_QUERY_THROW);
        });
        // With 1024 columns, -1 becomes 1023.
        const sal_Int32 i = index < 0 ? lines->getCount() - 1 : index;
        Reference<uno::XInterface> item(lines->getByIndex(i), UNO_QUERY_THROW);
        auto p = Props(item);
        if (!AnyBool(p->getPropertyValue("IsVisible"))) return std::int64_t{0};
        return AnyLong(p->getPropertyValue(column ? OUString("Width") : OUString("Height")));
    });
}

double TDocContext::ColumnWidthChars(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 column) {
    const std::int64_t width = LineSize(sheet, true, column);
    // Tested before the file's widths, so that a hidden column answers 0 whatever the file records
    // for it.
    if (width == 0) return 0;
    if (const TXlsColumns* file = FileColumns(sheet))
        return column < 0 ? file->StandardChars(DigitWidth()) : file->ColumnChars(column, DigitWidth());
    return ColumnChars(width);
}

double TDocContext::StandardWidthChars(const Reference<sheet::XSpreadsheet>& sheet) {
    if (const TXlsColumns* file = FileColumns(sheet)) return file->StandardChars(DigitWidth());
    return ColumnChars(LineSize(sheet, true, -1));
}

}  // namespace quarnel::office::lo
