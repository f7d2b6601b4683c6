// Excel's Range over Calc cells, with its Font, Borders and Interior, in Excel's values: BGR colours,
// Excel's constants, points, character-unit column widths, Null for a range whose cells differ.
#include "platform/office/OfficeConstants.h"
#include "platform/office/calc/Calc.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellOrientation.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCellCursor.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

table::CellRangeAddress AddressOf(const Reference<table::XCellRange>& r) {
    return Reference<sheet::XCellRangeAddressable>(r, UNO_QUERY_THROW)->getRangeAddress();
}

std::size_t CellCount(const table::CellRangeAddress& a) {
    return static_cast<std::size_t>(a.EndColumn - a.StartColumn + 1) *
           static_cast<std::size_t>(a.EndRow - a.StartRow + 1);
}

namespace {

// --- borders -------------------------------------------------------------------------------------

struct TLine {
    std::int64_t Style = xlNone;
    std::int64_t Weight = xlThin;
    std::int64_t Color = 0;
    bool operator==(const TLine&) const = default;
};

bool IsNoLine(const table::BorderLine2& b) {
    return b.LineStyle == table::BorderLineStyle::NONE || (b.LineWidth == 0 && b.OuterLineWidth == 0);
}

TLine ToExcel(const table::BorderLine2& b) {
    TLine l;
    if (IsNoLine(b)) return l;
    const int w = b.LineWidth ? b.LineWidth : b.OuterLineWidth + b.InnerLineWidth + b.LineDistance;
    l.Color = RgbToBgr(b.Color);
    const auto weightOf = [&](int wv) -> std::int64_t {
        return wv < 26 ? xlHairline : wv < 62 ? xlThin : wv < 88 ? xlMedium : xlThick;
    };
    switch (b.LineStyle) {
        case table::BorderLineStyle::DOTTED:
            if (w < 62)
                l.Style = xlDot, l.Weight = xlThin;
            else
                l.Style = xlSlantDashDot, l.Weight = xlMedium;
            break;
        case table::BorderLineStyle::DASHED:
            if (w < 26)
                l.Style = xlDot, l.Weight = xlThin;
            else if (w < 62)
                l.Style = xlDash, l.Weight = xlThin;
            else
                l.Style = xlDash, l.Weight = xlMedium;
            break;
        case table::BorderLineStyle::FINE_DASHED:
            if (w < 62)
                l.Style = xlDash, l.Weight = xlThin;
            else
                l.Style = xlSlantDashDot, l.Weight = xlMedium;
            break;
        case table::BorderLineStyle::DASH_DOT:
            if (w < 26)
                l.Style = xlDash, l.Weight = xlThin;
            else
                l.Style = xlDashDot, l.Weight = w < 62 ? xlThin : xlMedium;
            break;
        case table::BorderLineStyle::DASH_DOT_DOT:
            if (w < 26)
                l.Style = xlDash, l.Weight = xlThin;
            else
                l.Style = xlDashDotDot, l.Weight = w < 62 ? xlThin : xlMedium;
            break;
        case table::BorderLineStyle::DOUBLE:
        case table::BorderLineStyle::DOUBLE_THIN:
            l.Style = xlDouble, l.Weight = xlThick;
            break;
        default:
            l.Style = xlContinuous, l.Weight = weightOf(w);
            break;
    }
    return l;
}

// --- what a range reads ------------------------------------------------------------------------

// The cell properties that Range, Font, Borders and Interior answer from, in the groups that checks
// ask for together: in a read run a group comes in one request, the first time one of it is asked for.
// The office's work grows with the names asked, so each group stays to what its checks read. The
// font's group comes first. All are properties of ranges: the run reads them through the sheet's probe.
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

struct TRangeData {
    // range may be null when the address is known: the office's range is then made when first needed.
    TRangeData(Ctx ctx, Reference<sheet::XSpreadsheet> sheet, Reference<table::XCellRange> range)
        : Doc(std::move(ctx)), Sheet(std::move(sheet)), FRange(std::move(range)) {}
    Ctx Doc;
    Reference<sheet::XSpreadsheet> Sheet;
    std::optional<table::CellRangeAddress> Known;  // the address as the sheet parsed it

