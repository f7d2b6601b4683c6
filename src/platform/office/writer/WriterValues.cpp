/*
 * Turns the numbers that Writer keeps for colours, alignment, underlines and border lines into
 * Word's constants. The functions keep no state and take plain values, so they can be called in
 * any order. Values without a counterpart fall to a default, and colours and line widths go to the
 * nearest one that Word offers. The three functions for border lines first ask IsNoBorder, so
 * style, width and colour agree on when a line is absent.
 */
#include "platform/office/writer/WriterValues.h"

#include "platform/office/OfficeConstants.h"
#include "platform/office/uno/UnoValues.h"
#include "platform/office/writer/WriterNames.h"

#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quarnel::office::lo {

namespace {

// Word's 16 colours, index 1 to 16.
constexpr std::array<std::int64_t, 16> kWordColours = {
    0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
    0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0,
};

}  // namespace

// Finds the nearest of the 16 colours by the squared distance of red, green and blue. 0x0000F0 is
// 15 away from 0x0000FF in blue alone, a distance of 225, and gives index 2.
std::int64_t WdColorIndex(std::int64_t rgb) {
    // A negative value means automatic and must be caught before the mask, which would turn -1
    // into 0xFFFFFF, white.
    if (rgb < 0) return wdAuto;
    // Only the lowest 24 bits are colour; anything above them is dropped.
    const auto c = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    std::int64_t best = wdBlack;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < kWordColours.size(); ++i) {
        const auto w = static_cast<std::uint32_t>(kWordColours[i]);
        const long dr = long((c >> 16) & 0xFF) - long((w >> 16) & 0xFF);
        const long dg = long((c >> 8) & 0xFF) - long((w >> 8) & 0xFF);
        const long db = long(c & 0xFF) - long(w & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie: 0x404040 is equally far from
        // 0x000000, 0x000080 and 0x808080 and stays at index 1. The array counts from 0 and Word
        // from 1.
        if (d < bestDistance) bestDistance = d, best = static_cast<std::int64_t>(i) + 1;
    }
    return best;
}

// The way back from an index to 0xRRGGBB, not Word's reversed byte order: 6 gives 0xFF0000. Any
// index outside 1 to 16 gives -1, which WdColorIndex reads as automatic.
std::int64_t WdColorRgb(std::int64_t index) {
    if (index < 1 || index > 16) return -1;
    return kWordColours[static_cast<std::size_t>(index - 1)];
}

std::int64_t WdAlignment(std::int64_t paraAdjust, std::int64_t lastLineAdjust) {
    switch (static_cast<style::ParagraphAdjust>(paraAdjust)) {
        case style::ParagraphAdjust_CENTER:
            return wdAlignParagraphCenter;
        case style::ParagraphAdjust_RIGHT:
            return wdAlignParagraphRight;
        case style::ParagraphAdjust_BLOCK:
            // The last line matters only for justified text: when it is stretched as well, Word
            // calls the paragraph distributed.
            return lastLineAdjust == style::ParagraphAdjust_BLOCK ? wdAlignParagraphDistribute
                                                                  : wdAlignParagraphJustify;
        case style::ParagraphAdjust_STRETCH:
            return wdAlignParagraphJustify;
        // Left and any value not listed above read as left.
        default:
            return wdAlignParagraphLeft;
    }
}

std::int64_t WdUnderline(std::int64_t u, bool wordMode) {
    switch (u) {
        case awt::FontUnderline::NONE:
            return wdUnderlineNone;
        case awt::FontUnderline::SINGLE:
            // Word mode changes only the single underline, as Word has a words-only form just for
            // that one. A double underline in word mode stays double.
            return wordMode ? wdUnderlineWords : wdUnderlineSingle;
        case awt::FontUnderline::DOUBLE:
            return wdUnderlineDouble;
        case awt::FontUnderline::DOTTED:
            return wdUnderlineDotted;
        case awt::FontUnderline::BOLD:
            return wdUnderlineThick;
        case awt::FontUnderline::DASH:
            return wdUnderlineDash;
        case awt::FontUnderline::LONGDASH:
            return wdUnderlineDashLong;
        case awt::FontUnderline::DASHDOT:
            return wdUnderlineDotDash;
        case awt::FontUnderline::DASHDOTDOT:
            return wdUnderlineDotDotDash;
        // Both small and normal waves become Word's one plain wavy line.
        case awt::FontUnderline::SMALLWAVE:
        case awt::FontUnderline::WAVE:
            return wdUnderlineWavy;
        case awt::FontUnderline::DOUBLEWAVE:
            return wdUnderlineWavyDouble;
        case awt::FontUnderline::BOLDDOTTED:
            return wdUnderlineDottedHeavy;
        case awt::FontUnderline::BOLDDASH:
            return wdUnderlineDashHeavy;
        case awt::FontUnderline::BOLDLONGDASH:
            return wdUnderlineDashLongHeavy;
        case awt::FontUnderline::BOLDDASHDOT:
            return wdUnderlineDotDashHeavy;
        case awt::FontUnderline::BOLDDASHDOTDOT:
            return wdUnderlineDotDotDashHeavy;
        case awt::FontUnderline::BOLDWAVE:
            return wdUnderlineWavyHeavy;
        // An unlisted value still means that some underline is there, so it reads as single and
        // not as none.
        default:
            return wdUnderlineSingle;
    }
}

