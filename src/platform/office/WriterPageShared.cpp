// The body's parts in Word's order, page styles, and Word's border and colour constants.
#include "platform/office/WriterPageShared.h"

#include "platform/office/OfficeConstants.h"

#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// The document's tables are few beside its paragraphs: each one's anchor tells where it stands. An
// anchor outside the main text cannot be compared with it; a nested table's anchor lies in a cell.
std::vector<Reference<text::XTextTable>> BodyTables(const Reference<text::XTextDocument>& doc) {
    Reference<text::XTextTablesSupplier> supplier(doc, UNO_QUERY_THROW);
    Reference<container::XIndexAccess> all(supplier->getTextTables(), UNO_QUERY_THROW);
    Reference<text::XTextRangeCompare> body(doc->getText(), UNO_QUERY_THROW);
    // Any position in the main text would do here: the comparison below only tests whether an
    // anchor belongs to that text.
    const auto start = doc->getText()->getStart();
    struct TAt {
        Reference<text::XTextTable> Table;
        Reference<text::XTextRange> Anchor;
    };
    std::vector<TAt> found;
    const sal_Int32 n = all->getCount();
    for (sal_Int32 i = 0; i < n; ++i) {
        Reference<text::XTextTable> table(all->getByIndex(i), UNO_QUERY_THROW);
        auto anchor = table->getAnchor();
        if (!anchor.is()) continue;
        // The result is dropped on purpose; what counts is whether the call throws.
        try {
            body->compareRegionStarts(anchor, start);
        } catch (const lang::IllegalArgumentException&) {
            continue;  // a header's, footer's or frame's table
        }
        Reference<beans::XPropertySet> at(anchor, UNO_QUERY);
        // An anchor that has a TextTable value lies inside another table's cell, so only top-level
        // tables are kept.
        if (at.is() && at->getPropertyValue("TextTable").hasValue()) continue;
        found.push_back({table, anchor});
    }
    // compareRegionStarts gives 1 when its first range starts before the second, so "> 0" sorts
    // into document order. The order of the collection itself need not follow the text.
    std::stable_sort(found.begin(), found.end(), [&](const TAt& a, const TAt& b) {
        return body->compareRegionStarts(a.Anchor, b.Anchor) > 0;
    });
    std::vector<Reference<text::XTextTable>> out;
    for (auto& f : found) out.push_back(f.Table);
    return out;
}

