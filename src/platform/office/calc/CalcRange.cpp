// Excel's Range over Calc cells, in Excel's values: its text, value and formula, number format,
// alignment, merging, orientation, and the sizes of its columns and rows; Null for a range whose cells
// differ. Its Font, Borders and Interior have files of their own.
#include "platform/office/OfficeConstants.h"
#include "platform/office/calc/CalcRangeData.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellOrientation.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace quarnel::office::lo {

// Answers the members of Excel's Range, asked for by lower-case key, from Calc's cells and
// properties. Formats come from the range's property values, content goes cell by cell through
// Common, and column and row sizes come from the document's line sizes. For a single cell in a
// read run, text and formula are first tried from the inputs the document keeps, and the cell is
// asked when these don't serve. MakeRange builds the data that the Range then shares with its
// Font, Borders and Interior.
table::CellRangeAddress AddressOf(const Reference<table::XCellRange>& r) {
    return Reference<sheet::XCellRangeAddressable>(r, UNO_QUERY_THROW)->getRangeAddress();
}

// Ends are inclusive: columns 1 to 3 and rows 1 to 4 give 3 * 4 = 12. Both sides are widened
// before the product, since 16384 columns by 1048576 rows exceed 32 bits. An end before its start
// would wrap to a huge count.
std::size_t CellCount(const table::CellRangeAddress& a) {
    return static_cast<std::size_t>(a.EndColumn - a.StartColumn + 1) *
           static_cast<std::size_t>(a.EndRow - a.StartRow + 1);
}

// The font group must stay first: the font code takes front() as the list it requests for a text
// run and finds a property by its place there. A font property missing from it would get an index
// past the end. Names within a group are sorted, as XMultiPropertySet requires.
const std::vector<std::vector<OUString>>& CellPropertyGroups() {
    static const std::vector<std::vector<OUString>> groups = {
        {"CharColor", "CharFontName", "CharFontNameAsian", "CharHeight", "CharHeightAsian", "CharPosture",
         "CharPostureAsian", "CharShadowed", "CharUnderline", "CharWeight", "CharWeightAsian"},
        {"HoriJustify", "HoriJustifyMethod", "IsTextWrapped", "Orientation", "RotateAngle", "ShrinkToFit",
         "VertJustify", "VertJustifyMethod"},
        {"CellBackColor", "IsCellBackgroundTransparent"},
        {"DiagonalBLTR2", "DiagonalTLBR2", "TableBorder2"},
        {"NumberFormat"},
    };
    return groups;
}

namespace {

class TRange : public TRangePart {
  public:
    using TRangePart::TRangePart;

  protected:
    std::string TypeName() const override { return "Range"; }
    Variant DoDefault() override { return DoGet("text", {}); }
    Variant DoGet(const std::string& key, const Args& args) override;