    const Reference<table::XCellRange>& Range() {
        if (!FRange.is())
            FRange = Sheet->getCellRangeByPosition(Known->StartColumn, Known->StartRow, Known->EndColumn,
                                                   Known->EndRow);
        return FRange;
    }
    // A single cell's own object, asked of the sheet as a cell in one call.
    const Reference<table::XCell>& Cell() {
        if (!FCell.is()) FCell = Sheet->getCellByPosition(Known->StartColumn, Known->StartRow);
        return FCell;
    }
    table::CellRangeAddress Address() {
        if (Known) return *Known;
        return FAddress.Get([&] { return AddressOf(Range()); });
    }
    // What a read run reads properties from: the sheet's probe standing on the range, else the range.
    Reference<uno::XInterface> Target() {
        if (ReadRun() && Known)
            if (auto probe = Doc->ProbeAt(Sheet, *Known); probe.is()) return probe;
        return Range();
    }
    // A single cell's input in a read run, as the sheet lists formulas: "" when empty, "=..." for a
    // formula, else its text or number. peek: only when the run has read it already.
    std::optional<OUString> Input(bool peek = false) {
        if (!ReadRun() || !SingleKnown()) return std::nullopt;
        if (auto whole = Doc->InputOf(Sheet, Known->StartColumn, Known->StartRow)) return whole;
        if (peek) return FInput.Find(0) ? std::optional(*FInput.Find(0)) : std::nullopt;
        return FInput.Get(0, [&] {
            const auto rows =
                Reference<sheet::XCellRangeFormula>(Target(), UNO_QUERY_THROW)->getFormulaArray();
            return rows.getLength() && rows[0].getLength() ? rows[0][0] : OUString();
        });
    }
    // A range-wide property; nullopt when its cells differ.
    std::optional<Any> Value(const OUString& name) {
        if (const TPropertyRead* r = Read(name)) return r->Common();
        return CommonValue(Range(), name);
    }
    // The property as the range gives it, mixed or not.
    Any Raw(const OUString& name) {
        if (const TPropertyRead* r = Read(name)) return r->Value;
        return Props(Range())->getPropertyValue(name);
    }
    // In a read run, the property as the batch brought it; null outside a run or for another name.
    // peek: only what the run has read already, asking the office nothing.
    const TPropertyRead* Read(const OUString& name, bool peek = false) {
        if (ReadRun() == 0) return nullptr;
        const auto& groups = CellPropertyGroups();
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (std::find(groups[g].begin(), groups[g].end(), name) == groups[g].end()) continue;
            if (peek) {
                const TPropertyReads* read = FProps.Find(g);
                auto it = read ? read->find(name) : TPropertyReads::const_iterator();
                return !read || it == read->end() || !it->second.Known ? nullptr : &it->second;
            }
            // A cell cannot be mixed: its values come without states, which cost the office most;
            // but the font's states tell which script set an Asian text answers from.
            const auto& read =
                FProps.Get(g, [&] { return ReadProperties(Target(), groups[g], g == 0 || !SingleKnown()); });
            auto it = read.find(name);
            return it == read.end() || !it->second.Known ? nullptr : &it->second;
        }
        return nullptr;
    }

    // The cells that per-cell reads visit: of a whole column or row (A:A, 3:3) only those in the used
    // area, the others being empty; outside tells that some were left out.
    struct TBound {
        table::CellRangeAddress Area;
        bool Empty = false;
        bool Outside = false;
    };
    TBound Bound() {
        TBound b{Address()};
        const auto& a = b.Area;
        if (!(a.StartRow == 0 && a.EndRow == kLastRow) && !(a.StartColumn == 0 && a.EndColumn == kLastColumn))
            return b;
        const auto u = Doc->UsedArea(Sheet);
        table::CellRangeAddress in = a;
        in.StartColumn = std::max(a.StartColumn, u.StartColumn),
        in.EndColumn = std::min(a.EndColumn, u.EndColumn);
        in.StartRow = std::max(a.StartRow, u.StartRow), in.EndRow = std::min(a.EndRow, u.EndRow);
        b.Empty = in.StartColumn > in.EndColumn || in.StartRow > in.EndRow;
        b.Outside = b.Empty || CellCount(in) < CellCount(a);
        b.Area = in;
        return b;
    }
    // Each cell that per-cell reads visit, with its address.
    template <class F>
    void ForEachCell(F&& f) {
        const auto a = Address();
        const TBound b = Bound();
        if (b.Empty) return;
        if (CellCount(b.Area) > kMaxCells) throw AutomationError("range too large");
        for (sal_Int32 row = b.Area.StartRow; row <= b.Area.EndRow; ++row)
            for (sal_Int32 col = b.Area.StartColumn; col <= b.Area.EndColumn; ++col) {
                // A single cell's range is the cell itself.
                const Reference<table::XCell> cell =
                    SingleKnown() ? Cell()
                                  : Range()->getCellByPosition(col - a.StartColumn, row - a.StartRow);
                if (!f(cell, table::CellAddress(a.Sheet, col, row))) return;
            }
    }
    bool SingleKnown() const {
        return Known && Known->StartColumn == Known->EndColumn && Known->StartRow == Known->EndRow;
    }
    // The states of a script-dependent property's Western and Asian names, in one request.
    std::pair<beans::PropertyState, beans::PropertyState> ScriptStates(const OUString& name) {
        return FScriptStates.Get(name, [&] {
            auto r = ReadProperties(Target(), {name, name + "Asian"});
            return std::pair(r[name].State, r[name + "Asian"].State);
        });
    }

