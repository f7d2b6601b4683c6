// What the page, table, section and shape objects of Word over Writer share: the body's parts in
// Word's order, page styles, and Word's border and colour constants.
#pragma once

#include "platform/office/uno/UnoObject.h"
#include "platform/office/uno/UnoValues.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel::office::lo {

// Word's Document.Tables: the tables of the main text, not nested ones, nor those of headers,
// footers and frames, in the order of the text.
std::vector<Reference<css::text::XTextTable>> BodyTables(const Reference<css::text::XTextDocument>& doc);

// The page style in force at a range (a paragraph's PageStyleName); the first body paragraph's when
// the range is null or has none.
Reference<css::beans::XPropertySet> PageStyleAt(const Reference<css::text::XTextDocument>& doc,
                                                const Reference<css::uno::XInterface>& at);
Reference<css::beans::XPropertySet> PageStyleNamed(const Reference<css::text::XTextDocument>& doc,
                                                   const OUString& name);

// Word's PageSetup over a page style.
ObjectRef MakePageSetupOfStyle(const Reference<css::beans::XPropertySet>& pageStyle);

// Whether two references are the same office object.
bool SameObject(const Reference<css::uno::XInterface>& a, const Reference<css::uno::XInterface>& b);

// A Writer border line in Word's terms (WriterValues.h): WdLineStyle, WdLineWidth (eighths of a
// point) and WdColorIndex. A missing line is wdLineStyleNone, width 0, wdAuto.
struct TWordLine {
    std::int64_t Style = 0;
    std::int64_t Width = 0;
    std::int64_t ColorIndex = 0;
    std::int64_t Rgb = -1;  // the line's colour as Writer keeps it
    bool operator==(const TWordLine&) const = default;
};
TWordLine ToWordLine(const css::table::BorderLine2& line);

// The value of a Word member that one attribute of several lines answers: their common value, or
// wdUndefined when they differ or one is unknown.
std::int64_t CommonLineValue(const std::vector<std::optional<TWordLine>>& lines,
                             std::int64_t TWordLine::*field);

// Word's True and False as Word's integer flags give them.
inline std::int64_t WordBool(bool b) { return b ? -1 : 0; }

// A length in 1/100 mm as Word shows it in points.
inline Variant WordPoints(double hmm) { return Variant(HmmToTwipPoints(hmm)); }

}  // namespace quarnel::office::lo
