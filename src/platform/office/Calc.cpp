// Excel's worksheet objects over Calc, in Excel's values: BGR colours, Excel's constants, points,
// character-unit column widths, Null for a range whose cells differ.
#include "platform/office/UnoObject.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/chart/ChartLegendPosition.hpp>
#include <com/sun/star/chart/XAxisXSupplier.hpp>
#include <com/sun/star/chart/XAxisYSupplier.hpp>
#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/chart/XDiagram.hpp>
#include <com/sun/star/chart2/XAxis.hpp>
#include <com/sun/star/chart2/XChartDocument.hpp>
#include <com/sun/star/chart2/XChartTypeContainer.hpp>
#include <com/sun/star/chart2/XCoordinateSystemContainer.hpp>
#include <com/sun/star/chart2/XDataSeriesContainer.hpp>
#include <com/sun/star/chart2/data/XDataSource.hpp>
#include <com/sun/star/chart2/data/XLabeledDataSequence.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaLanguage.hpp>
#include <com/sun/star/sheet/FormulaMapGroup.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XFormulaOpCodeMapper.hpp>
#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellOrientation.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableChart.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <cmath>
#include <optional>

namespace quarnel::office::lo {

using namespace css;
using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// Serves as Excel's "none" for line styles, fill patterns and underlines alike.
constexpr std::int64_t xlNone = -4142;
// The limit is 1048576, so one full column of a sheet still passes and two do not.
constexpr std::size_t kMaxCells = 1u << 20;  // per-cell reads stop here rather than hang

// The throwing query means callers need no null test: an object without properties raises here.
Reference<beans::XPropertySet> Props(const Reference<uno::XInterface>& x) {
    return Reference<beans::XPropertySet>(x, UNO_QUERY_THROW);
}

// Integer value of a numeric or enum Any.
std::int64_t AnyLong(const Any& a) {
    // An enum Any does not convert with >>=, so its 32-bit value is read directly. The numeric
    // tests below take integers first, then reals, which are cut towards zero (9.7 gives 9), then
    // booleans.
    if (a.getValueTypeClass() == uno::TypeClass_ENUM) return *static_cast<const sal_Int32*>(a.getValue());
    sal_Int64 v = 0;
    if (a >>= v) return v;
    double d = 0;
    if (a >>= d) return static_cast<std::int64_t>(d);
    bool b = false;
    if (a >>= b) return b ? 1 : 0;
    throw AutomationError("not a number");
}
// Extraction to double also accepts floats and the smaller integer types. The rest goes through
// AnyLong, which raises for text.
double AnyReal(const Any& a) {
    double d = 0;
    if (a >>= d) return d;
    return static_cast<double>(AnyLong(a));
}
// Numbers are accepted as well, with anything but zero counting as true.
bool AnyBool(const Any& a) {
    bool b = false;
    if (a >>= b) return b;
    return AnyLong(a) != 0;
}
// A value that is not text gives an empty string rather than an error.
std::string AnyText(const Any& a) {
    OUString s;
    a >>= s;
    return ToUtf8(s);
}

// Swaps the red and blue bytes: 0xFF8000 becomes 0x0080FF, which is 33023. The mask drops the top
// byte, so an automatic colour of -1 would come out as white; the font and fill code tests for it
// first.
std::int64_t Bgr(std::int64_t rgb) {
    const auto c = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    return static_cast<std::int64_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

// Per-document helpers that cost several calls to set up.
struct TDocContext {
    // One context is shared by the worksheets, ranges and fonts reached from the same starting
    // object, so the parser and the digit width are worked out once for them.
    Reference<sheet::XSpreadsheetDocument> Doc;
    Reference<sheet::XFormulaParser> Parser;
    // Kept once computed, so a later change of the default font shows only through a new context.
    std::optional<int> Mdw;  // maximum digit width of the default font, pixels

    // Gives a parser that prints formulas with English function names and Excel's A1 references,
    // whatever the language of the office. It is created on first use.
    Reference<sheet::XFormulaParser> FormulaParser() {
        if (Parser.is()) return Parser;
        Reference<lang::XMultiServiceFactory> f(Doc, UNO_QUERY_THROW);
        Reference<sheet::XFormulaParser> p(f->createInstance("com.sun.star.sheet.FormulaParser"), UNO_QUERY_THROW);
        // The mapper supplies the table from internal operation codes to Excel's English names,
        // which the parser then uses for printing.
        Reference<sheet::XFormulaOpCodeMapper> mapper(
            f->createInstance("com.sun.star.sheet.FormulaOpCodeMapper"), UNO_QUERY_THROW);
        auto props = Props(p);
        props->setPropertyValue("OpCodeMap", Any(mapper->getAvailableMappings(
                                                 sheet::FormulaLanguage::XL_ENGLISH,
                                                 sheet::FormulaMapGroup::ALL_EXCEPT_SPECIAL)));
        props->setPropertyValue("FormulaConvention", Any(sheet::AddressConvention::XL_A1));
        props->setPropertyValue("CompileEnglish", Any(true));
        // Stored only after the properties are set, so a failure on the way does not leave a
        // half-prepared parser for the next call.
        Parser = p;
        return p;
    }

    // Excel measures column widths in digits of the Normal style's font.
    int DigitWidth() {
        // Estimates the width of a digit from the default style's font name and size instead of
        // measuring it. Calibri at 11 points gives 11 * 96 / 72 = 14.67 pixels, times 0.507 is
        // 7.44, rounded to 7.
        if (Mdw) return *Mdw;
        Reference<style::XStyleFamiliesSupplier> sf(Doc, UNO_QUERY_THROW);
        Reference<container::XNameAccess> cellStyles(sf->getStyleFamilies()->getByName("CellStyles"),
                                                     UNO_QUERY_THROW);
        auto def = Props(Reference<uno::XInterface>(cellStyles->getByName("Default"), UNO_QUERY_THROW));
        const std::string font = AnyText(def->getPropertyValue("CharFontName"));
        const double size = AnyReal(def->getPropertyValue("CharHeight"));
        const double em = size * 96.0 / 72.0;
        double ratio = 0.556;  // Arial, Liberation Sans
        static const char* const cjk[] = {"宋体", "新宋体", "黑体", "仿宋", "楷体", "SimSun", "NSimSun", "SimHei",
                                          "FangSong", "KaiTi", "Noto Sans CJK", "Noto Serif CJK", "AR PL"};
        // Found by substring, so "Noto Sans CJK SC" matches as well. The tests after the loop need
        // the exact name and override the ratio.
        for (const char* name : cjk)
            if (font.find(name) != std::string::npos) ratio = 0.5;
        if (font == "Calibri" || font == "Carlito") ratio = 0.507;
        if (font == "Times New Roman" || font == "Liberation Serif") ratio = 0.5;
        // At least 1, because ColumnChars divides by it.
        Mdw = std::max(1, static_cast<int>(std::lround(em * ratio)));
        return *Mdw;
    }

    // Turns hundredths of a millimetre into Excel's character units: whole pixels at 96 dpi, less
    // 5 pixels of padding, divided by the digit width and kept to two decimals. With a digit width
    // of 7, 1693 gives 64 pixels, and 59 / 7 gives 8.43.
    double ColumnChars(std::int64_t width100mm) {
        const double px = std::round(static_cast<double>(width100mm) * 96.0 / 2540.0);
        // A column no wider than the padding has no room for characters; without this test the
        // result would turn negative.
        if (px <= 5) return 0;
        return std::trunc((px - 5) / DigitWidth() * 100 + 0.5) / 100;
    }
};
using Ctx = std::shared_ptr<TDocContext>;

// Rounds to twentieths of a point first, so heights come out in steps of 0.05: 503 gives 285
// twentieths, which is 14.25 points.
double Points(std::int64_t height100mm) {
    return std::round(static_cast<double>(height100mm) * 1440.0 / 2540.0) / 20.0;
}

// --- borders -------------------------------------------------------------------------------------

struct TLine {
    // The default is "no line". ToExcel returns it for an absent border, and TBorder::Edge returns
    // it for an inner line that the range cannot have.
    std::int64_t Style = xlNone;
    std::int64_t Weight = 2;  // xlThin
    std::int64_t Color = 0;
    bool operator==(const TLine&) const = default;
};

// A border may carry only its outer width with LineWidth left at zero, so both must be zero before
// it counts as absent.
bool IsNoLine(const table::BorderLine2& b) {
    return b.LineStyle == table::BorderLineStyle::NONE || (b.LineWidth == 0 && b.OuterLineWidth == 0);
}

// Chooses Excel's style and weight together, because the width of a Calc line also decides which
// Excel style it stands for.
TLine ToExcel(const table::BorderLine2& b) {
    TLine l;
    if (IsNoLine(b)) return l;
    // The total width is used when it is set; otherwise it is put together from the two lines and
    // the gap between them.
    const int w = b.LineWidth ? b.LineWidth : b.OuterLineWidth + b.InnerLineWidth + b.LineDistance;
    l.Color = Bgr(b.Color);
    // The limits are in hundredths of a millimetre: 20 gives weight 1, 35 gives 2, 70 gives -4138
    // and 100 gives 4.
    const auto weightOf = [&](int wv) -> std::int64_t {
        return wv < 26 ? 1 : wv < 62 ? 2 : wv < 88 ? -4138 : 4;
    };
    switch (b.LineStyle) {
        case table::BorderLineStyle::DOTTED:
            if (w < 62) l.Style = -4118, l.Weight = 2;
            else l.Style = 13, l.Weight = -4138;
            break;
        case table::BorderLineStyle::DASHED:
            // The same dashed style has three outcomes: width 20 gives style -4118 with weight 2,
            // width 50 gives -4115 with weight 2, and width 70 gives -4115 with weight -4138.
            if (w < 26) l.Style = -4118, l.Weight = 2;
            else if (w < 62) l.Style = -4115, l.Weight = 2;
            else l.Style = -4115, l.Weight = -4138;
            break;
        case table::BorderLineStyle::FINE_DASHED:
            if (w < 62) l.Style = -4115, l.Weight = 2;
            else l.Style = 13, l.Weight = -4138;
            break;
        case table::BorderLineStyle::DASH_DOT:
            if (w < 26) l.Style = -4115, l.Weight = 2;
            else l.Style = 4, l.Weight = w < 62 ? 2 : -4138;
            break;
        case table::BorderLineStyle::DASH_DOT_DOT:
            if (w < 26) l.Style = -4115, l.Weight = 2;
            else l.Style = 5, l.Weight = w < 62 ? 2 : -4138;
            break;
        case table::BorderLineStyle::DOUBLE:
        case table::BorderLineStyle::DOUBLE_THIN:
            // A double line has the same weight whatever its width.
            l.Style = -4119, l.Weight = 4;
            break;
        default:
            // Solid lines end here together with the styles that have no case of their own; only
            // the width tells them apart.
            l.Style = 1, l.Weight = weightOf(w);
            break;
    }
    return l;
}

// --- objects -------------------------------------------------------------------------------------

class TRange;

// Holds the range and not its values: each property is worked out from the cells when it is asked
// for.
class TFont : public TUnoObject {
public:
    TFont(Ctx ctx, Reference<table::XCellRange> range) : FCtx(std::move(ctx)), FRange(std::move(range)) {}

protected:
    std::string TypeName() const override { return "Font"; }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FRange.clear(); }

private:
    Ctx FCtx;
    Reference<table::XCellRange> FRange;
};

// One class plays both the Borders collection and a single Border. Asking the collection for an
// item makes a second object on the same range with an index from 5 to 12.
class TBorder : public TUnoObject {
public:
    // index 0: the whole collection
    TBorder(Reference<sheet::XSpreadsheet> sheet, Reference<table::XCellRange> range, int index)
        : FSheet(std::move(sheet)), FRange(std::move(range)), FIndex(index) {}

protected:
    std::string TypeName() const override { return FIndex ? "Border" : "Borders"; }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FRange.clear(), FSheet.clear(); }

private:
    // No value means that the cells along the edge differ; a TLine with style xlNone means that
    // they agree on having no line.
    std::optional<TLine> Edge(int index);
    // Needed to reach the cells next to the range, which FRange itself cannot address.
    Reference<sheet::XSpreadsheet> FSheet;
    Reference<table::XCellRange> FRange;
    int FIndex;
};