  private:
    Reference<table::XCellRange> FRange;
    Reference<table::XCell> FCell;
    TRunCached<table::CellRangeAddress> FAddress;
    TRunMap<int, OUString> FInput;
    TRunMap<std::size_t, TPropertyReads> FProps;
    TRunMap<OUString, std::pair<beans::PropertyState, beans::PropertyState>> FScriptStates;
};
using Data = std::shared_ptr<TRangeData>;

// --- objects -------------------------------------------------------------------------------------

class TFont : public TUnoObject {
  public:
    explicit TFont(Data d) : FData(std::move(d)) {}

  protected:
    std::string TypeName() const override { return "Font"; }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FData.reset(); }

  private:
    Data FData;
};

class TBorder : public TUnoObject {
  public:
    // index 0: the whole collection
    TBorder(Data d, int index) : FData(std::move(d)), FIndex(index) {}

  protected:
    std::string TypeName() const override { return FIndex ? "Border" : "Borders"; }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FData.reset(); }

  private:
    std::optional<TLine> Edge(int index);
    Data FData;
    int FIndex;
};

class TInterior : public TUnoObject {
  public:
    explicit TInterior(Data d) : FData(std::move(d)) {}

  protected:
    std::string TypeName() const override { return "Interior"; }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FData.reset(); }

  private:
    Data FData;
};

// Which character sets of the font apply to a cell's text: Western (also for Complex text and for
// no text at all), Asian, or both.
std::pair<bool, bool> CellScripts(const OUString& s) {
    const TScripts k = ScriptsOf(s);
    return {k.Western || k.Complex || !k.Asian, k.Asian};
}

// The XLS import puts a file's one font into the Western set only; the Asian set then answers only
// where it was chosen for the cell itself.
bool AsianChosen(beans::PropertyState asian, beans::PropertyState western) {
    return asian == beans::PropertyState_DIRECT_VALUE || western != beans::PropertyState_DIRECT_VALUE;
}

// A script-dependent character property: Asian text answers from the Asian set, as the MS export
// writes it.
std::optional<Any> ScriptValue(TRangeData& d, const OUString& name) {
    // A single cell's input tells its scripts, unless it may be a formula; a number or no input has
    // none of Asian.
    if (const auto input = d.Input(); input && !input->startsWith("=")) {
        const TPropertyRead* west = d.Read(name);
        const TPropertyRead* asian = d.Read(name + "Asian");
        if (west && asian) {
            const auto [hasWest, hasAsian] = CellScripts(*input);
            if (!hasAsian) return west->Common();
            const auto [westState, asianState] =
                west->HasState ? std::pair(west->State, asian->State) : d.ScriptStates(name);
            const Any& a = AsianChosen(asianState, westState) ? asian->Value : west->Value;
            if (hasWest && west->Value != a) return std::nullopt;
            return a;
        }
    }
    const Reference<table::XCellRange>& r = d.Range();
    Reference<sheet::XCellRangesQuery> q(r, UNO_QUERY_THROW);
    auto texts = q->queryContentCells(sheet::CellFlags::STRING);
    bool anyAsian = false;
    auto e = texts->getCells()->createEnumeration();
    while (!anyAsian && e->hasMoreElements()) {
        Reference<text::XTextRange> t(e->nextElement(), UNO_QUERY);
        if (t.is() && ScriptsOf(t->getString()).Asian) anyAsian = true;
    }
    if (!anyAsian) return d.Value(name);
    std::optional<Any> common;
    bool mixed = false;
    d.ForEachCell([&](const Reference<table::XCell>& cell, const table::CellAddress&) {
        Reference<text::XTextRange> t(cell, UNO_QUERY_THROW);
        const auto [west, asian] = CellScripts(t->getString());
        auto p = Props(cell);
        Reference<beans::XPropertyState> st(cell, UNO_QUERY_THROW);
        const bool asianChosen =
            AsianChosen(st->getPropertyState(name + "Asian"), st->getPropertyState(name));
        for (int k = 0; k < 2; ++k) {
            if ((k == 0 && !west) || (k == 1 && !asian)) continue;
            Any v = p->getPropertyValue(k == 0 || !asianChosen ? name : name + "Asian");
            if (!common)
                common = v;
            else if (*common != v)
                mixed = true;
        }
        return !mixed;
    });
    if (mixed) return std::nullopt;
    return common;
}

