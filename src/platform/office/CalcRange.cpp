// Excel's Range over Calc cells, with its Font, Borders and Interior, in Excel's values: BGR colours,
// Excel's constants, points, character-unit column widths, Null for a range whose cells differ.
#include "platform/office/Calc.h"
#include "platform/office/OfficeConstants.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellOrientation.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <cmath>
#include <optional>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Positions are counted from 0 within the sheet, and the end column and row belong to the range.
// An object that is no addressable cell range throws here instead of giving an empty address.
table::CellRangeAddress AddressOf(const Reference<table::XCellRange>& r) {
    return Reference<sheet::XCellRangeAddressable>(r, UNO_QUERY_THROW)->getRangeAddress();
}

// The ends are inclusive, hence the +1: columns 1 to 3 and rows 0 to 4 make 3 * 5 = 15 cells. Each
// side is widened before the product, because a whole sheet of 16384 by 1048576 cells does not fit
// in 32 bits.
std::size_t CellCount(const table::CellRangeAddress& a) {
    return static_cast<std::size_t>(a.EndColumn - a.StartColumn + 1) * static_cast<std::size_t>(a.EndRow - a.StartRow + 1);
}

namespace {

// --- borders -------------------------------------------------------------------------------------

struct TLine {
    // The defaults are the answer for "no line", and ToExcel returns them untouched in that case.
    // So an edge without a line still has a weight, xlThin, and a colour, black; only Style tells
    // that nothing is drawn.
    std::int64_t Style = xlNone;
    std::int64_t Weight = xlThin;
    std::int64_t Color = 0;
    bool operator==(const TLine&) const = default;
};

// A line can be absent in two ways: by its style, or by having no width. Both width fields must be
// 0, since a line may carry its width in the outer part alone.
bool IsNoLine(const table::BorderLine2& b) {
    return b.LineStyle == table::BorderLineStyle::NONE || (b.LineWidth == 0 && b.OuterLineWidth == 0);
}

TLine ToExcel(const table::BorderLine2& b) {
    TLine l;
    if (IsNoLine(b)) return l;
    // Widths are in 1/100 mm. When the total is not given it is put together from the parts: outer
    // 18, inner 18 and distance 18 make 54.
    const int w = b.LineWidth ? b.LineWidth : b.OuterLineWidth + b.InnerLineWidth + b.LineDistance;
    l.Color = RgbToBgr(b.Color);
    // Each limit belongs to the heavier class: 25 is a hairline, 26 is thin, 62 is medium and 88
    // is thick.
    const auto weightOf = [&](int wv) -> std::int64_t {
        return wv < 26 ? xlHairline : wv < 62 ? xlThin : wv < 88 ? xlMedium : xlThick;
    };
    // Calc keeps pattern and width apart, while Excel has a fixed set of style and weight pairs,
    // so the width also helps to choose the style. A DASHED line of 20 becomes a thin xlDot, one
    // of 50 a thin xlDash and one of 70 a medium xlDash.
    switch (b.LineStyle) {
        case table::BorderLineStyle::DOTTED:
            if (w < 62) l.Style = xlDot, l.Weight = xlThin;
            else l.Style = xlSlantDashDot, l.Weight = xlMedium;
            break;
        case table::BorderLineStyle::DASHED:
            if (w < 26) l.Style = xlDot, l.Weight = xlThin;
            else if (w < 62) l.Style = xlDash, l.Weight = xlThin;
            else l.Style = xlDash, l.Weight = xlMedium;
            break;
        case table::BorderLineStyle::FINE_DASHED:
            if (w < 62) l.Style = xlDash, l.Weight = xlThin;
            else l.Style = xlSlantDashDot, l.Weight = xlMedium;
            break;
        case table::BorderLineStyle::DASH_DOT:
            if (w < 26) l.Style = xlDash, l.Weight = xlThin;
            else l.Style = xlDashDot, l.Weight = w < 62 ? xlThin : xlMedium;
            break;
        case table::BorderLineStyle::DASH_DOT_DOT:
            if (w < 26) l.Style = xlDash, l.Weight = xlThin;
            else l.Style = xlDashDotDot, l.Weight = w < 62 ? xlThin : xlMedium;
            break;
        // A double line has one weight in Excel, so its width plays no part here.
        case table::BorderLineStyle::DOUBLE:
        case table::BorderLineStyle::DOUBLE_THIN:
            l.Style = xlDouble, l.Weight = xlThick;
            break;
        // Solid lines land here, and so does every style without a case of its own; only here can
        // the weight be xlHairline.
        default:
            l.Style = xlContinuous, l.Weight = weightOf(w);
            break;
    }
    return l;
}

// --- objects -------------------------------------------------------------------------------------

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

// One class is both the Borders collection and a single edge. Index 0 is free to mark the
// collection because Excel's own border indexes start at 5, with xlDiagonalDown. Item makes the
// single edges from the collection, on the same sheet and range.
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
    // Gives one edge of the range in Excel's terms. No value means that the line differs along the
    // edge, which becomes Null for the caller; an edge that has no line at all is a TLine with the
    // style xlNone.
    std::optional<TLine> Edge(int index);
    Reference<sheet::XSpreadsheet> FSheet;
    Reference<table::XCellRange> FRange;
    int FIndex;
};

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