// Describes the fill of a range; a range whose cells are filled differently answers Null.
class TInterior : public TUnoObject {
public:
    explicit TInterior(Reference<table::XCellRange> range) : FRange(std::move(range)) {}

protected:
    std::string TypeName() const override { return "Interior"; }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FRange.clear(); }

private:
    Reference<table::XCellRange> FRange;
};

// The address is zero-based, and its end column and row belong to the range.
table::CellRangeAddress AddressOf(const Reference<table::XCellRange>& r) {
    return Reference<sheet::XCellRangeAddressable>(r, UNO_QUERY_THROW)->getRangeAddress();
}

// Both factors are widened before the multiplication: a whole sheet of 16384 columns and 1048576
// rows has 2^34 cells, too many for 32 bits.
std::size_t CellCount(const table::CellRangeAddress& a) {
    return static_cast<std::size_t>(a.EndColumn - a.StartColumn + 1) * static_cast<std::size_t>(a.EndRow - a.StartRow + 1);
}

// Visits the cells row by row, with positions counted from the range's own corner. The size is
// checked before the first call. The function cannot end the walk, so callers keep a flag and
// return early once the answer is known.
template <class F>
void ForEachCell(const Reference<table::XCellRange>& r, F&& f) {
    const auto a = AddressOf(r);
    if (CellCount(a) > kMaxCells) throw AutomationError("range too large");
    for (sal_Int32 row = 0; row <= a.EndRow - a.StartRow; ++row)
        for (sal_Int32 col = 0; col <= a.EndColumn - a.StartColumn; ++col) f(r->getCellByPosition(col, row));
}

// A range-wide property; Null when its cells differ.
std::optional<Any> RangeValue(const Reference<table::XCellRange>& r, const OUString& name) {
    // The state tells in a single request whether the cells differ, so the range need not be
    // walked cell by cell.
    Reference<beans::XPropertyState> st(r, UNO_QUERY_THROW);
    if (st->getPropertyState(name) == beans::PropertyState_AMBIGUOUS_VALUE) return std::nullopt;
    return Props(r)->getPropertyValue(name);
}