Variant TFont::DoGet(const std::string& key, const Args&) {
    if (key == "name")
        return OrMixed(ScriptValue(*FData, "CharFontName"), [](const Any& a) { return Variant(AnyText(a)); });
    if (key == "size")
        return OrMixed(ScriptValue(*FData, "CharHeight"),
                       [](const Any& a) { return Variant(std::round(AnyReal(a) * 100) / 100); });
    if (key == "bold")
        return OrMixed(ScriptValue(*FData, "CharWeight"),
                       [](const Any& a) { return Variant(AnyReal(a) > 100); });
    if (key == "italic")
        return OrMixed(ScriptValue(*FData, "CharPosture"), [](const Any& a) {
            const auto s = AnyLong(a);
            return Variant(s == static_cast<int>(awt::FontSlant_ITALIC) ||
                           s == static_cast<int>(awt::FontSlant_OBLIQUE));
        });
    if (key == "color")
        return OrMixed(FData->Value("CharColor"), [](const Any& a) {
            const auto c = AnyLong(a);
            return Variant(c == -1 ? kBgrBlack : RgbToBgr(c));  // automatic shows as black
        });
    if (key == "shadow")
        return OrMixed(FData->Value("CharShadowed"), [](const Any& a) { return Variant(AnyBool(a)); });
    if (key == "underline")
        return OrMixed(FData->Value("CharUnderline"), [](const Any& a) {
            const auto u = AnyLong(a);
            if (u == awt::FontUnderline::NONE) return Variant(xlUnderlineStyleNone);
            if (u == awt::FontUnderline::DOUBLE || u == awt::FontUnderline::DOUBLEWAVE)
                return Variant(xlUnderlineStyleDouble);
            return Variant(xlUnderlineStyleSingle);
        });
    Unknown(key);
}

// The ranges that a read run's checks made, by place: a neighbour's borders come from what its own
// check read, if one did.
using TPlace = std::tuple<const void*, const void*, sal_Int32, sal_Int32, sal_Int32, sal_Int32>;
struct TPlaces {
    int Run = 0;
    std::map<TPlace, std::weak_ptr<TRangeData>> Ranges;
};
TPlaces& Places() {
    static TPlaces p;
    if (p.Run != ReadRun()) p.Ranges.clear(), p.Run = ReadRun();
    return p;
}
TPlace PlaceOf(const TRangeData& d, const table::CellRangeAddress& a) {
    return {d.Doc.get(), d.Sheet.get(), a.StartColumn, a.StartRow, a.EndColumn, a.EndRow};
}