// Which character sets of the font apply to a cell's text: Western (also for Complex text and for
// no text at all), Asian, or both.
std::pair<bool, bool> CellScripts(const OUString& s) {
    const TScripts k = ScriptsOf(s);
    // At least one of the two is true for any text: an empty string or bare digits fall to
    // Western, so ScriptValue gets an answer from every cell.
    return {k.Western || k.Complex || !k.Asian, k.Asian};
}

// A script-dependent character property: Asian text answers from the Asian set, as the MS export
// writes it.
std::optional<Any> ScriptValue(const Reference<table::XCellRange>& r, const OUString& name) {
    // Looks for Asian text first and stops at the first cell that has some. Without any, the
    // Western property answers for the whole range through CommonValue, and the walk over single
    // cells below, with its kMaxCells limit, is not needed.
    Reference<sheet::XCellRangesQuery> q(r, UNO_QUERY_THROW);
    auto texts = q->queryContentCells(sheet::CellFlags::STRING);
    bool anyAsian = false;
    auto e = texts->getCells()->createEnumeration();
    while (!anyAsian && e->hasMoreElements()) {
        Reference<text::XTextRange> t(e->nextElement(), UNO_QUERY);
        if (t.is() && ScriptsOf(t->getString()).Asian) anyAsian = true;
    }
    if (!anyAsian) return CommonValue(r, name);
    std::optional<Any> common;
    bool mixed = false;
    ForEachCell(r, [&](const Reference<table::XCell>& cell) {
        // ForEachCell cannot be stopped early, so once two values differ the remaining cells
        // return at once, without further requests to the office.
        if (mixed) return;
        Reference<text::XTextRange> t(cell, UNO_QUERY_THROW);
        const auto [west, asian] = CellScripts(t->getString());
        auto p = Props(cell);
        Reference<beans::XPropertyState> st(cell, UNO_QUERY_THROW);
        // The XLS import puts a file's one font into the Western set only; the Asian set then
        // answers only where it was chosen for the cell itself.
        const bool asianChosen = st->getPropertyState(name + "Asian") == beans::PropertyState_DIRECT_VALUE ||
                                 st->getPropertyState(name) != beans::PropertyState_DIRECT_VALUE;
        // Pass 0 asks the Western set and pass 1 the Asian one, and a cell with both scripts must
        // agree in both. For "A题" with Arial in the Western set and SimSun chosen in the Asian set
        // the result is mixed. If only Arial was set on the cell, asianChosen is false, both
        // passes read the Western name, and the answer is Arial.
        for (int k = 0; k < 2; ++k) {
            if ((k == 0 && !west) || (k == 1 && !asian)) continue;
            Any v = p->getPropertyValue(k == 0 || !asianChosen ? name : name + "Asian");
            if (!common) common = v;
            else if (*common != v) mixed = true;
        }
    });
    if (mixed) return std::nullopt;
    return common;
}