// Besides ideographs, the ranges take in kana, Hangul syllables and full-width forms. The last one
// lies above 0xFFFF, so the argument must be a whole code point and not half of a surrogate pair.
bool IsCjk(sal_uInt32 c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// Which character sets of the font apply to a text: Western, Asian, or both.
std::pair<bool, bool> Scripts(const OUString& s) {
    // "Total 合计" gives both sets and "合计" only the Asian one. Blanks and ASCII punctuation belong
    // to neither, so "合计:" stays Asian only. A text with no script at all, such as "" or "--",
    // counts as Western, so at least one set is always named.
    bool west = false, asian = false;
    // iterateCodePoints moves i itself, by two units for a surrogate pair, which is why the loop
    // has no step.
    for (sal_Int32 i = 0; i < s.getLength();) {
        const sal_uInt32 c = s.iterateCodePoints(&i);
        if (IsCjk(c)) asian = true;
        else if (c > 0x20 && (c >= 0x80 || std::isalnum(static_cast<int>(c)))) west = true;
    }
    return {west || !asian, asian};
}

// A script-dependent character property: Asian text answers from the Asian set, as the MS export
// writes it.
std::optional<Any> ScriptValue(const Reference<table::XCellRange>& r, const OUString& name) {
    // Looks for Asian text first. Without any, one request for the whole range answers; otherwise
    // the cells are compared one by one, each through the sets that its text uses.
    Reference<sheet::XCellRangesQuery> q(r, UNO_QUERY_THROW);
    // Only text cells are searched here, since constant numbers and empty cells have no text
    // content to bring in Asian characters.
    auto texts = q->queryContentCells(sheet::CellFlags::STRING);
    bool anyAsian = false;
    auto e = texts->getCells()->createEnumeration();
    while (!anyAsian && e->hasMoreElements()) {
        Reference<text::XTextRange> t(e->nextElement(), UNO_QUERY);
        if (t.is() && Scripts(t->getString()).second) anyAsian = true;
    }
    if (!anyAsian) return RangeValue(r, name);
    std::optional<Any> common;
    bool mixed = false;
    // This slower path visits the empty and numeric cells too; an empty text counts as Western. It
    // is also the path on which a very large range raises.
    ForEachCell(r, [&](const Reference<table::XCell>& cell) {
        if (mixed) return;
        Reference<text::XTextRange> t(cell, UNO_QUERY_THROW);
        const auto [west, asian] = Scripts(t->getString());
        auto p = Props(cell);
        Reference<beans::XPropertyState> st(cell, UNO_QUERY_THROW);
        // The XLS import puts a file's one font into the Western set only; the Asian set then
        // answers only where it was chosen for the cell itself.
        const bool asianChosen = st->getPropertyState(name + "Asian") == beans::PropertyState_DIRECT_VALUE ||
                                 st->getPropertyState(name) != beans::PropertyState_DIRECT_VALUE;
        // Pass 0 reads the Western set and pass 1 the Asian one. A cell with both scripts gives
        // two values, so Arial for one and SimSun chosen for the other makes the result Null.
        for (int k = 0; k < 2; ++k) {
            if ((k == 0 && !west) || (k == 1 && !asian)) continue;
            // The Western value stands in for the Asian one only when the cell sets the Western
            // property directly and leaves the Asian one unset.
            Any v = p->getPropertyValue(k == 0 || !asianChosen ? name : name + "Asian");
            if (!common) common = v;
            else if (*common != v) mixed = true;
        }
    });
    if (mixed) return std::nullopt;
    return common;
}

// Passes "the cells differ" on as Null; conv runs only when there is a common value.
Variant OrNull(const std::optional<Any>& v, const std::function<Variant(const Any&)>& conv) {
    return v ? conv(*v) : Variant::Null();
}

// Name, size, weight and posture exist once per script and go through ScriptValue. Colour, shadow
// and underline exist once, so RangeValue is enough for them.
Variant TFont::DoGet(const std::string& key, const Args&) {
    if (key == "name")
        return OrNull(ScriptValue(FRange, "CharFontName"), [](const Any& a) { return Variant(AnyText(a)); });
    // The height is stored as a float; rounding to hundredths removes the digits that widening
    // adds, so 10.1 does not turn into 10.10000038.
    if (key == "size")
        return OrNull(ScriptValue(FRange, "CharHeight"),
                      [](const Any& a) { return Variant(std::round(AnyReal(a) * 100) / 100); });
    // Normal weight is 100, so everything heavier, semibold included, counts as bold.
    if (key == "bold")
        return OrNull(ScriptValue(FRange, "CharWeight"), [](const Any& a) { return Variant(AnyReal(a) > 100); });
    // Excel knows only one slanted form, so italic and oblique both answer true.
    if (key == "italic")
        return OrNull(ScriptValue(FRange, "CharPosture"), [](const Any& a) {
            const auto s = AnyLong(a);
            return Variant(s == static_cast<int>(awt::FontSlant_ITALIC) ||
                           s == static_cast<int>(awt::FontSlant_OBLIQUE));
        });
    if (key == "color")
        return OrNull(RangeValue(FRange, "CharColor"), [](const Any& a) {
            const auto c = AnyLong(a);
            return Variant(c == -1 ? std::int64_t{0} : Bgr(c));  // automatic shows as black
        });
    if (key == "shadow")
        return OrNull(RangeValue(FRange, "CharShadowed"), [](const Any& a) { return Variant(AnyBool(a)); });
    if (key == "underline")
        return OrNull(RangeValue(FRange, "CharUnderline"), [](const Any& a) {
            // Excel has fewer underlines than Calc: the double straight and double wavy lines
            // share one value, and the remaining kinds, dotted or wavy ones among them, all answer
            // 2.
            const auto u = AnyLong(a);
            if (u == awt::FontUnderline::NONE) return Variant(xlNone);
            if (u == awt::FontUnderline::DOUBLE || u == awt::FontUnderline::DOUBLEWAVE)
                return Variant(std::int64_t{-4119});
            return Variant(std::int64_t{2});
        });
    Unknown(key);
}

std::optional<TLine> StripLine(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 c1, sal_Int32 r1, sal_Int32 c2,
                               sal_Int32 r2, int which) {
    // Reads one side of a strip of cells, with the sides numbered as in Excel: 7 left, 8 top, 9
    // bottom, 10 right. TableBorder2 sums up the whole strip in one request, and a side marked as
    // not valid has cells that differ.
    auto strip = sheet->getCellRangeByPosition(c1, r1, c2, r2);
    table::TableBorder2 tb;
    Props(strip)->getPropertyValue("TableBorder2") >>= tb;
    switch (which) {
        case 8: return tb.IsTopLineValid ? std::optional(ToExcel(tb.TopLine)) : std::nullopt;
        case 9: return tb.IsBottomLineValid ? std::optional(ToExcel(tb.BottomLine)) : std::nullopt;
        case 7: return tb.IsLeftLineValid ? std::optional(ToExcel(tb.LeftLine)) : std::nullopt;
        case 10: return tb.IsRightLineValid ? std::optional(ToExcel(tb.RightLine)) : std::nullopt;
    }
    return std::nullopt;
}

// Finds the line at one Excel index: 5 and 6 are the diagonals, 7 to 10 the outer sides, 11 and 12
// the inner vertical and horizontal lines.
std::optional<TLine> TBorder::Edge(int index) {
    const auto a = AddressOf(FRange);
    table::TableBorder2 tb;
    Props(FRange)->getPropertyValue("TableBorder2") >>= tb;
    auto of = [](bool valid, const table::BorderLine2& b) { return valid ? std::optional(ToExcel(b)) : std::nullopt; };
    std::optional<TLine> line;
    switch (index) {
        case 5:
        case 6: {
            // The diagonals are properties of the cells and not part of TableBorder2, so they are
            // compared over the range on their own.
            auto v = RangeValue(FRange, index == 5 ? "DiagonalTLBR2" : "DiagonalBLTR2");
            if (!v) return std::nullopt;
            table::BorderLine2 b;
            *v >>= b;
            return ToExcel(b);
        }
        case 7: line = of(tb.IsLeftLineValid, tb.LeftLine); break;
        case 8: line = of(tb.IsTopLineValid, tb.TopLine); break;
        case 9: line = of(tb.IsBottomLineValid, tb.BottomLine); break;
        case 10: line = of(tb.IsRightLineValid, tb.RightLine); break;
        case 11:
            // A range of one column has no inner vertical line, so the answer is "no line" without
            // looking at the border. The same holds below for a single row.
            if (a.EndColumn == a.StartColumn) return TLine{};
            return of(tb.IsVerticalLineValid, tb.VerticalLine);
        case 12:
            if (a.EndRow == a.StartRow) return TLine{};
            return of(tb.IsHorizontalLineValid, tb.HorizontalLine);
        default: throw AutomationError("Borders.Item: index out of range");
    }
    // Calc keeps both sides of a shared edge; Excel shows one edge, so an empty side takes the
    // neighbour's line.
    if (line && line->Style == xlNone) {
        // For the bottom of B2:C3 the strip is B4:C4, and its top side is read. The limits keep
        // the strip on a sheet of 1048576 rows and 16384 columns, counted from zero.
        std::optional<TLine> n;
        if (index == 8 && a.StartRow > 0) n = StripLine(FSheet, a.StartColumn, a.StartRow - 1, a.EndColumn, a.StartRow - 1, 9);
        if (index == 9 && a.EndRow < 1048575) n = StripLine(FSheet, a.StartColumn, a.EndRow + 1, a.EndColumn, a.EndRow + 1, 8);
        if (index == 7 && a.StartColumn > 0) n = StripLine(FSheet, a.StartColumn - 1, a.StartRow, a.StartColumn - 1, a.EndRow, 10);
        if (index == 10 && a.EndColumn < 16383) n = StripLine(FSheet, a.EndColumn + 1, a.StartRow, a.EndColumn + 1, a.EndRow, 7);
        // The neighbour counts only if its line is the same along the whole strip; otherwise the
        // side keeps its answer of no line.
        if (n && n->Style != xlNone) line = n;
    }
    return line;
}

// Answers for a single edge or for the whole collection. Both fill the same list of lines, so one
// edge is simply a list of length one.
Variant TBorder::DoGet(const std::string& key, const Args& args) {
    if (FIndex == 0 && key == "item") {
        const auto i = ArgInt(args, 0, "Borders.Item");
        if (i < 5 || i > 12) throw AutomationError("Borders.Item: index out of range");
        return Variant(ObjectRef(std::make_shared<TBorder>(FSheet, FRange, static_cast<int>(i))));
    }
    // The four sides and the two inner lines; the diagonals are not counted, though item gives
    // them.
    if (FIndex == 0 && key == "count") return Variant(std::int64_t{6});
    std::vector<std::optional<TLine>> lines;
    if (FIndex) {
        lines.push_back(Edge(FIndex));
    } else {
        const auto a = AddressOf(FRange);
        // The inner lines join only where the range has them. Otherwise a single cell with a full
        // box would compare its sides with a missing inner line and answer Null.
        std::vector<int> edges = {7, 8, 9, 10};
        if (a.EndColumn > a.StartColumn) edges.push_back(11);
        if (a.EndRow > a.StartRow) edges.push_back(12);
        for (int e : edges) lines.push_back(Edge(e));
    }
    // Each attribute on its own: the collection's value is the edges' common one, else Null.
    const auto common = [&](std::int64_t TLine::*field) {
        // With four thin continuous sides of which only the top is red, LineStyle gives 1 and
        // Weight 2, while Color gives Null.
        std::optional<std::int64_t> v;
        for (const auto& l : lines) {
            if (!l || (v && *v != (*l).*field)) return Variant::Null();
            v = (*l).*field;
        }
        // The list holds at least one line, and an edge without a value has returned already, so v
        // is set here.
        return Variant(*v);
    };
    if (key == "linestyle") return common(&TLine::Style);
    if (key == "weight") return common(&TLine::Weight);
    if (key == "color") return common(&TLine::Color);
    Unknown(key);
}

Variant TInterior::DoGet(const std::string& key, const Args&) {
    // The colour and the transparency flag are read together, since a cell can keep a colour that
    // is switched off. If the cells differ in either, every property answers Null.
    auto color = RangeValue(FRange, "CellBackColor");
    auto clear = RangeValue(FRange, "IsCellBackgroundTransparent");
    if (!color || !clear) return Variant::Null();
    const auto c = AnyLong(*color);
    // Without a fill, color answers 16777215, which is white, and pattern answers xlNone; that is
    // how a cell filled with white is told apart from one without a fill.
    const bool none = AnyBool(*clear) || c == -1;
    // Calc has no fill patterns: a fill is solid; what the file had as a pattern came in blended.
    if (key == "color") return Variant(none ? std::int64_t{16777215} : Bgr(c));
    if (key == "pattern") return Variant(none ? xlNone : std::int64_t{1});
    if (key == "patterncolor") return Variant(std::int64_t{0});
    Unknown(key);
}

// --- charts --------------------------------------------------------------------------------------

std::int64_t ExcelChartType(const Reference<chart::XDiagram>& d) {
    // Combines the diagram's service name with its flags. Excel has a separate number for each
    // combination, where Calc sets properties on one diagram type.
    const std::string type = ToUtf8(d->getDiagramType());
    auto p = Props(d);
    // Diagram types do not all have the same properties, and asking for a missing one raises. That
    // counts as "not set", so the flags can be read before the type is known.
    auto flag = [&](const char* name) {
        try {
            return AnyBool(p->getPropertyValue(OUString::createFromAscii(name)));
        } catch (const uno::Exception&) {
            return false;
        }
    };
    auto number = [&](const char* name) -> std::int64_t {
        try {
            return AnyLong(p->getPropertyValue(OUString::createFromAscii(name)));
        } catch (const uno::Exception&) {
            return 0;
        }
    };
    const bool d3 = flag("Dim3D"), stacked = flag("Stacked"), percent = flag("Percent");
    // Percent is tested first, so it wins when both flags are set. The number is an offset from
    // the plain type: stacked 3-D bars give 60 + 1 = 61.
    const int variant = percent ? 2 : stacked ? 1 : 0;
    // A diagram without this property gives 0, which is not -3, so it counts as having symbols.
    const bool symbols = number("SymbolType") != -3;  // ChartSymbolType NONE
    if (type == "com.sun.star.chart.BarDiagram") {
        // Vertical means horizontal bars; columns are the default.
        const bool bars = flag("Vertical");
        // Deep 3-D columns have a number outside the series, so they must be caught before the sum
        // below.
        if (d3 && flag("Deep") && !bars) return -4100;
        return (bars ? (d3 ? 60 : 57) : (d3 ? 54 : 51)) + variant;
    }
    if (type == "com.sun.star.chart.LineDiagram") {
        if (d3) return -4101;
        // With symbols the types run 65, 66, 67; without them they are 4, 63 and 64, where the
        // plain type falls outside the run.
        return symbols ? 65 + variant : (variant ? 62 + variant : 4);
    }
    if (type == "com.sun.star.chart.PieDiagram") return d3 ? -4102 : 5;
    if (type == "com.sun.star.chart.DonutDiagram") return -4120;
    if (type == "com.sun.star.chart.AreaDiagram") {
        if (d3) return variant ? 77 + variant : -4098;
        // Stacked gives 76 and percent gives 77, while the plain area has its own number; the 3-D
        // line above gives 78 and 79 in the same way.
        return variant ? 75 + variant : 1;
    }
    if (type == "com.sun.star.chart.XYDiagram") {
        // Three things decide here: whether the points are joined, whether the line is smoothed,
        // and whether symbols are shown. The spline type matters only when there are lines.
        const bool lines = flag("Lines");
        if (lines && number("SplineType") > 0) return symbols ? 72 : 73;
        if (lines) return symbols ? 74 : 75;
        return -4169;
    }
    if (type == "com.sun.star.chart.NetDiagram") return symbols ? 81 : -4151;
    if (type == "com.sun.star.chart.FilledNetDiagram") return 82;
    if (type == "com.sun.star.chart.StockDiagram") return 88;
    if (type == "com.sun.star.chart.BubbleDiagram") return 15;
    // An unknown diagram raises rather than passing for a type that it is not.
    throw AutomationError("chart type " + type + " has no Excel counterpart");
}

// "$Sheet1.$A$2:$A$4" in Excel's form, "Sheet1!$A$2:$A$4".
std::string ExcelRef(const std::string& rep) {
    // Splits the text at colons, moves the sheet name in front of an exclamation mark and joins
    // the parts again. Separators inside quotes do not count: $'Q1.a:b'.$B$1 becomes
    // 'Q1.a:b'!$B$1.
    std::string out, lastSheet;
    std::size_t start = 0;
    bool first = true;
    // An empty text goes through once and gives an empty result; the break at the end stops the
    // loop after the last part.
    while (start <= rep.size()) {
        std::size_t end = start;
        bool quoted = false;
        while (end < rep.size() && (quoted || rep[end] != ':')) {
            // A quote within a sheet name is written twice, which switches the flag off and on
            // again, so the name still counts as quoted.
            if (rep[end] == '\'') quoted = !quoted;
            ++end;
        }
        std::string part = rep.substr(start, end - start);
        std::size_t dot = std::string::npos;
        quoted = false;
        for (std::size_t i = 0; i < part.size(); ++i) {
            // The last dot outside quotes divides the sheet from the cell.
            if (part[i] == '\'') quoted = !quoted;
            else if (part[i] == '.' && !quoted) dot = i;
        }
        std::string sheet, cell = part;
        if (dot != std::string::npos) {
            sheet = part.substr(0, dot);
            if (!sheet.empty() && sheet[0] == '$') sheet.erase(0, 1);
            cell = part.substr(dot + 1);
        }
        if (!first) out += ':';
        // The sheet is written again only when it changes, so $Sheet1.$A$2:$Sheet1.$A$4 also
        // becomes Sheet1!$A$2:$A$4.
        if (!sheet.empty() && (first || sheet != lastSheet)) out += sheet + "!";
        if (!sheet.empty()) lastSheet = sheet;
        out += cell;
        first = false;
        if (end >= rep.size()) break;
        start = end + 1;
    }
    return out;
}

// The coordinate system travels with the series because the categories hang on its axis and not on
// the series itself.
struct TSeriesEntry {
    Reference<chart2::XDataSeries> Series;
    Reference<chart2::XCoordinateSystem> Coords;
};

// Collects the series by coordinate system, then chart type, then position. This order sets the
// numbers by which SeriesCollection counts them, also in a chart that mixes columns and lines.
std::vector<TSeriesEntry> AllSeries(const Reference<uno::XInterface>& chartDoc) {
    std::vector<TSeriesEntry> out;
    Reference<chart2::XChartDocument> c2(chartDoc, UNO_QUERY_THROW);
    // A chart without a diagram fails this query and gives an empty list, not an error.
    Reference<chart2::XCoordinateSystemContainer> cc(c2->getFirstDiagram(), UNO_QUERY);
    if (!cc.is()) return out;
    for (const auto& cs : cc->getCoordinateSystems()) {
        Reference<chart2::XChartTypeContainer> tc(cs, UNO_QUERY);
        if (!tc.is()) continue;
        for (const auto& ct : tc->getChartTypes()) {
            Reference<chart2::XDataSeriesContainer> sc(ct, UNO_QUERY);
            if (!sc.is()) continue;
            for (const auto& s : sc->getDataSeries()) out.push_back({s, cs});
        }
    }
    return out;
}

// Serves chart titles and axis titles alike; the caller passes the type name under which the
// object presents itself.
class TCaption : public TUnoObject {
public:
    TCaption(std::string type, Reference<uno::XInterface> shape) : FType(std::move(type)), FShape(std::move(shape)) {}

protected:
    std::string TypeName() const override { return FType; }
    Variant DoDefault() override { return DoGet("caption", {}); }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "caption" || key == "text") return Variant(AnyText(Props(FShape)->getPropertyValue("String")));
        Unknown(key);
    }
    void DropRefs() override { FShape.clear(); }