bool IsNoBorder(const table::BorderLine2& b) {
    // The style alone does not settle it: a default BorderLine2 is solid, style 0, with all widths
    // 0, and draws nothing. The distance between the lines is not looked at.
    return b.LineStyle == table::BorderLineStyle::NONE ||
           (b.LineWidth == 0 && b.OuterLineWidth == 0 && b.InnerLineWidth == 0);
}

// The styles as LO's Word export names them (thin-thick pairs included).
std::int64_t WdLineStyle(const table::BorderLine2& b) {
    // Must come before the switch, whose default would report a solid line of zero width as
    // single.
    if (IsNoBorder(b)) return wdLineStyleNone;
    switch (b.LineStyle) {
        case table::BorderLineStyle::DOTTED:
            return wdLineStyleDot;
        case table::BorderLineStyle::DASHED:
            return wdLineStyleDashLargeGap;
        case table::BorderLineStyle::FINE_DASHED:
            return wdLineStyleDashSmallGap;
        case table::BorderLineStyle::DASH_DOT:
            return wdLineStyleDashDot;
        case table::BorderLineStyle::DASH_DOT_DOT:
            return wdLineStyleDashDotDot;
        case table::BorderLineStyle::DOUBLE:
        case table::BorderLineStyle::DOUBLE_THIN:
            return wdLineStyleDouble;
        case table::BorderLineStyle::THINTHICK_SMALLGAP:
            return wdLineStyleThinThickSmallGap;
        case table::BorderLineStyle::THINTHICK_MEDIUMGAP:
            return wdLineStyleThinThickMedGap;
        case table::BorderLineStyle::THINTHICK_LARGEGAP:
            return wdLineStyleThinThickLargeGap;
        case table::BorderLineStyle::THICKTHIN_SMALLGAP:
            return wdLineStyleThickThinSmallGap;
        case table::BorderLineStyle::THICKTHIN_MEDIUMGAP:
            return wdLineStyleThickThinMedGap;
        case table::BorderLineStyle::THICKTHIN_LARGEGAP:
            return wdLineStyleThickThinLargeGap;
        case table::BorderLineStyle::EMBOSSED:
            return wdLineStyleEmboss3D;
        case table::BorderLineStyle::ENGRAVED:
            return wdLineStyleEngrave3D;
        case table::BorderLineStyle::OUTSET:
            return wdLineStyleOutset;
        case table::BorderLineStyle::INSET:
            return wdLineStyleInset;
        default:
            return wdLineStyleSingle;
    }
}

// Gives the width in eighths of a point, as Word's constants count it, so 4 is half a point. An
// absent line gives 0, which is not among the widths below.
std::int64_t WdLineWidth(const table::BorderLine2& b) {
    if (IsNoBorder(b)) return 0;
    // Word gives one line's width for a double line; LO's export halves (quarters for a large gap)
    // the width of the compound styles.
    double hmm = b.LineWidth ? b.LineWidth : b.OuterLineWidth + b.InnerLineWidth + b.LineDistance;
    switch (b.LineStyle) {
        case table::BorderLineStyle::DOUBLE:
        case table::BorderLineStyle::DOUBLE_THIN:
            // Without an outer width the total is split in three, as if both lines and the gap
            // were equal: 105 gives 35, about 7.9 eighths, and ends as 8.
            hmm = b.OuterLineWidth ? b.OuterLineWidth : hmm / 3;
            break;
        case table::BorderLineStyle::THINTHICK_SMALLGAP:
        case table::BorderLineStyle::THINTHICK_MEDIUMGAP:
        case table::BorderLineStyle::THICKTHIN_SMALLGAP:
        case table::BorderLineStyle::THICKTHIN_MEDIUMGAP:
        case table::BorderLineStyle::EMBOSSED:
        case table::BorderLineStyle::ENGRAVED:
            hmm /= 2;
            break;
        case table::BorderLineStyle::THINTHICK_LARGEGAP:
        case table::BorderLineStyle::THICKTHIN_LARGEGAP:
            hmm /= 4;
            break;
        default:
            break;
    }
    // The width is in 1/100 mm, 2540 to an inch, and an inch is 72 points of 8 eighths. 18 gives
    // about 4.08 and so becomes 4.
    const double eighths = hmm * 72.0 * 8.0 / 2540.0;
    static constexpr std::array<std::int64_t, 9> widths = {2, 4, 6, 8, 12, 18, 24, 36, 48};
    std::int64_t best = widths.front();
    // The nearest width wins and a tie keeps the thinner one, so 5 stays at 4. Very thin lines end
    // at 2 and very thick ones at 48.
    for (auto w : widths)
        if (std::abs(double(w) - eighths) < std::abs(double(best) - eighths)) best = w;
    return best;
}

std::int64_t WdLineColorIndex(const table::BorderLine2& b) {
    // An absent line may still carry colour 0, which would otherwise be reported as black.
    if (IsNoBorder(b)) return wdAuto;
    return WdColorIndex(b.Color);
}

}  // namespace quarnel::office::lo