// Name, size, bold and italic exist once per script in Calc and go through ScriptValue; colour,
// shadow and underline exist once per cell and go to CommonValue directly. Keys are compared in
// lower case.
Variant TFont::DoGet(const std::string& key, const Args&) {
    if (key == "name")
        return OrMixed(ScriptValue(FRange, "CharFontName"), [](const Any& a) { return Variant(AnyText(a)); });
    // The height is a single-precision number of points, so 9.1 arrives as 9.1000003...; rounding
    // to hundredths gives back the 9.1 that a caller compares with.
    if (key == "size")
        return OrMixed(ScriptValue(FRange, "CharHeight"),
                      [](const Any& a) { return Variant(std::round(AnyReal(a) * 100) / 100); });
    // The weight is a percentage in which 100 is normal and 150 bold. Anything heavier than normal
    // counts as bold, semi-bold with 110 included.
    if (key == "bold")
        return OrMixed(ScriptValue(FRange, "CharWeight"), [](const Any& a) { return Variant(AnyReal(a) > 100); });
    if (key == "italic")
        return OrMixed(ScriptValue(FRange, "CharPosture"), [](const Any& a) {
            // The slant is an enumeration read as a number. The slants to the other side are not
            // taken for italic.
            const auto s = AnyLong(a);
            return Variant(s == static_cast<int>(awt::FontSlant_ITALIC) ||
                           s == static_cast<int>(awt::FontSlant_OBLIQUE));
        });
    if (key == "color")
        return OrMixed(CommonValue(FRange, "CharColor"), [](const Any& a) {
            const auto c = AnyLong(a);
            return Variant(c == -1 ? kBgrBlack : RgbToBgr(c));  // automatic shows as black
        });
    if (key == "shadow")
        return OrMixed(CommonValue(FRange, "CharShadowed"), [](const Any& a) { return Variant(AnyBool(a)); });
    if (key == "underline")
        return OrMixed(CommonValue(FRange, "CharUnderline"), [](const Any& a) {
            // Excel knows fewer underlines than Calc: the two double forms become double, and
            // every other line, such as dotted, dashed or a single wave, becomes single.
            const auto u = AnyLong(a);
            if (u == awt::FontUnderline::NONE) return Variant(xlUnderlineStyleNone);
            if (u == awt::FontUnderline::DOUBLE || u == awt::FontUnderline::DOUBLEWAVE)
                return Variant(xlUnderlineStyleDouble);
            return Variant(xlUnderlineStyleSingle);
        });
    Unknown(key);
}