private:
    std::string FType;
    Reference<uno::XInterface> FShape;
};

class TLegend : public TUnoObject {
public:
    explicit TLegend(Reference<uno::XInterface> shape) : FShape(std::move(shape)) {}

protected:
    std::string TypeName() const override { return "Legend"; }
    Variant DoGet(const std::string& key, const Args&) override {
        // Position is the one property offered. Alignments other than the four sides end in the
        // default case.
        if (key != "position") Unknown(key);
        switch (AnyLong(Props(FShape)->getPropertyValue("Alignment"))) {
            case chart::ChartLegendPosition_LEFT: return Variant(std::int64_t{-4131});
            case chart::ChartLegendPosition_TOP: return Variant(std::int64_t{-4160});
            case chart::ChartLegendPosition_RIGHT: return Variant(std::int64_t{-4152});
            case chart::ChartLegendPosition_BOTTOM: return Variant(std::int64_t{-4107});
            default: return Variant(std::int64_t{-4161});  // xlLegendPositionCustom
        }
    }
    void DropRefs() override { FShape.clear(); }

private:
    Reference<uno::XInterface> FShape;
};

class TAxis : public TUnoObject {
public:
    // The type is 1 for the X axis. TChart lets only 1 and 2 through, so anything else means Y
    // here.
    TAxis(Reference<chart::XDiagram> d, int type) : FDiagram(std::move(d)), FType(type) {}

protected:
    std::string TypeName() const override { return "Axis"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "hastitle")
            return Variant(AnyBool(Props(FDiagram)->getPropertyValue(FType == 1 ? "HasXAxisTitle" : "HasYAxisTitle")));
        if (key == "axistitle") {
            Reference<uno::XInterface> t;
            if (FType == 1) t = Reference<chart::XAxisXSupplier>(FDiagram, UNO_QUERY_THROW)->getXAxisTitle();
            else t = Reference<chart::XAxisYSupplier>(FDiagram, UNO_QUERY_THROW)->getYAxisTitle();
            // A missing title raises, so callers have to ask for HasTitle first.
            if (!t.is()) throw AutomationError("Axis.AxisTitle: the axis has no title");
            return Variant(ObjectRef(std::make_shared<TCaption>("AxisTitle", t)));
        }
        Unknown(key);
    }
    void DropRefs() override { FDiagram.clear(); }

