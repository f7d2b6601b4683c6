// Excel's Borders of a range and each Border over Calc's table borders, in Excel's line styles and
// weights; an edge that Calc keeps on the neighbouring cells reads as the range's own.
#include "platform/office/OfficeConstants.h"
#include "platform/office/calc/CalcRangeData.h"

#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/TableBorder2.hpp>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace quarnel::office::lo {

namespace {

// One border line in Excel's terms. The defaults describe a missing line, so TLine{} means there
// is definitely none. Edges travel as optional<TLine>: an empty optional says the cells do not
// agree on one line, and DoGet turns that into Null. Mixing up the two would make a plain range
// read as a mixed one.
struct TLine {
    std::int64_t Style = xlNone;
    std::int64_t Weight = xlThin;
    std::int64_t Color = 0;
    bool operator==(const TLine&) const = default;
};

// The widths count as well as the style, because a default BorderLine2 has the style SOLID with
// zero widths and would otherwise read as a continuous line.
bool IsNoLine(const table::BorderLine2& b) {
    return b.LineStyle == table::BorderLineStyle::NONE || (b.LineWidth == 0 && b.OuterLineWidth == 0);
}

TLine ToExcel(const table::BorderLine2& b) {
    TLine l;
    if (IsNoLine(b)) return l;
    // Widths are in 1/100 mm. Without a LineWidth the total is built from the parts, so outer 2,
    // inner 2 and distance 3 give 7.
    const int w = b.LineWidth ? b.LineWidth : b.OuterLineWidth + b.InnerLineWidth + b.LineDistance;
    // Excel keeps red in the low byte, Calc in the high one of three, so pure red 0xFF0000 has to
    // read as 255.
    l.Color = RgbToBgr(b.Color);
    // The bands are half open: 25 is a hairline, 26 to 61 thin, 62 to 87 medium and 88 or more
    // thick. Only the default case uses it; the patterned styles below choose their own weight.
    const auto weightOf = [&](int wv) -> std::int64_t {
        return wv < 26 ? xlHairline : wv < 62 ? xlThin : wv < 88 ? xlMedium : xlThick;
    };
    switch (b.LineStyle) {
        case table::BorderLineStyle::DOTTED:
            // The width picks the style too: a dotted line of 61 is xlDot and thin, one of 62 is
            // xlSlantDashDot and medium.
            if (w < 62)
                l.Style = xlDot, l.Weight = xlThin;
            else
                l.Style = xlSlantDashDot, l.Weight = xlMedium;
            break;
        case table::BorderLineStyle::DASHED:
            // Three bands here: a dashed line of 20 reads as xlDot, one of 40 as a thin xlDash and
            // one of 70 as a medium xlDash.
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
            // A double line is thick at any width; w plays no part.
            l.Style = xlDouble, l.Weight = xlThick;
            break;
        default:
            l.Style = xlContinuous, l.Weight = weightOf(w);
            break;
    }
    return l;
}

// Serves both as the collection and as a single edge: FIndex 0 is the collection, any other value
// is Excel's number for the edge. Lines are not stored here; each read goes through Edge to the
// shared FData.
class TBorder : public TRangePart {
  public:
    // index 0: the whole collection
    TBorder(Data d, int index) : TRangePart(std::move(d)), FIndex(index) {}

  protected:
    std::string TypeName() const override { return FIndex ? "Border" : "Borders"; }
    Variant DoGet(const std::string& key, const Args& args) override;

  private:
    std::optional<TLine> Edge(int index);
    int FIndex;
};

// The ranges that a read run's checks made, by place: a neighbour's borders come from what its own
// check read, if one did.
using TPlace = std::tuple<const void*, const void*, sal_Int32, sal_Int32, sal_Int32, sal_Int32>;
// Valid for one read run only. The pointers are weak, so the map does not keep a range alive, and
// an expired entry just means reading the document again.
struct TPlaces {
    int Run = 0;
    std::map<TPlace, std::weak_ptr<TRangeData>> Ranges;
};
TPlaces& Places() {
    static TPlaces p;
    // The map is emptied on the first access after the run number changes, so it must be reached
    // through Places(); otherwise borders from an earlier run could be returned.
    if (p.Run != ReadRun()) p.Ranges.clear(), p.Run = ReadRun();
    return p;
}
TPlace PlaceOf(const TRangeData& d, const table::CellRangeAddress& a) {
    return {d.Doc.get(), d.Sheet.get(), a.StartColumn, a.StartRow, a.EndColumn, a.EndRow};
}

// Reads one outer side of a strip next to the range. The side is the strip's own, so callers pass
// the opposite of the edge they are filling. A line not marked valid, or a side other than the
// four outer ones, gives an empty optional.
std::optional<TLine> StripLine(TRangeData& d, sal_Int32 c1, sal_Int32 r1, sal_Int32 c2, sal_Int32 r2,
                               int which) {
    table::TableBorder2 tb;
    std::shared_ptr<TRangeData> known;
    // Run number 0 means no run is active, so the kept ranges are not consulted. The lookup needs
    // exactly the strip's corners; a larger kept range that contains the strip does not match.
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
            // Diagonals belong to the cells themselves, so they return here and skip the neighbour
            // lookup at the end.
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
            // A single column has no inner vertical line. That is a definite none, not a mixed
            // value, so LineStyle gives xlNone instead of Null.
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
        // For B2:C3 the first row is 1 counted from zero, so the top edge asks for the bottom line
        // of B1:C1. A range in row 0 has nothing above it.
        if (index == xlEdgeTop && a.StartRow > 0)
            n = StripLine(*FData, a.StartColumn, a.StartRow - 1, a.EndColumn, a.StartRow - 1, xlEdgeBottom);
        // 1048575 here and 16383 below are the last row and column counted from zero; past them
        // there is no strip to read.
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
        // The edge shares the collection's FData, so both read the same range.
        return NewObject<TBorder>(FData, static_cast<int>(i));
    }
    if (FIndex == 0 && key == "count") return Variant(std::int64_t{6});
    std::vector<std::optional<TLine>> lines;
    if (FIndex) {
        lines.push_back(Edge(FIndex));
    } else {
        const auto a = FData->Address();
        std::vector<int> edges = {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight};
        // Inside lines join only where the range has them. For a single boxed cell their xlNone
        // would differ from the four outer edges and turn the common style into Null.
        if (a.EndColumn > a.StartColumn) edges.push_back(xlInsideVertical);
        if (a.EndRow > a.StartRow) edges.push_back(xlInsideHorizontal);
        for (int e : edges) lines.push_back(Edge(e));
    }
    // Each attribute on its own: the collection's value is the edges' common one, else Null.
    const auto common = [&](std::int64_t TLine::*field) {
        std::optional<std::int64_t> v;
        for (const auto& l : lines) {
            // With black and red edges that are all continuous, LineStyle gives xlContinuous while
            // Color gives Null. There is at least one entry in lines, so v is set once the loop
            // ends.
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

}  // namespace

ObjectRef MakeBorders(Data d) { return std::make_shared<TBorder>(std::move(d), 0); }

// Lets StripLine find this range later in the same run. The address must be the range's own, since
// its TableBorder2 is taken as the border of exactly that place. A later range at the same place
// replaces the earlier one.
void KeepPlace(const Data& d, const table::CellRangeAddress& a) { Places().Ranges[PlaceOf(*d, a)] = d; }

}  // namespace quarnel::office::lo