std::optional<TLine> StripLine(TRangeData& d, sal_Int32 c1, sal_Int32 r1, sal_Int32 c2, sal_Int32 r2,
                               int which) {
    table::TableBorder2 tb;
    std::shared_ptr<TRangeData> known;
    if (ReadRun()) {
        auto it = Places().Ranges.find({d.Doc.get(), d.Sheet.get(), c1, r1, c2, r2});
        if (it != Places().Ranges.end()) known = it->second.lock();
    }
    if (known)
        known->Raw("TableBorder2") >>= tb;
    else
        tb = d.Doc->StripBorder(d.Sheet, c1, r1, c2, r2);
    switch (which) {
        case xlEdgeTop:
            return tb.IsTopLineValid ? std::optional(ToExcel(tb.TopLine)) : std::nullopt;
        case xlEdgeBottom:
            return tb.IsBottomLineValid ? std::optional(ToExcel(tb.BottomLine)) : std::nullopt;
        case xlEdgeLeft:
            return tb.IsLeftLineValid ? std::optional(ToExcel(tb.LeftLine)) : std::nullopt;
        case xlEdgeRight:
            return tb.IsRightLineValid ? std::optional(ToExcel(tb.RightLine)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<TLine> TBorder::Edge(int index) {
    const auto a = FData->Address();
    table::TableBorder2 tb;
    FData->Raw("TableBorder2") >>= tb;
    auto of = [](bool valid, const table::BorderLine2& b) {
        return valid ? std::optional(ToExcel(b)) : std::nullopt;
    };
    std::optional<TLine> line;
    switch (index) {
        case xlDiagonalDown:
        case xlDiagonalUp: {
            auto v = FData->Value(index == xlDiagonalDown ? "DiagonalTLBR2" : "DiagonalBLTR2");
            if (!v) return std::nullopt;
            table::BorderLine2 b;
            *v >>= b;
            return ToExcel(b);
        }
        case xlEdgeLeft:
            line = of(tb.IsLeftLineValid, tb.LeftLine);
            break;
        case xlEdgeTop:
            line = of(tb.IsTopLineValid, tb.TopLine);
            break;
        case xlEdgeBottom:
            line = of(tb.IsBottomLineValid, tb.BottomLine);
            break;
        case xlEdgeRight:
            line = of(tb.IsRightLineValid, tb.RightLine);
            break;
        case xlInsideVertical:
            if (a.EndColumn == a.StartColumn) return TLine{};
            return of(tb.IsVerticalLineValid, tb.VerticalLine);
        case xlInsideHorizontal:
            if (a.EndRow == a.StartRow) return TLine{};
            return of(tb.IsHorizontalLineValid, tb.HorizontalLine);
        default:
            throw AutomationError("Borders.Item: index out of range");
    }
    // Calc keeps both sides of a shared edge; Excel shows one edge, so an empty side takes the
    // neighbour's line.
    if (line && line->Style == xlNone) {
        std::optional<TLine> n;
        if (index == xlEdgeTop && a.StartRow > 0)
            n = StripLine(*FData, a.StartColumn, a.StartRow - 1, a.EndColumn, a.StartRow - 1, xlEdgeBottom);
        if (index == xlEdgeBottom && a.EndRow < 1048575)
            n = StripLine(*FData, a.StartColumn, a.EndRow + 1, a.EndColumn, a.EndRow + 1, xlEdgeTop);
        if (index == xlEdgeLeft && a.StartColumn > 0)
            n = StripLine(*FData, a.StartColumn - 1, a.StartRow, a.StartColumn - 1, a.EndRow, xlEdgeRight);
        if (index == xlEdgeRight && a.EndColumn < 16383)
            n = StripLine(*FData, a.EndColumn + 1, a.StartRow, a.EndColumn + 1, a.EndRow, xlEdgeLeft);
        if (n && n->Style != xlNone) line = n;
    }
    return line;
}

Variant TBorder::DoGet(const std::string& key, const Args& args) {
    if (FIndex == 0 && key == "item") {
        const auto i = ArgInt(args, 0, "Borders.Item");
        if (i < xlDiagonalDown || i > xlInsideHorizontal)
            throw AutomationError("Borders.Item: index out of range");
        return NewObject<TBorder>(FData, static_cast<int>(i));
    }
    if (FIndex == 0 && key == "count") return Variant(std::int64_t{6});
    std::vector<std::optional<TLine>> lines;
    if (FIndex) {
        lines.push_back(Edge(FIndex));
    } else {
        const auto a = FData->Address();
        std::vector<int> edges = {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight};
        if (a.EndColumn > a.StartColumn) edges.push_back(xlInsideVertical);
        if (a.EndRow > a.StartRow) edges.push_back(xlInsideHorizontal);
        for (int e : edges) lines.push_back(Edge(e));
    }
    // Each attribute on its own: the collection's value is the edges' common one, else Null.
    const auto common = [&](std::int64_t TLine::*field) {
        std::optional<std::int64_t> v;
        for (const auto& l : lines) {
            if (!l || (v && *v != (*l).*field)) return Variant::Null();
            v = (*l).*field;
        }
        return Variant(*v);
    };
    if (key == "linestyle") return common(&TLine::Style);
    if (key == "weight") return common(&TLine::Weight);
    if (key == "color") return common(&TLine::Color);
    Unknown(key);
}

Variant TInterior::DoGet(const std::string& key, const Args&) {
    auto color = FData->Value("CellBackColor");
    auto clear = FData->Value("IsCellBackgroundTransparent");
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

// A format code (in English keywords) in Excel's form: Calc writes date and time codes in upper
// case, a currency as [$symbol-locale], colours in capitals and other-script literals escaped one by
// one (\年); Excel writes y m d h s, "¥", [Red] and "年".
std::string ExcelFormatCode(const std::string& code) {
    std::string out;
    const auto utf8Length = [](unsigned char lead) {
        return lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : lead >= 0xC0 ? 2u : 1u;
    };
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == '"') {
            const auto close = code.find('"', i + 1);
            const auto end = close == std::string::npos ? code.size() : close + 1;
            out += code.substr(i, end - i);
            i = end;
        } else if (c == '\\' && i + 1 < code.size() && static_cast<unsigned char>(code[i + 1]) >= 0x80) {
            // A run of escaped characters of another script, quoted as one.
            std::string literal;
            while (i + 1 < code.size() && code[i] == '\\' &&
                   static_cast<unsigned char>(code[i + 1]) >= 0x80) {
                const std::size_t n = utf8Length(static_cast<unsigned char>(code[i + 1]));
                literal += code.substr(i + 1, n);
                i += 1 + n;
            }
            out += '"' + literal + '"';
        } else if (c == '\\' && i + 1 < code.size()) {
            out += code.substr(i, 2);
            i += 2;
        } else if (c == '[') {
            const auto close = code.find(']', i);
            const auto end = close == std::string::npos ? code.size() : close + 1;
            std::string inner =
                code.substr(i + 1, (close == std::string::npos ? code.size() : close) - i - 1);
            static const char* const colours[] = {"BLACK",   "BLUE", "CYAN",  "GREEN",
                                                  "MAGENTA", "RED",  "WHITE", "YELLOW"};
            bool colour = false;
            for (const char* name : colours) colour = colour || inner == name;
            if (colour) {
                for (std::size_t k = 1; k < inner.size(); ++k)
                    inner[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(inner[k])));
                out += "[" + inner + "]";
            } else if (inner.size() > 1 && inner[0] == '$' && inner[1] != '-') {
                out += '"' +
                       inner.substr(1, inner.find('-') == std::string::npos ? std::string::npos
                                                                            : inner.find('-') - 1) +
                       '"';
            } else {
                out += code.substr(i, end - i);
            }
            i = end;
        } else if (code.compare(i, 5, "AM/PM") == 0 || code.compare(i, 5, "am/pm") == 0) {
            out += code.substr(i, 5);
            i += 5;
        } else {
            out += (c == 'Y' || c == 'M' || c == 'D' || c == 'H' || c == 'S')
                       ? static_cast<char>(c - 'A' + 'a')
                       : c;
            ++i;
        }
    }
    return out;
}

class TRange : public TUnoObject {
  public:
    explicit TRange(Data d) : FData(std::move(d)) {}

  protected:
    std::string TypeName() const override { return "Range"; }
    Variant DoDefault() override { return DoGet("text", {}); }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FData.reset(); }

  private:
    // The cells' common value, else Null; outside: the value of the empty cells that a whole column
    // or row has beyond the used area.
    template <class F>
    Variant Common(F&& perCell, const Variant& outside) {
        std::optional<Variant> common;
        bool mixed = false;
        const auto add = [&](const Variant& v) {
            if (!common)
                common = v;
            else if (!(common->Raw() == v.Raw()))
                mixed = true;
            return !mixed;
        };
        FData->ForEachCell([&](const Reference<table::XCell>& cell, const table::CellAddress& pos) {
            return add(perCell(cell, pos));
        });
        if (!mixed && FData->Bound().Outside) add(outside);
        return mixed || !common ? Variant::Null() : *common;
    }
    std::string CellFormula(const Reference<table::XCell>& cell, const table::CellAddress& pos);
    Data FData;
};