private:
    Reference<chart::XDiagram> FDiagram;
    int FType;
};

// Rebuilds Excel's SERIES formula from the data ranges, which Calc keeps as separate sequences
// marked with roles.
class TSeries : public TUnoObject {
public:
    // The order counts from 1 and becomes the last argument of the formula.
    TSeries(TSeriesEntry e, int order) : FEntry(std::move(e)), FOrder(order) {}

protected:
    std::string TypeName() const override { return "Series"; }
    Variant DoGet(const std::string& key, const Args&) override {
        Reference<chart2::data::XDataSource> src(FEntry.Series, UNO_QUERY_THROW);
        std::string name, x, y;
        for (const auto& l : src->getDataSequences()) {
            // Sequences without values are passed over; they have no role to read.
            if (!l.is() || !l->getValues().is()) continue;
            const std::string role = AnyText(Props(l->getValues())->getPropertyValue("Role"));
            const std::string rep = ToUtf8(l->getValues()->getSourceRangeRepresentation());
            if (role == "values-y") {
                y = rep;
                // The series name has no role of its own here: it is the label attached to the y
                // values.
                if (l->getLabel().is()) name = ToUtf8(l->getLabel()->getSourceRangeRepresentation());
            } else if (role == "values-x") {
                x = rep;
            }
        }
        if (key == "name") return Variant(name);
        if (key != "formula") Unknown(key);
        // A category chart does not store its x values with the series. They are the categories of
        // the first axis, dimension 0 and index 0, shared by the series of that coordinate system.
        if (x.empty() && FEntry.Coords.is()) {
            auto axis = FEntry.Coords->getAxisByDimension(0, 0);
            if (axis.is()) {
                auto cats = axis->getScaleData().Categories;
                if (cats.is() && cats->getValues().is()) x = ToUtf8(cats->getValues()->getSourceRangeRepresentation());
            }
        }
        // Gives for example =SERIES(Sheet1!$B$1,Sheet1!$A$2:$A$4,Sheet1!$B$2:$B$4,1). A range that
        // was not found leaves its place between the commas empty.
        return Variant("=SERIES(" + ExcelRef(name) + "," + ExcelRef(x) + "," + ExcelRef(y) + "," +
                       std::to_string(FOrder) + ")");
    }
    void DropRefs() override { FEntry = {}; }

private:
    TSeriesEntry FEntry;
    int FOrder;
};

