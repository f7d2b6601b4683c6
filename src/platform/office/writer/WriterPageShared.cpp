// The body's parts in Word's order, page styles, and Word's border and colour constants.
#include "platform/office/writer/WriterPageShared.h"

#include "platform/office/OfficeConstants.h"
#include "platform/office/writer/WriterNames.h"
#include "platform/office/writer/WriterValues.h"

#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>

#include <algorithm>

namespace quarnel::office::lo {

// The document's tables are few beside its paragraphs: each one's anchor tells where it stands. An
// anchor outside the main text cannot be compared with it; a nested table's anchor lies in a cell.
std::vector<Reference<text::XTextTable>> BodyTables(const Reference<text::XTextDocument>& doc) {
    Reference<text::XTextTablesSupplier> supplier(doc, UNO_QUERY_THROW);
    Reference<container::XIndexAccess> all(supplier->getTextTables(), UNO_QUERY_THROW);
    Reference<text::XTextRangeCompare> body(doc->getText(), UNO_QUERY_THROW);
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
        // The result of this comparison is dropped. The call only tests whether the anchor belongs
        // to the body text, and it must come before the sort, whose comparator has no handler for
        // the exception.
        try {
            body->compareRegionStarts(anchor, start);
        } catch (const lang::IllegalArgumentException&) {
            continue;  // a header's, footer's or frame's table
        }
        // TextTable holds the table around the anchor and is void outside any table, so a value
        // here means a nested table.
        Reference<beans::XPropertySet> at(anchor, UNO_QUERY);
        if (at.is() && at->getPropertyValue("TextTable").hasValue()) continue;
        found.push_back({table, anchor});
    }
    // compareRegionStarts gives 1 when its first argument starts earlier, 0 for equal starts and
    // -1 when it starts later. Testing for > 0 therefore puts the earlier table first; equal
    // starts answer false both ways and keep their index order.
    std::stable_sort(found.begin(), found.end(), [&](const TAt& a, const TAt& b) {
        return body->compareRegionStarts(a.Anchor, b.Anchor) > 0;
    });
    std::vector<Reference<text::XTextTable>> out;
    for (auto& f : found) out.push_back(f.Table);
    return out;
}

Reference<beans::XPropertySet> PageStyleNamed(const Reference<text::XTextDocument>& doc,
                                              const OUString& name) {
    Reference<style::XStyleFamiliesSupplier> sf(doc, UNO_QUERY_THROW);
    Reference<container::XNameAccess> styles(sf->getStyleFamilies()->getByName("PageStyles"),
                                             UNO_QUERY_THROW);
    // Only an unknown name becomes an AutomationError; other UNO exceptions pass through to the
    // caller.
    try {
        return Reference<beans::XPropertySet>(styles->getByName(name), UNO_QUERY_THROW);
    } catch (const container::NoSuchElementException&) {
        throw AutomationError("PageSetup: no page style " + ToUtf8(name));
    }
}

// Tries the range, then the first element of the body, then a fixed name; each step runs only
// while the name is still empty.
Reference<beans::XPropertySet> PageStyleAt(const Reference<text::XTextDocument>& doc,
                                           const Reference<uno::XInterface>& at) {
    OUString name;
    Reference<beans::XPropertySet> p(at, UNO_QUERY);
    // getPropertyValue throws for a property the object lacks, hence the question first. A void
    // value leaves the name empty, which leads on to the fallback.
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
    // Writer's programmatic name for its default page style, the same in every interface language.
    if (name.isEmpty()) name = "Standard";
    return PageStyleNamed(doc, name);
}

bool SameObject(const Reference<uno::XInterface>& a, const Reference<uno::XInterface>& b) {
    // UNO defines identity by the XInterface pointer: one object may show different pointers for
    // its other interfaces, so both sides are queried for it before comparing. Two null references
    // do not count as the same object.
    const Reference<uno::XInterface> x(a, UNO_QUERY), y(b, UNO_QUERY);
    return x.is() && x == y;
}

TWordLine ToWordLine(const table::BorderLine2& b) {
    TWordLine l;
    l.Style = WdLineStyle(b);
    l.Width = WdLineWidth(b);
    l.ColorIndex = WdLineColorIndex(b);
    // A missing line keeps Rgb at -1, which tells it apart from a black line, whose colour is 0.
    if (!IsNoBorder(b)) l.Rgb = b.Color;
    return l;
}

// The field pointer picks the attribute to compare. Widths 4 and 4 give 4, while 4 and 8 give
// wdUndefined.
std::int64_t CommonLineValue(const std::vector<std::optional<TWordLine>>& lines,
                             std::int64_t TWordLine::*field) {
    std::optional<std::int64_t> v;
    for (const auto& l : lines) {
        // The first line has nothing to be compared with and only sets the value; an unknown line
        // ends the search wherever it stands.
        if (!l || (v && *v != (*l).*field)) return wdUndefined;
        v = (*l).*field;
    }
    // Still empty only when there were no lines at all, which also answers wdUndefined.
    return v.value_or(wdUndefined);
}

}  // namespace quarnel::office::lo