std::string TRange::CellFormula(const Reference<table::XCell>& cell, const table::CellAddress& pos) {
    // A single cell in a read run is taken for a formula, which the check usually reads: its tokens
    // tell, and no tokens mean another content.
    const auto input = FData->Input(true);
    if (FData->SingleKnown() && ReadRun() && (!input || input->startsWith("="))) {
        const auto tokens = Reference<sheet::XFormulaTokens>(cell, UNO_QUERY_THROW)->getTokens();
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
    if (key == "text")
        return Common(
            [](const Reference<table::XCell>& c, const table::CellAddress&) {
                return Variant(ToUtf8(Reference<text::XTextRange>(c, UNO_QUERY_THROW)->getString()));
            },
            Variant(""));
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
            const auto a = FData->Address();
            const table::CellAddress pos(a.Sheet, a.StartColumn, a.StartRow);
            try {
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
        if (v.IsNull()) throw AutomationError("Range.Formula: the cells hold different formulas");
        return v;
    }
    if (key == "font") return NewObject<TFont>(FData);
    if (key == "interior") return NewObject<TInterior>(FData);
    if (key == "borders") return ItemOrSelf(std::make_shared<TBorder>(FData, 0), args);
    if (key == "numberformat")
        return OrMixed(FData->Value("NumberFormat"), [&](const Any& a) {
            return Variant(ExcelFormatCode(FData->Doc->FormatCode(static_cast<sal_Int32>(AnyLong(a)))));
        });
    if (key == "horizontalalignment") {
        auto j = FData->Value("HoriJustify");
        auto m = FData->Value("HoriJustifyMethod");
        if (!j || !m) return Variant::Null();
        switch (AnyLong(*j)) {
            case table::CellHoriJustify_LEFT:
                return Variant(xlLeft);
            case table::CellHoriJustify_CENTER:
                return Variant(xlCenter);
            case table::CellHoriJustify_RIGHT:
                return Variant(xlRight);
            case table::CellHoriJustify_BLOCK:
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
        if (AnyLong(*o) == table::CellOrientation_STACKED) return Variant(xlVertical);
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
    const bool width = key == "columnwidth" || key == "usestandardwidth";
    const bool height = key == "rowheight" || key == "usestandardheight";
    if (width || height) {
        // Of whole rows (columns) only the used columns (rows) are read; the others count at the
        // sheet's default size, which Calc keeps on the last column and row.
        const auto b = FData->Bound();
        const sal_Int32 first = width ? b.Area.StartColumn : b.Area.StartRow,
                        last = width ? b.Area.EndColumn : b.Area.EndRow;
        if (last >= first && static_cast<std::size_t>(last - first + 1) > kMaxCells)
            throw AutomationError("range too large");
        const std::int64_t stdSize = FData->Doc->LineSize(FData->Sheet, width, -1);
        std::vector<sal_Int32> lines;
        for (sal_Int32 i = first; i <= last && !b.Empty; ++i) lines.push_back(i);
        const auto whole = FData->Address();
        const bool outside =
            width ? (b.Empty || b.Area.StartColumn > whole.StartColumn || b.Area.EndColumn < whole.EndColumn)
                  : (b.Empty || b.Area.StartRow > whole.StartRow || b.Area.EndRow < whole.EndRow);
        if (outside) lines.push_back(-1);
        std::optional<Variant> common;
        for (const sal_Int32 i : lines) {
            const auto size = FData->Doc->LineSize(FData->Sheet, width, i);
            Variant v;
            if (key == "columnwidth")
                v = Variant(FData->Doc->ColumnChars(size));
            else if (key == "rowheight")
                v = Variant(HmmToTwipPoints(static_cast<double>(size)));
            else if (width)
                v = Variant(FData->Doc->ColumnChars(size) == FData->Doc->ColumnChars(stdSize));
            else
                v = Variant(HmmToTwipPoints(static_cast<double>(size)) ==
                            HmmToTwipPoints(static_cast<double>(stdSize)));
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
    d->Known = address;
    if (address && ReadRun()) Places().Ranges[PlaceOf(*d, *address)] = d;
    return std::make_shared<TRange>(std::move(d));
}

// --- what many ranges share ----------------------------------------------------------------------

std::string TDocContext::FormatCode(sal_Int32 key) {
    return FFormatCodes.Get(key, [&] {
        const auto& formats = FFormats.Get([&] {
            return Reference<util::XNumberFormatsSupplier>(Doc, UNO_QUERY_THROW)->getNumberFormats();
        });
        auto format = formats->getByKey(key);
        const Any code = format->getPropertyValue("FormatString");
        lang::Locale locale;
        format->getPropertyValue("Locale") >>= locale;
        // Keywords follow the format's locale ("常规", "JJJJ"); Excel names them in English.
        if (locale.Language != "en" || locale.Country != "US") {
            try {
                OUString text;
                code >>= text;
                const sal_Int32 english =
                    formats->addNewConverted(text, locale, lang::Locale("en", "US", ""));
                return AnyText(formats->getByKey(english)->getPropertyValue("FormatString"));
            } catch (const uno::Exception&) {
                // a code the office cannot convert is given as it stands
            }
        }
        return AnyText(code);
    });
}

table::TableBorder2 TDocContext::StripBorder(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 c1,
                                             sal_Int32 r1, sal_Int32 c2, sal_Int32 r2) {
    return FStrips.Get({sheet.get(), c1, r1, c2, r2}, [&] {
        table::TableBorder2 tb;
        table::CellRangeAddress strip(0, c1, r1, c2, r2);
        if (auto probe = ProbeAt(sheet, strip); probe.is())
            ReadProperties(probe, {"TableBorder2"}, false)["TableBorder2"].Value >>= tb;
        else
            Props(sheet->getCellRangeByPosition(c1, r1, c2, r2))->getPropertyValue("TableBorder2") >>= tb;
        return tb;
    });
}

std::shared_ptr<TDocContext::TProbe> TDocContext::Probe(const Reference<sheet::XSpreadsheet>& sheet) {
    auto p = FProbes.Get(sheet.get(), [] { return std::make_shared<TProbe>(); });
    if (!p->Cursor.is()) {
        // The new cursor stands on the whole sheet.
        Reference<sheet::XSheetCellCursor> cursor = sheet->createCursor();
        p->At = SheetArea(sheet);
        p->LastColumn = p->At.EndColumn, p->LastRow = p->At.EndRow;
        p->Mover.set(cursor, UNO_QUERY_THROW);
        p->Cursor = cursor;
    }
    return p;
}

const TDocContext::TInputs& TDocContext::Inputs(const Reference<sheet::XSpreadsheet>& sheet) {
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

std::optional<OUString> TDocContext::TextOf(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 column,
                                            sal_Int32 row) {
    const auto input = InputOf(sheet, column, row);
    if (!input || input->isEmpty() || input->startsWith("=")) return std::nullopt;
    const TInputs& in = Inputs(sheet);
    const sal_Int32 r = row - in.Area.StartRow, c = column - in.Area.StartColumn;
    if (c >= in.Values[r].getLength()) return std::nullopt;
    OUString text;
    if (!(in.Values[r][c] >>= text)) return std::nullopt;
    return text;
}

std::optional<OUString> TDocContext::InputOf(const Reference<sheet::XSpreadsheet>& sheet, sal_Int32 column,
                                             sal_Int32 row) {
    if (!ReadRun()) return std::nullopt;
    // A run that asks for a few cells reads them one by one; from the third on, the area whole.
    const auto& asks = FInputAsks.Get(sheet.get(), [] { return std::make_shared<int>(0); });
    if (!FInputs.Find(sheet.get()) && ++*asks < 3) return std::nullopt;
    const TInputs& in = Inputs(sheet);
    if (!in.Whole) return std::nullopt;
    const auto& a = in.Area;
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

bool TDocContext::Fits(const Reference<sheet::XSpreadsheet>& sheet, const table::CellRangeAddress& a) {
    if (!ReadRun()) return true;
    const auto p = Probe(sheet);
    return a.EndColumn <= p->LastColumn && a.EndRow <= p->LastRow;
}

Reference<uno::XInterface> TDocContext::ProbeAt(const Reference<sheet::XSpreadsheet>& sheet,
                                                const table::CellRangeAddress& a) {
    if (!ReadRun()) return {};
    const auto p = Probe(sheet);
    if (a.EndColumn > p->LastColumn || a.EndRow > p->LastRow) return {};
    auto& at = p->At;
    const sal_Int32 w0 = at.EndColumn - at.StartColumn + 1, h0 = at.EndRow - at.StartRow + 1;
    const sal_Int32 w1 = a.EndColumn - a.StartColumn + 1, h1 = a.EndRow - a.StartRow + 1;
    // The cursor ignores a move that would leave the sheet and clips a size: each step stays inside.
    try {
        const auto move = [&] {
            if (at.StartColumn != a.StartColumn || at.StartRow != a.StartRow)
                p->Mover->gotoOffset(a.StartColumn - at.StartColumn, a.StartRow - at.StartRow);
        };
        if (w0 == w1 && h0 == h1) {
            move();
        } else if (at.StartColumn + w1 - 1 <= p->LastColumn && at.StartRow + h1 - 1 <= p->LastRow) {
            p->Cursor->collapseToSize(w1, h1);
            move();
        } else if (a.StartColumn + w0 - 1 <= p->LastColumn && a.StartRow + h0 - 1 <= p->LastRow) {
            move();
            p->Cursor->collapseToSize(w1, h1);
        } else {
            p->Cursor->collapseToSize(1, 1);
            move();
            p->Cursor->collapseToSize(w1, h1);
        }
    } catch (...) {
        p->Cursor.clear();  // where it stands is unknown: the next use makes another
        throw;
    }
    at.StartColumn = a.StartColumn, at.StartRow = a.StartRow, at.EndColumn = a.EndColumn,
    at.EndRow = a.EndRow;
    return p->Cursor;
}

table::CellRangeAddress TDocContext::UsedArea(const Reference<sheet::XSpreadsheet>& sheet) {
    return FUsedAreas.Get(sheet.get(), [&] {
        Reference<sheet::XUsedAreaCursor> cur(sheet->createCursor(), UNO_QUERY_THROW);
        cur->gotoStartOfUsedArea(false);
        cur->gotoEndOfUsedArea(true);
        return AddressOf(Reference<table::XCellRange>(cur, UNO_QUERY_THROW));
    });
}

std::int64_t TDocContext::LineSize(const Reference<sheet::XSpreadsheet>& sheet, bool column,
                                   sal_Int32 index) {
    return FLineSizes.Get({sheet.get(), column, index}, [&] {
        const auto& lines = FLines.Get({sheet.get(), column}, [&] {
            Reference<table::XColumnRowRange> cr(sheet, UNO_QUERY_THROW);
            return Reference<container::XIndexAccess>(column ? Reference<uno::XInterface>(cr->getColumns())
                                                             : Reference<uno::XInterface>(cr->getRows()),
                                                      UNO_QUERY_THROW);
        });
        const sal_Int32 i = index < 0 ? lines->getCount() - 1 : index;
        Reference<uno::XInterface> item(lines->getByIndex(i), UNO_QUERY_THROW);
        return AnyLong(Props(item)->getPropertyValue(column ? OUString("Width") : OUString("Height")));
    });
}

}  // namespace quarnel::office::lo