class TSeriesCollection : public TUnoObject {
public:
    explicit TSeriesCollection(Reference<uno::XInterface> doc) : FDoc(std::move(doc)) {}

protected:
    std::string TypeName() const override { return "SeriesCollection"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        // The list is gathered anew for each request, so count and item follow the chart's present
        // state.
        auto all = AllSeries(FDoc);
        if (key == "count") return Variant(static_cast<std::int64_t>(all.size()));
        if (key == "item") {
            const auto i = ArgInt(args, 0, "SeriesCollection.Item");
            if (i < 1 || i > static_cast<std::int64_t>(all.size()))
                throw AutomationError("SeriesCollection.Item: index out of range");
            // Excel counts from 1 and the vector from 0; the series receives the number counted
            // from 1 for its formula.
            return Variant(ObjectRef(std::make_shared<TSeries>(all[static_cast<std::size_t>(i - 1)], static_cast<int>(i))));
        }
        Unknown(key);
    }
    void DropRefs() override { FDoc.clear(); }

private:
    Reference<uno::XInterface> FDoc;
};

// The entry to a chart's parts. Titles and legend are tested before an object is made for them,
// while the axes and series check their own contents when read.
class TChart : public TUnoObject {
public:
    explicit TChart(Reference<chart::XChartDocument> doc) : FDoc(std::move(doc)) {}

protected:
    std::string TypeName() const override { return "Chart"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        auto p = Props(FDoc);
        if (key == "hastitle") return Variant(AnyBool(p->getPropertyValue("HasMainTitle")));
        if (key == "charttitle") {
            // Both the flag and the title object must be there; the legend below is tested in the
            // same way.
            if (!AnyBool(p->getPropertyValue("HasMainTitle")) || !FDoc->getTitle().is())
                throw AutomationError("Chart.ChartTitle: the chart has no title");
            return Variant(ObjectRef(std::make_shared<TCaption>("ChartTitle", FDoc->getTitle())));
        }
        if (key == "haslegend") return Variant(AnyBool(p->getPropertyValue("HasLegend")));
        if (key == "legend") {
            if (!AnyBool(p->getPropertyValue("HasLegend")) || !FDoc->getLegend().is())
                throw AutomationError("Chart.Legend: the chart has no legend");
            return Variant(ObjectRef(std::make_shared<TLegend>(FDoc->getLegend())));
        }
        if (key == "charttype") return Variant(ExcelChartType(FDoc->getDiagram()));
        if (key == "axes") {
            const auto t = ArgInt(args, 0, "Chart.Axes");
            // Only the category axis (1) and the value axis (2) are offered.
            if (t != 1 && t != 2) throw AutomationError("Chart.Axes: no such axis");
            return Variant(ObjectRef(std::make_shared<TAxis>(FDoc->getDiagram(), static_cast<int>(t))));
        }
        if (key == "seriescollection") return ItemOrSelf(std::make_shared<TSeriesCollection>(FDoc), args);
        Unknown(key);
    }
    void DropRefs() override { FDoc.clear(); }

private:
    Reference<chart::XChartDocument> FDoc;
};

// The frame on the sheet that carries the chart. It has the name, while the chart document inside
// it has the contents.
class TChartObject : public TUnoObject {
public:
    explicit TChartObject(Reference<table::XTableChart> c) : FChart(std::move(c)) {}

protected:
    std::string TypeName() const override { return "ChartObject"; }
    Variant DoDefault() override { return DoGet("name", {}); }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "name") return Variant(ToUtf8(Reference<container::XNamed>(FChart, UNO_QUERY_THROW)->getName()));
        if (key == "chart") {
            Reference<document::XEmbeddedObjectSupplier> e(FChart, UNO_QUERY_THROW);
            // The query that does not throw is used here, so a frame without a chart document is
            // reported by the message below.
            Reference<chart::XChartDocument> doc(e->getEmbeddedObject(), UNO_QUERY);
            if (!doc.is()) throw AutomationError("ChartObject.Chart: the chart is not loaded");
            return Variant(ObjectRef(std::make_shared<TChart>(doc)));
        }
        Unknown(key);
    }
    void DropRefs() override { FChart.clear(); }

private:
    Reference<table::XTableChart> FChart;
};

class TChartObjects : public TUnoObject {
public:
    explicit TChartObjects(Reference<sheet::XSpreadsheet> s) : FSheet(std::move(s)) {}

protected:
    std::string TypeName() const override { return "ChartObjects"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        // The charts are fetched from the sheet on each request, so the count follows charts being
        // added or removed.
        Reference<container::XIndexAccess> charts(
            Reference<table::XTableChartsSupplier>(FSheet, UNO_QUERY_THROW)->getCharts(), UNO_QUERY_THROW);
        if (key == "count") return Variant(std::int64_t{charts->getCount()});
        if (key == "item") {
            const auto i = ArgInt(args, 0, "ChartObjects.Item");
            // The check on the index counted from 1 comes before the cast and the step to Calc's
            // count from 0.
            if (i < 1 || i > charts->getCount()) throw AutomationError("ChartObjects.Item: index out of range");
            Reference<table::XTableChart> c(charts->getByIndex(static_cast<sal_Int32>(i - 1)), UNO_QUERY_THROW);
            return Variant(ObjectRef(std::make_shared<TChartObject>(c)));
        }
        Unknown(key);
    }
    void DropRefs() override { FSheet.clear(); }

private:
    Reference<sheet::XSpreadsheet> FSheet;
};

// --- ranges and sheets ---------------------------------------------------------------------------

// Date and time codes come back upper-cased from Calc; Excel writes them in lower case.
std::string ExcelFormatCode(const std::string& code) {
    // Lower-cases date and time letters outside quotes, brackets and escapes: YYYY"Year"MM-DD
    // becomes yyyy"Year"mm-dd, and a colour such as [RED] stays as it is.
    std::string out;
    bool quoted = false;
    int bracket = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // A quote inside brackets does not open a text, and a bracket inside quotes does not count
        // as one, so each state is tested against the other.
        if (c == '"' && !bracket) quoted = !quoted;
        else if (!quoted && c == '[') ++bracket;
        else if (!quoted && c == ']' && bracket) --bracket;
        if (!quoted && !bracket) {
            // The character after a backslash is literal, so both are copied together and an
            // escaped D keeps its case.
            if (c == '\\' && i + 1 < code.size()) {
                out += c;
                out += code[++i];
                continue;
            }
            // Must come before the letter test, which would turn the marker into "Am/Pm". The step
            // of 4 and the loop's own step cover its five characters.
            if (code.compare(i, 5, "AM/PM") == 0 || code.compare(i, 5, "am/pm") == 0) {
                out += code.substr(i, 5);
                i += 4;
                continue;
            }
            if (c == 'Y' || c == 'M' || c == 'D' || c == 'H' || c == 'S') {
                out += static_cast<char>(c - 'A' + 'a');
                continue;
            }
        }
        out += c;
    }
    return out;
}

class TWorksheet;

// The centre of the sheet objects: it answers cell values and layout itself and hands its range on
// to the font, fill and border objects. Properties that Calc can sum up go through RangeValue; the
// others are compared cell by cell in Common.
class TRange : public TUnoObject {
public:
    TRange(Ctx ctx, Reference<sheet::XSpreadsheet> sheet, Reference<table::XCellRange> range)
        : FCtx(std::move(ctx)), FSheet(std::move(sheet)), FRange(std::move(range)) {}

protected:
    std::string TypeName() const override { return "Range"; }
    Variant DoDefault() override { return DoGet("text", {}); }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FRange.clear(), FSheet.clear(); }

private:
    // Gives the value that all cells share, or Null. Kind counts as well as content, so the number
    // 1 and the text "1" differ. After the first difference the remaining cells are skipped
    // without being read.
    template <class F>
    Variant Common(F&& perCell) {
        std::optional<Variant> common;
        bool mixed = false;
        ForEachCell(FRange, [&](const Reference<table::XCell>& cell) {
            if (mixed) return;
            Variant v = perCell(cell);
            if (!common) common = v;
            else if (!(common->Raw() == v.Raw())) mixed = true;
        });
        return mixed || !common ? Variant::Null() : *common;
    }
    std::string CellFormula(const Reference<table::XCell>& cell);
    Ctx FCtx;
    Reference<sheet::XSpreadsheet> FSheet;
    Reference<table::XCellRange> FRange;
};