  private:
    // The cells' common value, else Null; outside: the value of the empty cells that a whole column
    // or row has beyond the used area.
    template <class F>
    Variant Common(F&& perCell, const Variant& outside) {
        // Stays unset until a first value arrives, so that an empty Variant from a cell counts as
        // a value and not as none.
        std::optional<Variant> common;
        bool mixed = false;
        const auto add = [&](const Variant& v) {
            if (!common)
                common = v;
            else if (!(common->Raw() == v.Raw()))
                mixed = true;
            // False tells the walk over the cells that the answer is settled.
            return !mixed;
        };
        FData->ForEachCell([&](const Reference<table::XCell>& cell, const table::CellAddress& pos) {
            return add(perCell(cell, pos));
        });
        // The cells beyond the used area count as one more value: a whole column whose used cells
        // all show "x" is Null, because the rest show "".
        if (!mixed && FData->Bound().Outside) add(outside);
        return mixed || !common ? Variant::Null() : *common;
    }
    std::string CellFormula(const Reference<table::XCell>& cell, const table::CellAddress& pos);
};

// A cell's content as Excel's Formula gives it: a formula rebuilt from its tokens, a text or
// number as it stands, "" for an empty cell. Two routes differ in what is asked first: tokens for
// a single cell that may be a formula, the content type otherwise.
std::string TRange::CellFormula(const Reference<table::XCell>& cell, const table::CellAddress& pos) {
    // A single cell in a read run is taken for a formula, which the check usually reads: its tokens
    // tell, and no tokens mean another content.
    const auto input = FData->Input(true);
    // An unknown input goes this way as well as one that begins with "="; a known text or number
    // takes the route by type below.
    if (FData->SingleKnown() && ReadRun() && (!input || input->startsWith("="))) {
        const auto tokens = Reference<sheet::XFormulaTokens>(cell, UNO_QUERY_THROW)->getTokens();
        // The callable supplies the formula's own text on demand, from the kept input if there is
        // one, so that the cell need not be asked for it beforehand.
        if (tokens.hasElements())
            return FData->Doc->ExcelFormula(tokens, pos, [&] { return input ? *input : cell->getFormula(); });
        switch (cell->getType()) {
            case table::CellContentType_TEXT:
                return ToUtf8(Reference<text::XTextRange>(cell, UNO_QUERY_THROW)->getString());
            case table::CellContentType_VALUE:
                return ToUtf8(cell->getFormula());
            default:
                return {};
        }
    }
    switch (cell->getType()) {
        case table::CellContentType_EMPTY:
            return {};
        case table::CellContentType_TEXT:
            return ToUtf8(Reference<text::XTextRange>(cell, UNO_QUERY_THROW)->getString());
        case table::CellContentType_VALUE:
            return ToUtf8(cell->getFormula());
        default:
            break;
    }
    // What remains after the three plain types is a formula.
    const auto tokens = Reference<sheet::XFormulaTokens>(cell, UNO_QUERY_THROW)->getTokens();
    return FData->Doc->ExcelFormula(tokens, pos, [&] { return cell->getFormula(); });
}

Variant TRange::DoGet(const std::string& key, const Args& args) {
    // A text cell shows its own text unless its number format has a section for texts.
    if (key == "text" && FData->SingleKnown() && ReadRun())
        if (const auto text =
                FData->Doc->TextOf(FData->Sheet, FData->Known->StartColumn, FData->Known->StartRow))
            if (const auto format = FData->Value("NumberFormat");
                format && FData->Doc->FormatCode(static_cast<sal_Int32>(AnyLong(*format))).find('@') ==
                              std::string::npos)
                return Variant(ToUtf8(*text));
    // The general route, also taken when the shortcut above declines: for a number, a formula, or
    // a text whose format contains '@' and may show it changed.
    if (key == "text")
        return Common(
            [](const Reference<table::XCell>& c, const table::CellAddress&) {
                return Variant(ToUtf8(Reference<text::XTextRange>(c, UNO_QUERY_THROW)->getString()));
            },
            Variant(""));
    // Empty cells, and those beyond the used area, give an empty Variant, so a range with no
    // content at all has a common value, while one that mixes empty and filled cells is Null.
    if (key == "value") {
        return Common(
            [](const Reference<table::XCell>& c, const table::CellAddress&) {
                switch (c->getType()) {
                    case table::CellContentType_EMPTY:
                        return Variant();
                    case table::CellContentType_VALUE:
                        return Variant(c->getValue());
                    case table::CellContentType_TEXT:
                        return Variant(ToUtf8(Reference<text::XTextRange>(c, UNO_QUERY_THROW)->getString()));
                    default:
                        break;
                }
                // A formula's value is a number if it has no error and its result type is 1,
                // FormulaResult's VALUE. Otherwise the shown string is returned, such as "#DIV/0!"
                // for a division by zero.
                Reference<beans::XPropertySet> p(c, UNO_QUERY_THROW);
                if (c->getError() == 0 && AnyLong(p->getPropertyValue("FormulaResultType2")) == 1)
                    return Variant(c->getValue());
                return Variant(ToUtf8(Reference<text::XTextRange>(c, UNO_QUERY_THROW)->getString()));
            },
            Variant());
    }
    if (key == "formula") {
        // A single formula as the sheet lists it, read again in Excel's form: no request for the cell.
        if (const auto input = FData->Input(); input && input->startsWith("=") && input->indexOf('#') < 0) {
            // An input with '#' in it, as a lost reference has, does not come here; its formula is
            // read from the cell's own tokens.
            const auto a = FData->Address();
            const table::CellAddress pos(a.Sheet, a.StartColumn, a.StartRow);
            try {
                // The parser takes the formula without its "=", so "=A1+1" goes in as "A1+1"; the
                // position gives relative references their base.
                const auto tokens = FData->Doc->ListParser()->parseFormula(input->copy(1), pos);
                return Variant(FData->Doc->ExcelFormula(tokens, pos, [&] { return *input; }));
            } catch (const uno::Exception&) {
                // read from the cell's own tokens below
            }
        }
        // An array of differing formulas has no variant form here.
        Variant v = Common([&](const Reference<table::XCell>& c,
                               const table::CellAddress& pos) { return Variant(CellFormula(c, pos)); },
                           Variant(""));
        // Formulas that differ end in an error here, where text and value would answer Null.
        if (v.IsNull()) throw AutomationError("Range.Formula: the cells hold different formulas");
        return v;
    }
    if (key == "font") return Variant(MakeFont(FData));
    if (key == "interior") return Variant(MakeInterior(FData));
    if (key == "borders") return ItemOrSelf(MakeBorders(FData), args);
    // The property holds a numeric key. FormatCode turns it into English keywords and
    // ExcelFormatCode into Excel's spelling: YYYY-MM-DD becomes yyyy-mm-dd.
    if (key == "numberformat")
        return OrMixed(FData->Value("NumberFormat"), [&](const Any& a) {
            return Variant(ExcelFormatCode(FData->Doc->FormatCode(static_cast<sal_Int32>(AnyLong(a)))));
        });
    if (key == "horizontalalignment") {
        auto j = FData->Value("HoriJustify");
        auto m = FData->Value("HoriJustifyMethod");
        // Both properties must be common to the range: differing methods give Null even where the
        // justification agrees.
        if (!j || !m) return Variant::Null();
        switch (AnyLong(*j)) {
            case table::CellHoriJustify_LEFT:
                return Variant(xlLeft);
            case table::CellHoriJustify_CENTER:
                return Variant(xlCenter);
            case table::CellHoriJustify_RIGHT:
                return Variant(xlRight);
            case table::CellHoriJustify_BLOCK:
                // Method 1 is CellJustifyMethod's DISTRIBUTE; it matters for block justification
                // alone.
                return Variant(AnyLong(*m) == 1 ? xlDistributed : xlJustify);
            case table::CellHoriJustify_REPEAT:
                return Variant(xlFill);
            default:
                return Variant(xlGeneral);
        }
    }
    if (key == "verticalalignment") {
        auto j = FData->Value("VertJustify");
        auto m = FData->Value("VertJustifyMethod");
        if (!j || !m) return Variant::Null();
        // The property is a plain number here, not the enum used for the horizontal one. 0
        // (standard) and 3 (bottom) fall to the default.
        switch (AnyLong(*j)) {
            case 1:
                return Variant(xlTop);  // CellVertJustify2 TOP, CENTER, BLOCK
            case 2:
                return Variant(xlCenter);
            case 4:
                return Variant(AnyLong(*m) == 1 ? xlDistributed : xlJustify);
            default:
                return Variant(xlBottom);  // standard and bottom
        }
    }
    if (key == "mergecells") {
        return Common(
            [&](const Reference<table::XCell>& c, const table::CellAddress&) {
                // Each cell gets a fresh cursor, which grows to the merged area it touches: in a
                // merged B2:C2 it spans two columns from either cell, so both answer true. An
                // unmerged cell keeps its one-cell size.
                auto cur =
                    FData->Sheet->createCursorByRange(Reference<sheet::XSheetCellRange>(c, UNO_QUERY_THROW));
                cur->collapseToMergedArea();
                auto a = AddressOf(Reference<table::XCellRange>(cur, UNO_QUERY_THROW));
                return Variant(a.EndColumn > a.StartColumn || a.EndRow > a.StartRow);
            },
            Variant(false));
    }
    if (key == "orientation") {
        auto o = FData->Value("Orientation");
        auto r = FData->Value("RotateAngle");
        if (!o || !r) return Variant::Null();
        // Stacked text is decided before the angle, which is then not looked at.
        if (AnyLong(*o) == table::CellOrientation_STACKED) return Variant(xlVertical);
        // Hundredths of a degree from 0 up, brought to Excel's signed degrees: 4500 gives 45,
        // 31500 gives 315 and then -45, 27000 gives -90 and so xlDownward. The division drops
        // fractions of a degree.
        std::int64_t deg = AnyLong(*r) / 100;
        if (deg > 180) deg -= 360;
        if (deg == 0) return Variant(xlHorizontal);
        if (deg == 90) return Variant(xlUpward);
        if (deg == -90) return Variant(xlDownward);
        return Variant(deg);
    }
    if (key == "wraptext")
        return OrMixed(FData->Value("IsTextWrapped"), [](const Any& a) { return Variant(AnyBool(a)); });
    if (key == "shrinktofit")
        return OrMixed(FData->Value("ShrinkToFit"), [](const Any& a) { return Variant(AnyBool(a)); });
    // The two flags choose the direction for the whole block: columns for the width members, rows
    // for the height members.
    const bool width = key == "columnwidth" || key == "usestandardwidth";
    const bool height = key == "rowheight" || key == "usestandardheight";
    if (width || height) {
        // Each column (row) of the range is read, also one that holds no cells; of very many, as whole
        // rows (columns) have, only the used ones and the sheet's default, which Calc keeps on the last.
        constexpr sal_Int32 kEachLine = 1024;
        // The full address, not the used part, since an empty column has a width too.
        const auto whole = FData->Address();
        sal_Int32 first = width ? whole.StartColumn : whole.StartRow,
                  last = width ? whole.EndColumn : whole.EndRow;
        auto& doc = *FData->Doc;
        const auto& sheet = FData->Sheet;
        // An Excel 97 sheet ends at its 256th column: a whole row of its file has no more.
        if (width && doc.FileColumns(sheet)) last = std::min(last, kLastXlsColumn);
        std::vector<sal_Int32> lines;
        if (last - first + 1 > kEachLine) {
            const auto b = FData->Bound();
            first = width ? b.Area.StartColumn : b.Area.StartRow;
            // With nothing used, last falls before first, so the loop below adds no line and the
            // default, pushed next as -1, answers alone.
            last = b.Empty ? first - 1 : width ? b.Area.EndColumn : b.Area.EndRow;
            lines.push_back(-1);
        }
        // The order of the tests matters: a range that begins past the cut at the 256th column has
        // a negative count, say 255 - 300 + 1 = -44, which the cast would make huge. Such a range
        // has no lines and ends as Null.
        if (last >= first && static_cast<std::size_t>(last - first + 1) > kMaxCells)
            throw AutomationError("range too large");
        for (sal_Int32 i = first; i <= last; ++i) lines.push_back(i);
        std::optional<Variant> common;
        for (const sal_Int32 i : lines) {
            Variant v;
            // Index -1 passes through to the sheet's default. A hidden line has size 0; for the
            // standard height this is tested apart, so that a hidden row is not standard even if
            // the last row is hidden too. Heights are compared after conversion to points, the
            // form in which rowheight reports them.
            if (key == "columnwidth")
                v = Variant(doc.ColumnWidthChars(sheet, i));
            else if (key == "usestandardwidth")
                v = Variant(doc.ColumnWidthChars(sheet, i) == doc.StandardWidthChars(sheet));
            else if (key == "rowheight")
                v = Variant(HmmToTwipPoints(static_cast<double>(doc.LineSize(sheet, false, i))));
            else
                v = Variant(doc.LineSize(sheet, false, i) != 0 &&
                            HmmToTwipPoints(static_cast<double>(doc.LineSize(sheet, false, i))) ==
                                HmmToTwipPoints(static_cast<double>(doc.LineSize(sheet, false, -1))));
            // The first line that differs ends the reading, which saves the requests for the rest.
            if (!common)
                common = v;
            else if (!(common->Raw() == v.Raw()))
                return Variant::Null();
        }
        return common ? *common : Variant::Null();
    }
    Unknown(key);
}

}  // namespace

ObjectRef MakeRange(Ctx ctx, Reference<sheet::XSpreadsheet> sheet, Reference<table::XCellRange> range,
                    std::optional<table::CellRangeAddress> address) {
    auto d = std::make_shared<TRangeData>(std::move(ctx), std::move(sheet), std::move(range));
    // The known address is what lets a single cell be answered from the kept inputs.
    d->Known = address;
    // Must come before the data is moved into the Range below, after which d is empty.
    if (address && ReadRun()) KeepPlace(d, *address);
    return std::make_shared<TRange>(std::move(d));
}

}  // namespace quarnel::office::lo