// Only an unknown name becomes an AutomationError here; other UNO exceptions pass through to the
// caller.
Reference<beans::XPropertySet> PageStyleNamed(const Reference<text::XTextDocument>& doc, const OUString& name) {
    Reference<style::XStyleFamiliesSupplier> sf(doc, UNO_QUERY_THROW);
    Reference<container::XNameAccess> styles(sf->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
    try {
        return Reference<beans::XPropertySet>(styles->getByName(name), UNO_QUERY_THROW);
    } catch (const container::NoSuchElementException&) {
        throw AutomationError("PageSetup: no page style " + ToUtf8(name));
    }
}

// Looks for the style name in three steps: the object's own PageStyleName, that of the first
// element of the body, then "Standard". An empty name moves on to the next step, so a null object
// is allowed and gives the page style of the document's start.
Reference<beans::XPropertySet> PageStyleAt(const Reference<text::XTextDocument>& doc,
                                           const Reference<uno::XInterface>& at) {
    OUString name;
    Reference<beans::XPropertySet> p(at, UNO_QUERY);
    // Asked first because getPropertyValue throws for a property that the object does not have.
    if (p.is() && p->getPropertySetInfo()->hasPropertyByName("PageStyleName"))
        p->getPropertyValue("PageStyleName") >>= name;
    if (name.isEmpty()) {
        Reference<container::XEnumerationAccess> body(doc->getText(), UNO_QUERY_THROW);
        auto e = body->createEnumeration();
        if (e->hasMoreElements()) {
            Reference<beans::XPropertySet> first(e->nextElement(), UNO_QUERY);
            if (first.is()) first->getPropertyValue("PageStyleName") >>= name;
        }
    }
    // "Standard" is the programmatic name of Writer's default page style, the same in every
    // interface language.
    if (name.isEmpty()) name = "Standard";
    return PageStyleNamed(doc, name);
}

// UNO defines identity on XInterface, so both sides are queried for it before the pointers are
// compared. Two null references do not count as the same object.
bool SameObject(const Reference<uno::XInterface>& a, const Reference<uno::XInterface>& b) {
    const Reference<uno::XInterface> x(a, UNO_QUERY), y(b, UNO_QUERY);
    return x.is() && x == y;
}

// Gives 0 for the automatic colour (-1), else the place, counted from 1, of the table colour
// nearest by squared RGB distance. 0xFE0000 is at distance 1 from 0xFF0000, the sixth entry, and
// so gives 6. The order of the table is therefore part of the result.
std::int64_t WordColorIndex(std::int64_t rgb) {
    if (rgb == -1) return 0;
    static constexpr std::array<std::uint32_t, 16> table = {
        0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
        0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0};
    // Drops the top byte, so that only red, green and blue enter the distance.
    const auto c = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    std::int64_t best = 1;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const long dr = long(c >> 16) - long(table[i] >> 16);
        const long dg = long((c >> 8) & 0xFF) - long((table[i] >> 8) & 0xFF);
        const long db = long(c & 0xFF) - long(table[i] & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier entry when two are equally near.
        if (d < bestDistance) bestDistance = d, best = static_cast<std::int64_t>(i) + 1;
    }
    return best;
}

// A border counts as absent by its style or by its widths; a style other than NONE with both
// widths 0 draws nothing either.
bool IsNoLine(const table::BorderLine2& b) {
    return b.LineStyle == table::BorderLineStyle::NONE || (b.LineWidth == 0 && b.OuterLineWidth == 0);
}

namespace {

// Styles without a case of their own come back as 1, the same as a solid line, so a visible border
// is never reported as having no style.
std::int64_t WordLineStyle(sal_Int16 style) {
    namespace S = table::BorderLineStyle;
    switch (style) {
        case S::SOLID: return 1;
        case S::DOTTED: return 2;
        case S::FINE_DASHED: return 3;
        case S::DASHED: return 4;
        case S::DASH_DOT: return 5;
        case S::DASH_DOT_DOT: return 6;
        case S::DOUBLE:
        case S::DOUBLE_THIN: return 7;
        case S::THINTHICK_SMALLGAP: return 9;
        case S::THICKTHIN_SMALLGAP: return 10;
        case S::THINTHICK_MEDIUMGAP: return 12;
        case S::THICKTHIN_MEDIUMGAP: return 13;
        case S::THINTHICK_LARGEGAP: return 15;
        case S::THICKTHIN_LARGEGAP: return 16;
        case S::EMBOSSED: return 21;
        case S::ENGRAVED: return 22;
        case S::OUTSET: return 23;
        case S::INSET: return 24;
        default: return 1;
    }
}

// Word's widths in eighths of a point; a width between two takes the nearer.
std::int64_t WordLineWidth(double hmm) {
    static constexpr std::array<std::int64_t, 9> widths = {2, 4, 6, 8, 12, 18, 24, 36, 48};
    // From 1/100 mm: 2540 to the inch, 72 points to the inch, 8 eighths to the point. A width of
    // 35 gives 7.94 and so takes 8, one point.
    const double eighths = hmm * 72.0 * 8.0 / 2540.0;
    std::int64_t best = widths[0];
    // The widths ascend and the comparison is strict, so a tie keeps the narrower: 5 would give 4.
    // Anything below the list takes 2, anything above it 48.
    for (auto w : widths)
        if (std::abs(eighths - double(w)) < std::abs(eighths - double(best))) best = w;
    return best;
}

}  // namespace

// A border without a line returns the untouched TWordLine, so its colour and width are not read.
TWordLine ToWordLine(const table::BorderLine2& b) {
    TWordLine l;
    if (IsNoLine(b)) return l;
    l.Style = WordLineStyle(b.LineStyle);
    // Word gives a double line the width of one of its lines.
    const bool twoLines = b.InnerLineWidth > 0 && b.OuterLineWidth > 0;
    // With two lines of 35 and a LineWidth of 105, the outer 35 gives 8, where the whole 105 would
    // give 24. A single line uses LineWidth and falls back to OuterLineWidth when that is 0.
    l.Width = WordLineWidth(twoLines ? b.OuterLineWidth : (b.LineWidth ? b.LineWidth : b.OuterLineWidth));
    l.Rgb = b.Color;
    l.ColorIndex = WordColorIndex(b.Color);
    return l;
}

// Gives the field's value only when every line is present and all agree: widths 4, 4, 4 give 4,
// while 4, 4, 8 give wdUndefined. One missing line or an empty list gives wdUndefined as well. The
// member pointer lets one loop serve each integer field of TWordLine.
std::int64_t CommonLineValue(const std::vector<std::optional<TWordLine>>& lines, std::int64_t TWordLine::*field) {
    std::optional<std::int64_t> v;
    for (const auto& l : lines) {
        if (!l || (v && *v != (*l).*field)) return wdUndefined;
        v = (*l).*field;
    }
    return v.value_or(wdUndefined);
}

}  // namespace quarnel::office::lo