// An empty cell gives an empty text, and constants come back without an equals sign; only real
// formulas go through the parser.
std::string TRange::CellFormula(const Reference<table::XCell>& cell) {
    switch (cell->getType()) {
        case table::CellContentType_EMPTY: return {};
        case table::CellContentType_TEXT: return ToUtf8(Reference<text::XTextRange>(cell, UNO_QUERY_THROW)->getString());
        // getFormula gives the plain number here, while the cell's text would show it in its
        // display format.
        case table::CellContentType_VALUE: return ToUtf8(cell->getFormula());
        default: break;
    }
    Reference<sheet::XFormulaTokens> tokens(cell, UNO_QUERY_THROW);
    auto ra = Reference<sheet::XCellRangeAddressable>(cell, UNO_QUERY_THROW)->getRangeAddress();
    // Relative references are stored as distances from their cell, so the parser needs the cell's
    // position to print them correctly.
    table::CellAddress pos(ra.Sheet, ra.StartColumn, ra.StartRow);
    return "=" + ToUtf8(FCtx->FormulaParser()->printFormula(tokens->getTokens(), pos));
}

Variant TRange::DoGet(const std::string& key, const Args& args) {
    // This is the text as displayed, with the number format applied; value below gives the number
    // itself.
    if (key == "text")
        return Common([](const Reference<table::XCell>& c) {
            return Variant(ToUtf8(Reference<text::XTextRange>(c, UNO_QUERY_THROW)->getString()));
        });
    if (key == "value") {
        return Common([](const Reference<table::XCell>& c) {
            switch (c->getType()) {
                case table::CellContentType_EMPTY: return Variant();
                case table::CellContentType_VALUE: return Variant(c->getValue());
                case table::CellContentType_TEXT:
                    return Variant(ToUtf8(Reference<text::XTextRange>(c, UNO_QUERY_THROW)->getString()));
                default: break;
            }
            Reference<beans::XPropertySet> p(c, UNO_QUERY_THROW);
            // A formula answers with a number only when it has no error and its result type is 1.
            // A text result or an error gives what the cell displays.
            if (c->getError() == 0 && AnyLong(p->getPropertyValue("FormulaResultType2")) == 1)
                return Variant(c->getValue());
            return Variant(ToUtf8(Reference<text::XTextRange>(c, UNO_QUERY_THROW)->getString()));
        });
    }
    if (key == "formula") {
        // An array of differing formulas has no variant form here.
        Variant v = Common([&](const Reference<table::XCell>& c) { return Variant(CellFormula(c)); });
        // Null can only mean differing cells here, since CellFormula gives a text for each cell.
        if (v.IsNull()) throw AutomationError("Range.Formula: the cells hold different formulas");
        return v;
    }
    if (key == "font") return Variant(ObjectRef(std::make_shared<TFont>(FCtx, FRange)));
    if (key == "interior") return Variant(ObjectRef(std::make_shared<TInterior>(FRange)));
    if (key == "borders") return ItemOrSelf(std::make_shared<TBorder>(FSheet, FRange, 0), args);
    if (key == "numberformat")
        return OrNull(RangeValue(FRange, "NumberFormat"), [&](const Any& a) {
            // The property is only a key into the document's own list of formats, so the format
            // code has to be looked up there.
            Reference<util::XNumberFormatsSupplier> ns(FCtx->Doc, UNO_QUERY_THROW);
            auto fmt = ns->getNumberFormats()->getByKey(static_cast<sal_Int32>(AnyLong(a)));
            return Variant(ExcelFormatCode(AnyText(fmt->getPropertyValue("FormatString"))));
        });
    if (key == "horizontalalignment") {
        // Calc spreads this over two properties: justified and distributed text share one value
        // and differ in the method. Null follows if the cells differ in either one.
        auto j = RangeValue(FRange, "HoriJustify");
        auto m = RangeValue(FRange, "HoriJustifyMethod");
        if (!j || !m) return Variant::Null();
        switch (AnyLong(*j)) {
            case table::CellHoriJustify_LEFT: return Variant(std::int64_t{-4131});
            case table::CellHoriJustify_CENTER: return Variant(std::int64_t{-4108});
            case table::CellHoriJustify_RIGHT: return Variant(std::int64_t{-4152});
            // Method 1 is the distributed form and gives -4117; any other gives -4130.
            case table::CellHoriJustify_BLOCK: return Variant(std::int64_t{AnyLong(*m) == 1 ? -4117 : -4130});
            case table::CellHoriJustify_REPEAT: return Variant(std::int64_t{5});
            default: return Variant(std::int64_t{1});
        }
    }
    if (key == "verticalalignment") {
        auto j = RangeValue(FRange, "VertJustify");
        auto m = RangeValue(FRange, "VertJustifyMethod");
        if (!j || !m) return Variant::Null();
        // Vertical alignment is a plain number in Calc and not an enum as above, hence the bare
        // values.
        switch (AnyLong(*j)) {
            case 1: return Variant(std::int64_t{-4160});
            case 2: return Variant(std::int64_t{-4108});
            case 4: return Variant(std::int64_t{AnyLong(*m) == 1 ? -4117 : -4130});
            default: return Variant(std::int64_t{-4107});  // standard and bottom
        }
    }
    if (key == "mergecells") {
        return Common([&](const Reference<table::XCell>& c) {
            // The cursor grows from the cell to the merged area around it, so any cell of a merged
            // block answers true, not only its first. A range with merged and single cells gives
            // Null.
            auto cur = FSheet->createCursorByRange(Reference<sheet::XSheetCellRange>(c, UNO_QUERY_THROW));
            cur->collapseToMergedArea();
            auto a = AddressOf(Reference<table::XCellRange>(cur, UNO_QUERY_THROW));
            return Variant(a.EndColumn > a.StartColumn || a.EndRow > a.StartRow);
        });
    }
    if (key == "orientation") {
        auto o = RangeValue(FRange, "Orientation");
        auto r = RangeValue(FRange, "RotateAngle");
        if (!o || !r) return Variant::Null();
        // Tested before the angle, because stacked text is not a rotation.
        if (AnyLong(*o) == table::CellOrientation_STACKED) return Variant(std::int64_t{-4166});
        // The angle is in hundredths of a degree and runs up to a full turn, while Excel counts
        // down from zero: 27000 gives 270, then -90, which answers -4170. 4500 is returned as 45.
        std::int64_t deg = AnyLong(*r) / 100;
        if (deg > 180) deg -= 360;
        if (deg == 0) return Variant(std::int64_t{-4128});
        if (deg == 90) return Variant(std::int64_t{-4171});
        if (deg == -90) return Variant(std::int64_t{-4170});
        return Variant(deg);
    }
    if (key == "wraptext")
        return OrNull(RangeValue(FRange, "IsTextWrapped"), [](const Any& a) { return Variant(AnyBool(a)); });
    if (key == "shrinktofit")
        return OrNull(RangeValue(FRange, "ShrinkToFit"), [](const Any& a) { return Variant(AnyBool(a)); });
    const bool width = key == "columnwidth" || key == "usestandardwidth";
    const bool height = key == "rowheight" || key == "usestandardheight";
    // Sizes belong to whole columns and rows, so the ones that the range touches are compared, not
    // its cells.
    if (width || height) {
        Reference<table::XColumnRowRange> cr(FRange, UNO_QUERY_THROW);
        Reference<container::XIndexAccess> items(width ? Reference<uno::XInterface>(cr->getColumns())
                                                       : Reference<uno::XInterface>(cr->getRows()),
                                                 UNO_QUERY_THROW);
        // The limit is applied to columns or rows here, so even a full column with its 1048576
        // rows passes.
        if (static_cast<std::size_t>(items->getCount()) > kMaxCells) throw AutomationError("range too large");
        std::optional<std::int64_t> stdSize;
        if (key == "usestandardwidth" || key == "usestandardheight") {
            // Calc keeps no standard size; the last column and row carry the sheet's default.
            Reference<table::XColumnRowRange> all(FSheet, UNO_QUERY_THROW);
            Reference<container::XIndexAccess> whole(width ? Reference<uno::XInterface>(all->getColumns())
                                                           : Reference<uno::XInterface>(all->getRows()),
                                                     UNO_QUERY_THROW);
            Reference<uno::XInterface> last(whole->getByIndex(whole->getCount() - 1), UNO_QUERY_THROW);
            stdSize = AnyLong(Props(last)->getPropertyValue(OUString::createFromAscii(width ? "Width" : "Height")));
        }
        std::optional<Variant> common;
        for (sal_Int32 i = 0; i < items->getCount(); ++i) {
            Reference<uno::XInterface> item(items->getByIndex(i), UNO_QUERY_THROW);
            const auto size = AnyLong(Props(item)->getPropertyValue(OUString::createFromAscii(width ? "Width" : "Height")));
            Variant v;
            // The comparison with the standard is made in Excel's units, so sizes that differ by
            // less than the rounding, such as two widths on the same pixel, count as equal.
            if (key == "columnwidth") v = Variant(FCtx->ColumnChars(size));
            else if (key == "rowheight") v = Variant(Points(size));
            else if (width) v = Variant(FCtx->ColumnChars(size) == FCtx->ColumnChars(*stdSize));
            else v = Variant(Points(size) == Points(*stdSize));
            if (!common) common = v;
            else if (!(common->Raw() == v.Raw())) return Variant::Null();
        }
        return common ? *common : Variant::Null();
    }
    Unknown(key);
}