std::optional<TLine> StripLine(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 c1, sal_Int32 r1, sal_Int32 c2,
                               sal_Int32 r2, int which) {
    // Reads one side of the strip of cells that borders on a range, for Edge. The Valid flags are
    // false where the line differs along that side, which gives no value. If the property held no
    // TableBorder2, tb would keep its defaults, with the flags false, and the result would be the
    // same.
    auto strip = sheet->getCellRangeByPosition(c1, r1, c2, r2);
    table::TableBorder2 tb;
    Props(strip)->getPropertyValue("TableBorder2") >>= tb;
    switch (which) {
        case xlEdgeTop: return tb.IsTopLineValid ? std::optional(ToExcel(tb.TopLine)) : std::nullopt;
        case xlEdgeBottom: return tb.IsBottomLineValid ? std::optional(ToExcel(tb.BottomLine)) : std::nullopt;
        case xlEdgeLeft: return tb.IsLeftLineValid ? std::optional(ToExcel(tb.LeftLine)) : std::nullopt;
        case xlEdgeRight: return tb.IsRightLineValid ? std::optional(ToExcel(tb.RightLine)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<TLine> TBorder::Edge(int index) {
    const auto a = AddressOf(FRange);
    table::TableBorder2 tb;
    // The border of the range as a whole: the outer lines are those along its rim, and the
    // vertical and horizontal ones those between its cells. A false Valid flag marks a line that
    // is not the same everywhere.
    Props(FRange)->getPropertyValue("TableBorder2") >>= tb;
    auto of = [](bool valid, const table::BorderLine2& b) { return valid ? std::optional(ToExcel(b)) : std::nullopt; };
    std::optional<TLine> line;
    switch (index) {
        // Diagonals belong to the single cells and are not part of the table border, so they are
        // read as cell properties and return before the neighbour lookup, which makes sense for
        // outer edges only.
        case xlDiagonalDown:
        case xlDiagonalUp: {
            auto v = CommonValue(FRange, index == xlDiagonalDown ? "DiagonalTLBR2" : "DiagonalBLTR2");
            if (!v) return std::nullopt;
            table::BorderLine2 b;
            *v >>= b;
            return ToExcel(b);
        }
        case xlEdgeLeft: line = of(tb.IsLeftLineValid, tb.LeftLine); break;
        case xlEdgeTop: line = of(tb.IsTopLineValid, tb.TopLine); break;
        case xlEdgeBottom: line = of(tb.IsBottomLineValid, tb.BottomLine); break;
        case xlEdgeRight: line = of(tb.IsRightLineValid, tb.RightLine); break;
        case xlInsideVertical:
            // A range one column wide has nothing between its columns, so the answer is "no line"
            // whatever the table border says. The same holds below for a single row.
            if (a.EndColumn == a.StartColumn) return TLine{};
            return of(tb.IsVerticalLineValid, tb.VerticalLine);
        case xlInsideHorizontal:
            if (a.EndRow == a.StartRow) return TLine{};
            return of(tb.IsHorizontalLineValid, tb.HorizontalLine);
        default: throw AutomationError("Borders.Item: index out of range");
    }
    // Calc keeps both sides of a shared edge; Excel shows one edge, so an empty side takes the
    // neighbour's line.
    if (line && line->Style == xlNone) {
        std::optional<TLine> n;
        if (index == xlEdgeTop && a.StartRow > 0)
            n = StripLine(FSheet, a.StartColumn, a.StartRow - 1, a.EndColumn, a.StartRow - 1, xlEdgeBottom);
        // 1048575 is the last row and 16383, below, the last column, both counted from 0. Past
        // them, or before row and column 0, there is no neighbour to ask, and
        // getCellRangeByPosition would throw.
        if (index == xlEdgeBottom && a.EndRow < 1048575)
            n = StripLine(FSheet, a.StartColumn, a.EndRow + 1, a.EndColumn, a.EndRow + 1, xlEdgeTop);
        if (index == xlEdgeLeft && a.StartColumn > 0)
            n = StripLine(FSheet, a.StartColumn - 1, a.StartRow, a.StartColumn - 1, a.EndRow, xlEdgeRight);
        if (index == xlEdgeRight && a.EndColumn < 16383)
            n = StripLine(FSheet, a.EndColumn + 1, a.StartRow, a.EndColumn + 1, a.EndRow, xlEdgeLeft);
        // A neighbour without a line, or with differing ones, leaves the range's own answer of "no
        // line" in place.
        if (n && n->Style != xlNone) line = n;
    }
    return line;
}

Variant TBorder::DoGet(const std::string& key, const Args& args) {
    if (FIndex == 0 && key == "item") {
        const auto i = ArgInt(args, 0, "Borders.Item");
        // The eight valid indexes run without a gap from xlDiagonalDown to xlInsideHorizontal.
        // Checking them here also keeps 0 out, which would make another collection, and ensures
        // that the cast to int loses nothing.
        if (i < xlDiagonalDown || i > xlInsideHorizontal) throw AutomationError("Borders.Item: index out of range");
        return NewObject<TBorder>(FSheet, FRange, static_cast<int>(i));
    }
    // The same for any range: four outer edges and two inside lines. Diagonals can be reached
    // through Item but are not counted.
    if (FIndex == 0 && key == "count") return Variant(std::int64_t{6});
    std::vector<std::optional<TLine>> lines;
    if (FIndex) {
        lines.push_back(Edge(FIndex));
    } else {
        const auto a = AddressOf(FRange);
        std::vector<int> edges = {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight};
        // Inside lines join only where the range has them. For a single boxed cell Edge would
        // report "no line" for both, and the collection would answer Null although all four sides
        // are alike.
        if (a.EndColumn > a.StartColumn) edges.push_back(xlInsideVertical);
        if (a.EndRow > a.StartRow) edges.push_back(xlInsideHorizontal);
        for (int e : edges) lines.push_back(Edge(e));
    }
    // Each attribute on its own: the collection's value is the edges' common one, else Null.
    const auto common = [&](std::int64_t TLine::*field) {
        std::optional<std::int64_t> v;
        for (const auto& l : lines) {
            // An edge without a value differs within itself, so it makes the result Null for every
            // attribute. Four thin edges of which one is red give xlContinuous as the line style
            // and Null as the colour.
            if (!l || (v && *v != (*l).*field)) return Variant::Null();
            v = (*l).*field;
        }
        // Always set at this point: lines holds one edge for a single border and at least four for
        // the collection.
        return Variant(*v);
    };
    if (key == "linestyle") return common(&TLine::Style);
    if (key == "weight") return common(&TLine::Weight);
    if (key == "color") return common(&TLine::Color);
    Unknown(key);
}

Variant TInterior::DoGet(const std::string& key, const Args&) {
    auto color = CommonValue(FRange, "CellBackColor");
    auto clear = CommonValue(FRange, "IsCellBackgroundTransparent");
    // The colour alone does not tell whether a cell is filled, so both properties must be common
    // to the range before either can be used.
    if (!color || !clear) return Variant::Null();
    const auto c = AnyLong(*color);
    const bool none = AnyBool(*clear) || c == -1;
    // Calc has no fill patterns: a fill is solid; what the file had as a pattern came in blended.
    if (key == "color") return Variant(none ? kBgrWhite : RgbToBgr(c));
    if (key == "pattern") return Variant(none ? xlPatternNone : xlPatternSolid);
    if (key == "patterncolor") return Variant(kBgrBlack);
    Unknown(key);
}

// --- ranges and sheets ---------------------------------------------------------------------------

// Date and time codes come back upper-cased from Calc; Excel writes them in lower case.
std::string ExcelFormatCode(const std::string& code) {
    // Goes through the code byte by byte and lowers date and time letters only outside quotes and
    // brackets: YYYY"M"MM becomes yyyy"M"mm, and [RED] stays as it is. Bytes of UTF-8 characters
    // beyond ASCII match none of the tests and are copied.
    std::string out;
    bool quoted = false;
    int bracket = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"' && !bracket) quoted = !quoted;
        else if (!quoted && c == '[') ++bracket;
        else if (!quoted && c == ']' && bracket) --bracket;
        if (!quoted && !bracket) {
            // A backslash makes the next character literal. Copying both together keeps the case
            // of that character and keeps an escaped quote from opening a quoted part.
            if (c == '\\' && i + 1 < code.size()) {
                out += c;
                out += code[++i];
                continue;
            }
            // Tested before the single letters, or the M would be lowered and the marker would
            // come out as Am/Pm. The step of 4 and the loop's own step pass over its five
            // characters.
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

class TRange : public TUnoObject {
public:
    TRange(Ctx ctx, Reference<sheet::XSpreadsheet> sheet, Reference<table::XCellRange> range)
        : FCtx(std::move(ctx)), FSheet(std::move(sheet)), FRange(std::move(range)) {}

protected:
    std::string TypeName() const override { return "Range"; }
    // An object used without a property name answers with the text the cell displays, not with its
    // value.
    Variant DoDefault() override { return DoGet("text", {}); }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FRange.clear(), FSheet.clear(); }

private:
    template <class F>
    Variant Common(F&& perCell) {
        // For answers that must be worked out cell by cell, where CommonValue has no property to
        // compare. An empty cell's answer counts like any other, so an empty cell beside a filled
        // one gives Null for the value. Ranges above kMaxCells are refused by ForEachCell.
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
    // The cells alone are not enough: the sheet supplies the neighbours of an edge, the cursor
    // that finds merged areas, and the last column and row for the standard sizes.
    Reference<sheet::XSpreadsheet> FSheet;
    Reference<table::XCellRange> FRange;
};

std::string TRange::CellFormula(const Reference<table::XCell>& cell) {
    switch (cell->getType()) {
        case table::CellContentType_EMPTY: return {};
        // Taken from the text itself, because getFormula can put an apostrophe before text that
        // looks like a number.
        case table::CellContentType_TEXT: return ToUtf8(Reference<text::XTextRange>(cell, UNO_QUERY_THROW)->getString());
        case table::CellContentType_VALUE: return ToUtf8(cell->getFormula());
        default: break;
    }
    // Only real formulas get this far. They are printed from their tokens through the document's
    // shared parser, which gives English names and A1 references. The cell's position is passed
    // along because relative references are resolved against it, and the equals sign is added
    // because the printed form has none.
    Reference<sheet::XFormulaTokens> tokens(cell, UNO_QUERY_THROW);
    auto ra = Reference<sheet::XCellRangeAddressable>(cell, UNO_QUERY_THROW)->getRangeAddress();
    table::CellAddress pos(ra.Sheet, ra.StartColumn, ra.StartRow);
    return "=" + ToUtf8(FCtx->FormulaParser()->printFormula(tokens->getTokens(), pos));
}

Variant TRange::DoGet(const std::string& key, const Args& args) {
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
            // A formula cell is judged by its result: 1 is the type of a numeric result. A text
            // result or an error is returned as displayed, so =1/0 gives its error text and not a
            // number.
            Reference<beans::XPropertySet> p(c, UNO_QUERY_THROW);
            if (c->getError() == 0 && AnyLong(p->getPropertyValue("FormulaResultType2")) == 1)
                return Variant(c->getValue());
            return Variant(ToUtf8(Reference<text::XTextRange>(c, UNO_QUERY_THROW)->getString()));
        });
    }
    if (key == "formula") {
        // An array of differing formulas has no variant form here.
        Variant v = Common([&](const Reference<table::XCell>& c) { return Variant(CellFormula(c)); });
        // CellFormula gives a string for every cell, an empty one for an empty cell, so Null can
        // only mean that the cells differ.
        if (v.IsNull()) throw AutomationError("Range.Formula: the cells hold different formulas");
        return v;
    }
    if (key == "font") return NewObject<TFont>(FCtx, FRange);
    if (key == "interior") return NewObject<TInterior>(FRange);
    if (key == "borders") return ItemOrSelf(std::make_shared<TBorder>(FSheet, FRange, 0), args);
    if (key == "numberformat")
        return OrMixed(CommonValue(FRange, "NumberFormat"), [&](const Any& a) {
            // The cell property is a key into the document's own table of formats and means
            // nothing without it, so the code is looked up through the document in FCtx.
            Reference<util::XNumberFormatsSupplier> ns(FCtx->Doc, UNO_QUERY_THROW);
            auto fmt = ns->getNumberFormats()->getByKey(static_cast<sal_Int32>(AnyLong(a)));
            return Variant(ExcelFormatCode(AnyText(fmt->getPropertyValue("FormatString"))));
        });
    if (key == "horizontalalignment") {
        auto j = CommonValue(FRange, "HoriJustify");
        auto m = CommonValue(FRange, "HoriJustifyMethod");
        // The method tells justified from distributed, both of which are BLOCK in Calc. If it
        // differs within the range the answer is Null, even where the alignment itself is the
        // same.
        if (!j || !m) return Variant::Null();
        switch (AnyLong(*j)) {
            case table::CellHoriJustify_LEFT: return Variant(xlLeft);
            case table::CellHoriJustify_CENTER: return Variant(xlCenter);
            case table::CellHoriJustify_RIGHT: return Variant(xlRight);
            case table::CellHoriJustify_BLOCK: return Variant(AnyLong(*m) == 1 ? xlDistributed : xlJustify);
            case table::CellHoriJustify_REPEAT: return Variant(xlFill);
            default: return Variant(xlGeneral);
        }
    }
    if (key == "verticalalignment") {
        auto j = CommonValue(FRange, "VertJustify");
        auto m = CommonValue(FRange, "VertJustifyMethod");
        if (!j || !m) return Variant::Null();
        switch (AnyLong(*j)) {
            case 1: return Variant(xlTop);  // CellVertJustify2 TOP, CENTER, BLOCK
            case 2: return Variant(xlCenter);
            case 4: return Variant(AnyLong(*m) == 1 ? xlDistributed : xlJustify);
            // Excel's default is the bottom, so Calc's standard alignment and an explicit bottom
            // give the same answer.
            default: return Variant(xlBottom);  // standard and bottom
        }
    }
    if (key == "mergecells") {
        return Common([&](const Reference<table::XCell>& c) {
            // The cursor starts on the one cell and grows to the merged area around it, so covered
            // cells count as merged too. With A1:B1 merged, A1:C1 gives true, true and false, and
            // so Null.
            auto cur = FSheet->createCursorByRange(Reference<sheet::XSheetCellRange>(c, UNO_QUERY_THROW));
            cur->collapseToMergedArea();
            auto a = AddressOf(Reference<table::XCellRange>(cur, UNO_QUERY_THROW));
            return Variant(a.EndColumn > a.StartColumn || a.EndRow > a.StartRow);
        });
    }
    if (key == "orientation") {
        auto o = CommonValue(FRange, "Orientation");
        auto r = CommonValue(FRange, "RotateAngle");
        if (!o || !r) return Variant::Null();
        // Stacked text is recognised before the angle is looked at, as it is a direction of its
        // own and not a rotation.
        if (AnyLong(*o) == table::CellOrientation_STACKED) return Variant(xlVertical);
        // Angles come in hundredths of a degree from 0 up to 360, while Excel counts from -90 to
        // 90. 27000 becomes 270, then -90, and is xlDownward; 31500 becomes -45 and is returned as
        // a number.
        std::int64_t deg = AnyLong(*r) / 100;
        if (deg > 180) deg -= 360;
        if (deg == 0) return Variant(xlHorizontal);
        if (deg == 90) return Variant(xlUpward);
        if (deg == -90) return Variant(xlDownward);
        return Variant(deg);
    }
    if (key == "wraptext")
        return OrMixed(CommonValue(FRange, "IsTextWrapped"), [](const Any& a) { return Variant(AnyBool(a)); });
    if (key == "shrinktofit")
        return OrMixed(CommonValue(FRange, "ShrinkToFit"), [](const Any& a) { return Variant(AnyBool(a)); });
    const bool width = key == "columnwidth" || key == "usestandardwidth";
    const bool height = key == "rowheight" || key == "usestandardheight";
    if (width || height) {
        Reference<table::XColumnRowRange> cr(FRange, UNO_QUERY_THROW);
        // Columns and rows have different interface types, so both are brought to XInterface for
        // the conditional and then queried for the index access they share.
        Reference<container::XIndexAccess> items(width ? Reference<uno::XInterface>(cr->getColumns())
                                                       : Reference<uno::XInterface>(cr->getRows()),
                                                 UNO_QUERY_THROW);
        // Counts columns or rows, not cells, so the width of a whole sheet's 16384 columns can be
        // read although a property read cell by cell would be refused.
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
            // Standard sizes are compared after conversion, so two sizes that come to the same
            // width or height in Excel's units count as equal even if their 1/100 mm differ.
            // stdSize is set for exactly the two keys that use it here.
            if (key == "columnwidth") v = Variant(FCtx->ColumnChars(size));
            else if (key == "rowheight") v = Variant(HmmToTwipPoints(static_cast<double>(size)));
            else if (width) v = Variant(FCtx->ColumnChars(size) == FCtx->ColumnChars(*stdSize));
            else v = Variant(HmmToTwipPoints(static_cast<double>(size)) == HmmToTwipPoints(static_cast<double>(*stdSize)));
            if (!common) common = v;
            else if (!(common->Raw() == v.Raw())) return Variant::Null();
        }
        return common ? *common : Variant::Null();
    }
    Unknown(key);
}

}  // namespace

// TRange is local to this file, so other files get their ranges here. Passing one ctx to all
// ranges of a document lets them share its formula parser and digit width, which are costly to set
// up.
ObjectRef MakeRange(Ctx ctx, Reference<sheet::XSpreadsheet> sheet, Reference<table::XCellRange> range) {
    return std::make_shared<TRange>(std::move(ctx), std::move(sheet), std::move(range));
}

}  // namespace quarnel::office::lo