// Gives out ranges and charts and is the one object here that accepts a change, its name.
class TWorksheet : public TUnoObject {
public:
    TWorksheet(Ctx ctx, Reference<sheet::XSpreadsheet> sheet) : FCtx(std::move(ctx)), FSheet(std::move(sheet)) {}

protected:
    std::string TypeName() const override { return "Worksheet"; }
    Variant DoDefault() override { return DoGet("name", {}); }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "name") return Variant(ToUtf8(Reference<container::XNamed>(FSheet, UNO_QUERY_THROW)->getName()));
        if (key == "range") {
            const std::string a = ArgText(args, 0, "Worksheet.Range");
            Reference<table::XCellRange> r = FSheet->getCellRangeByName(FromUtf8(a));
            // Two arguments are opposite corners in any order: C5 and A1 give columns 0 to 2 and
            // rows 0 to 4, which is A1:C5. A second argument equal to the first adds nothing and
            // is skipped.
            if (HasArg(args, 1) && ArgText(args, 1, "Worksheet.Range") != a) {
                auto r2 = FSheet->getCellRangeByName(FromUtf8(args[1].AsText()));
                auto x = AddressOf(r), y = AddressOf(r2);
                r = FSheet->getCellRangeByPosition(std::min(x.StartColumn, y.StartColumn), std::min(x.StartRow, y.StartRow),
                                                   std::max(x.EndColumn, y.EndColumn), std::max(x.EndRow, y.EndRow));
            }
            return Variant(ObjectRef(std::make_shared<TRange>(FCtx, FSheet, r)));
        }
        if (key == "chartobjects") return ItemOrSelf(std::make_shared<TChartObjects>(FSheet), args);
        if (key == "standardwidth" || key == "standardheight") {
            // Calc keeps no sheet-wide standard size; the last column and row carry the default.
            Reference<table::XColumnRowRange> cr(FSheet, UNO_QUERY_THROW);
            const bool w = key == "standardwidth";
            Reference<container::XIndexAccess> items(w ? Reference<uno::XInterface>(cr->getColumns())
                                                       : Reference<uno::XInterface>(cr->getRows()),
                                                     UNO_QUERY_THROW);
            Reference<uno::XInterface> last(items->getByIndex(items->getCount() - 1), UNO_QUERY_THROW);
            const auto size = AnyLong(Props(last)->getPropertyValue(OUString::createFromAscii(w ? "Width" : "Height")));
            // Uses the same conversions as the ranges, so the result can be compared directly with
            // a ColumnWidth or RowHeight.
            return Variant(w ? FCtx->ColumnChars(size) : Points(size));
        }
        Unknown(key);
    }
    void DoSet(const std::string& key, const Args&, const Variant& value) override {
        // Only the name can be set, and only to a text; any other property or kind of value is
        // refused as unknown.
        if (key != "name" || !value.IsText()) Unknown(key);
        Reference<container::XNamed>(FSheet, UNO_QUERY_THROW)->setName(FromUtf8(value.AsText()));
    }
    void DropRefs() override { FSheet.clear(); }

private:
    Ctx FCtx;
    Reference<sheet::XSpreadsheet> FSheet;
};

class TWorksheets : public TUnoObject {
public:
    explicit TWorksheets(Ctx ctx) : FCtx(std::move(ctx)) {}

protected:
    std::string TypeName() const override { return "Worksheets"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        Reference<container::XIndexAccess> sheets(FCtx->Doc->getSheets(), UNO_QUERY_THROW);
        if (key == "count") return Variant(std::int64_t{sheets->getCount()});
        if (key == "item") {
            Reference<sheet::XSpreadsheet> s;
            // A text is always taken as a sheet name, even when it looks like a number; anything
            // else must be an index counted from 1.
            if (HasArg(args, 0) && args[0].IsText()) {
                const OUString name = FromUtf8(args[0].AsText());
                // Asked first so that a missing sheet is reported by name instead of as an
                // exception from the office.
                if (!FCtx->Doc->getSheets()->hasByName(name))
                    throw AutomationError("Worksheets.Item: no sheet " + args[0].AsText());
                s.set(FCtx->Doc->getSheets()->getByName(name), UNO_QUERY_THROW);
            } else {
                const auto i = ArgInt(args, 0, "Worksheets.Item");
                if (i < 1 || i > sheets->getCount()) throw AutomationError("Worksheets.Item: index out of range");
                s.set(sheets->getByIndex(static_cast<sal_Int32>(i - 1)), UNO_QUERY_THROW);
            }
            return Variant(ObjectRef(std::make_shared<TWorksheet>(FCtx, s)));
        }
        Unknown(key);
    }
    void DropRefs() override {}

private:
    Ctx FCtx;
};

// Each call makes a new context, so objects from MakeWorksheets and MakeActiveSheet do not share a
// parser or a digit width.
Ctx ContextOf(const Reference<sheet::XSpreadsheetDocument>& doc) {
    auto c = std::make_shared<TDocContext>();
    c->Doc = doc;
    return c;
}

}  // namespace

// The starting point for sheets by name or number; the worksheets reached from the result share
// its context.
ObjectRef MakeWorksheets(const Reference<sheet::XSpreadsheetDocument>& doc) {
    return std::make_shared<TWorksheets>(ContextOf(doc));
}

ObjectRef MakeActiveSheet(const Reference<sheet::XSpreadsheetDocument>& doc) {
    Reference<sheet::XSpreadsheet> s;
    Reference<frame::XModel> m(doc, UNO_QUERY_THROW);
    // The active sheet belongs to the view and not to the document. A document without a
    // spreadsheet view falls back to its first sheet below.
    Reference<sheet::XSpreadsheetView> view(m->getCurrentController(), UNO_QUERY);
    if (view.is()) s = view->getActiveSheet();
    if (!s.is()) {
        Reference<container::XIndexAccess> sheets(doc->getSheets(), UNO_QUERY_THROW);
        s.set(sheets->getByIndex(0), UNO_QUERY_THROW);
    }
    return std::make_shared<TWorksheet>(ContextOf(doc), s);
}

}  // namespace quarnel::office::lo
