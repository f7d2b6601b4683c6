// The objects below Word's Shape over Writer: TextFrame, PictureFormat, Fill, Line, TextEffect and
// their colours, in points, BGR colours and Office's constants.
#include "platform/office/OfficeConstants.h"
#include "platform/office/writer/WriterNames.h"
#include "platform/office/writer/WriterParts.h"
#include "platform/office/writer/WriterShapeParts.h"
#include "platform/office/writer/WriterValues.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/Gradient.hpp>
#include <com/sun/star/drawing/BitmapMode.hpp>
#include <com/sun/star/drawing/ColorMode.hpp>
#include <com/sun/star/drawing/DashStyle.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/Hatch.hpp>
#include <com/sun/star/drawing/HatchStyle.hpp>
#include <com/sun/star/drawing/LineDash.hpp>
#include <com/sun/star/drawing/LineStyle.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/text/GraphicCrop.hpp>
#include <com/sun/star/text/WritingMode2.hpp>
#include <com/sun/star/text/XText.hpp>

#include <cmath>

namespace quarnel::office::lo {

namespace {

constexpr std::int64_t kBgrWhiteColor = 0xFFFFFF;

// Which properties exist depends on the kind of shape, and getPropertyValue throws for an unknown
// name, so optional ones are tested with this first.
bool Has(const Reference<beans::XPropertySet>& p, const char* name) {
    return p->getPropertySetInfo()->hasPropertyByName(OUString::createFromAscii(name));
}
// Throws when the property is missing. Call it after Has, or for a property the shape kind is
// known to have.
std::int64_t Long(const Reference<beans::XPropertySet>& p, const char* name) {
    return AnyLong(p->getPropertyValue(OUString::createFromAscii(name)));
}

// Office's ColorFormat: RGB in BGR.
class TColorFormat : public TUnoObject {
  public:
    // Expects a value already in BGR. Color does the conversion, so code below should go through
    // it.
    explicit TColorFormat(std::int64_t bgr) : FBgr(bgr) {}

  protected:
    std::string TypeName() const override { return "ColorFormat"; }
    // Lets a script read the colour object itself as a number, without naming RGB.
    Variant DoDefault() override { return Variant(FBgr); }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "rgb") return Variant(FBgr);
        if (key == "type") return Variant(std::int64_t{1});  // msoColorTypeRGB
        Unknown(key);
    }
    void DropRefs() override {}

  private:
    std::int64_t FBgr;
};

// Writer uses -1 for no or automatic colour. It is tested before the conversion, because it is a
// marker and not a colour, and it answers as white.
Variant Color(std::int64_t rgb) {
    return NewObject<TColorFormat>(rgb == -1 ? kBgrWhiteColor : RgbToBgr(rgb));
}

// The text of a frame or drawing shape; null for pictures.
Reference<text::XText> ShapeText(const TShapeRef& s) {
    // Pictures and embedded objects are refused by kind. For the others the query itself gives
    // null when the object holds no text, so callers have to test the result.
    if (s.Kind == ShapeKind::Graphic || s.Kind == ShapeKind::Embedded) return {};
    return Reference<text::XText>(s.Object, UNO_QUERY);
}

// --- TextFrame ------------------------------------------------------------------------------------

class TTextFrame : public TUnoObject {
  public:
    explicit TTextFrame(TShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "TextFrame"; }
    Variant DoGet(const std::string& key, const Args&) override {
        auto p = FShape.Props();
        const auto text = ShapeText(FShape);
        const bool frame = FShape.Kind == ShapeKind::Frame;
        // A shape that cannot hold text and one whose text is empty both answer false, whereas
        // TextRange tells them apart by throwing for the first.
        if (key == "hastext") return Variant(WordBool(text.is() && !text->getString().isEmpty()));
        if (key == "textrange" || key == "containingrange") {
            if (!text.is()) throw AutomationError("TextFrame.TextRange: the shape holds no text");
            return Variant(MakeWordRange(FShape.Doc, Reference<text::XTextRange>(text, UNO_QUERY_THROW)));
        }
        // A frame keeps its inner margins as the distance of its borders to the text.
        if (key == "margintop") return WordPoints(Long(p, frame ? "TopBorderDistance" : "TextUpperDistance"));
        if (key == "marginbottom")
            return WordPoints(Long(p, frame ? "BottomBorderDistance" : "TextLowerDistance"));
        if (key == "marginleft")
            return WordPoints(Long(p, frame ? "LeftBorderDistance" : "TextLeftDistance"));
        if (key == "marginright")
            return WordPoints(Long(p, frame ? "RightBorderDistance" : "TextRightDistance"));
        if (key == "orientation") {
            // MsoTextOrientation: horizontal 1, upward 2, downward 3, vertical Far East 4, vertical 5
            std::int64_t mode = text::WritingMode2::LR_TB;
            if (frame && Has(p, "WritingMode"))
                mode = Long(p, "WritingMode");
            else if (Has(p, "TextWritingMode"))
                mode = Long(p, "TextWritingMode");
            // Left-to-right and right-to-left horizontal text both fall to the default. Word's
            // downward value 3 is not produced.
            switch (mode) {
                case text::WritingMode2::TB_RL:
                    return Variant(std::int64_t{4});
                case text::WritingMode2::TB_LR:
                    return Variant(std::int64_t{5});
                case text::WritingMode2::BT_LR:
                    return Variant(std::int64_t{2});
                default:
                    return Variant(std::int64_t{1});
            }
        }
        Unknown(key);
    }
    void DropRefs() override { FShape = {}; }

  private:
    TShapeRef FShape;
};

// --- PictureFormat --------------------------------------------------------------------------------

class TPictureFormat : public TUnoObject {
  public:
    explicit TPictureFormat(TShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "PictureFormat"; }
    Variant DoGet(const std::string& key, const Args&) override {
        auto p = FShape.Props();
        const bool picture = FShape.Kind == ShapeKind::Graphic;
        // Starts with all four sides at 0, which is the answer for other shape kinds and for a
        // picture without the property.
        text::GraphicCrop crop;
        if (picture && Has(p, "GraphicCrop")) p->getPropertyValue("GraphicCrop") >>= crop;
        // Both crops are measured on the picture's original size.
        if (key == "cropleft") return WordPoints(crop.Left);
        if (key == "croptop") return WordPoints(crop.Top);
        if (key == "cropright") return WordPoints(crop.Right);
        if (key == "cropbottom") return WordPoints(crop.Bottom);
        // Writer's -100..100 % against Word's 0..1.
        if (key == "brightness")
            return Variant(Single(
                (picture && Has(p, "AdjustLuminance") ? Long(p, "AdjustLuminance") + 100 : 100) / 200.0));
        // Adding 100 and dividing by 200 maps -100 to 0, 0 to 0.5 and 100 to 1; a Writer value of
        // 20 gives 0.6. Without the property the neutral 0.5 answers. Brightness above is worked
        // out in the same way.
        if (key == "contrast")
            return Variant(Single(
                (picture && Has(p, "AdjustContrast") ? Long(p, "AdjustContrast") + 100 : 100) / 200.0));
        if (key == "colortype") {
            // MsoPictureColorType: automatic 1, grayscale 2, black and white 3, watermark 4
            drawing::ColorMode mode = drawing::ColorMode_STANDARD;
            if (picture && Has(p, "GraphicColorMode")) p->getPropertyValue("GraphicColorMode") >>= mode;
            // Writer's modes run from 0 in the same order as Word's constants run from 1, so
            // adding one translates them.
            return Variant(std::int64_t{static_cast<int>(mode) + 1});
        }
        // Writer has no transparent colour for a picture.
        if (key == "transparentbackground") return Variant(msoFalse);
        // Not a real colour, just a number to answer with while TransparentBackground is false.
        if (key == "transparencycolor") return Variant(std::int64_t{0});
        Unknown(key);
    }
    void DropRefs() override { FShape = {}; }

  private:
    TShapeRef FShape;
};

// --- Fill -----------------------------------------------------------------------------------------

std::int64_t Intensity(std::int64_t rgb, std::int64_t percent) {
    // Full intensity leaves the colour as it is and skips the split into channels.
    if (percent >= 100) return rgb;
    const auto c = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    // Scales one channel and drops the fraction. For 0xFF8000 at 50 percent, 255 becomes 127 and
    // 128 becomes 64, which gives 0x7F4000.
    const auto scale = [&](std::uint32_t v) { return static_cast<std::uint32_t>(v * percent / 100); };
    return static_cast<std::int64_t>((scale(c >> 16) << 16) | (scale((c >> 8) & 0xFF) << 8) |
                                     scale(c & 0xFF));
}

// MsoPatternType of a Writer hatch.
std::int64_t HatchPattern(const drawing::Hatch& h) {
    // The angle is in tenths of a degree. A hatch looks the same after half a turn, so it is
    // brought into 0 to 1799; the added 1800 is needed because % keeps the sign in C++. An angle
    // of -450 becomes 1350, a downward diagonal.
    const int angle = ((h.Angle % 1800) + 1800) % 1800;
    // The distance is in hundredths of a millimetre, so lines less than 1 mm apart pick the denser
    // pattern.
    const bool close = h.Distance < 100;
    if (h.Style != drawing::HatchStyle_SINGLE) {
        // Crossed lines repeat after a quarter turn, so 450 and 1350 are both diagonal. Double and
        // triple hatches are treated alike.
        const bool diagonal = angle % 900 >= 225 && angle % 900 < 675;
        return diagonal ? (close ? 45 : 41)
                        : (close ? 23 : 34);  // dotted grid, outlined diamond, small and large grid
    }
    // Each direction owns 45 degrees around its own angle. Horizontal lies at both ends of the
    // range, which is why this test joins two parts with "or".
    if (angle < 225 || angle >= 1575) return close ? 19 : 30;  // light / narrow horizontal
    if (angle < 675) return close ? 22 : 26;                   // light / wide upward diagonal
    if (angle < 1125) return close ? 20 : 29;                  // light / narrow vertical
    return close ? 21 : 25;                                    // light / wide downward diagonal
}

class TFillFormat : public TUnoObject {
  public:
    explicit TFillFormat(TShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "FillFormat"; }
    Variant DoGet(const std::string& key, const Args&) override;
    void DropRefs() override { FShape = {}; }

  private:
    TShapeRef FShape;
};

// Reads the fill style and the values that belong to it first, then answers the key from them. The
// style decides which of the gradient, the hatch and the plain colour counts.
Variant TFillFormat::DoGet(const std::string& key, const Args&) {
    auto p = FShape.Props();
    // A shape without the property is treated as having no fill, so Visible answers false.
    drawing::FillStyle style = drawing::FillStyle_NONE;
    if (Has(p, "FillStyle")) p->getPropertyValue("FillStyle") >>= style;
    awt::Gradient g;
    // Gradient and hatch are read only under their own style. Otherwise they keep their default
    // values, and the branches below must test the style before they use them.
    if (style == drawing::FillStyle_GRADIENT) p->getPropertyValue("FillGradient") >>= g;
    drawing::Hatch hatch;
    if (style == drawing::FillStyle_HATCH) p->getPropertyValue("FillHatch") >>= hatch;
    // The -1 reaches Color as no colour, so a shape without FillColor answers white.
    const std::int64_t fillColor = Has(p, "FillColor") ? Long(p, "FillColor") : -1;
    if (key == "visible") return Variant(style == drawing::FillStyle_NONE ? msoFalse : msoTrue);
    if (key == "type") {
        // MsoFillType: solid 1, patterned 2, gradient 3, textured 4, picture 6. A shape without fill
        // keeps Word's solid fill, only invisible.
        switch (style) {
            case drawing::FillStyle_HATCH:
                return Variant(std::int64_t{2});
            case drawing::FillStyle_GRADIENT:
                return Variant(std::int64_t{3});
            case drawing::FillStyle_BITMAP: {
                drawing::BitmapMode mode = drawing::BitmapMode_REPEAT;
                p->getPropertyValue("FillBitmapMode") >>= mode;
                // A repeated bitmap is Word's texture. Stretched and single bitmaps both count as
                // a picture.
                return Variant(std::int64_t{mode == drawing::BitmapMode_REPEAT ? 4 : 6});
            }
            default:
                return Variant(std::int64_t{1});
        }
    }
    if (key == "forecolor") {
        // Writer keeps a colour and an intensity for each end of a gradient, while Word has just a
        // colour, so the intensity is worked into it.
        if (style == drawing::FillStyle_GRADIENT) return Color(Intensity(g.StartColor, g.StartIntensity));
        if (style == drawing::FillStyle_HATCH) return Color(hatch.Color);
        return Color(fillColor);
    }
    if (key == "backcolor") {
        if (style == drawing::FillStyle_GRADIENT) return Color(Intensity(g.EndColor, g.EndIntensity));
        if (style == drawing::FillStyle_HATCH) {
            // FillColor can hold a value that is not drawn behind the hatch. It counts as the back
            // colour only when this flag is on; otherwise white answers.
            bool background = false;
            p->getPropertyValue("FillBackground") >>= background;
            return Color(background ? fillColor : -1);
        }
        // Solid fills, bitmaps and shapes without fill have no second colour here, so white
        // answers.
        return Color(-1);
    }
    if (key == "transparency")
        return Variant(Single(
            Has(p, "FillTransparence") ? static_cast<double>(Long(p, "FillTransparence")) / 100.0 : 0.0));
    // Writer's gradients run between two colours; it has no presets in Word's sense.
    if (key == "gradientcolortype")
        return Variant(std::int64_t{style == drawing::FillStyle_GRADIENT ? 2 : msoTriStateMixed});
    if (key == "presetgradienttype") return Variant(msoTriStateMixed);
    if (key == "gradientstyle" || key == "gradientvariant") {
        // Word's mixed value stands for not applicable on fills that are no gradient, so a script
        // gets a number and not an error.
        if (style != drawing::FillStyle_GRADIENT) return Variant(msoTriStateMixed);
        // Tenths of a degree, brought into 0 to 3599 even when the stored angle is negative. The
        // full turn is kept because the variant below depends on it.
        const int angle = ((g.Angle % 3600) + 3600) % 3600;
        // An axial gradient also runs along a straight direction, so it shares the angle test and
        // differs only in its variant.
        const bool linear = g.Style == awt::GradientStyle_LINEAR || g.Style == awt::GradientStyle_AXIAL;
        if (key == "gradientstyle") {
            // MsoGradientStyle: horizontal 1, vertical 2, diagonal up 3, diagonal down 4, from corner 5, from
            // centre 7
            if (!linear) {
                // Both offsets must be at an edge: 0 and 100 is a corner, while 50 and 50, or 0
                // and 50, answer as from the centre.
                const bool corner =
                    (g.XOffset == 0 || g.XOffset == 100) && (g.YOffset == 0 || g.YOffset == 100);
                return Variant(std::int64_t{corner ? 5 : 7});
            }
            // Opposite directions have the same style, so half a turn is enough. An angle of 2700
            // becomes 900, which is vertical.
            const int a = angle % 1800;
            if (a < 225 || a >= 1575) return Variant(std::int64_t{1});
            if (a < 675) return Variant(std::int64_t{3});
            if (a < 1125) return Variant(std::int64_t{2});
            return Variant(std::int64_t{4});
        }
        if (g.Style == awt::GradientStyle_AXIAL) return Variant(std::int64_t{3});
        if (!linear) return Variant(std::int64_t{1});
        // Tells opposite directions apart: 900 gives variant 1 and 2700 gives variant 2, both
        // under the vertical style. The limits are half a turn apart and match the style bands, so
        // angles near 0 or 1800 do not change variant within a band.
        return Variant(std::int64_t{angle >= 1575 && angle < 3375 ? 2 : 1});
    }
    if (key == "texturename")
        return Variant(style == drawing::FillStyle_BITMAP ? AnyText(p->getPropertyValue("FillBitmapName"))
                                                          : std::string());
    if (key == "pattern")
        return Variant(style == drawing::FillStyle_HATCH ? HatchPattern(hatch) : msoTriStateMixed);
    Unknown(key);
}

// --- Line -----------------------------------------------------------------------------------------

// MsoLineDashStyle of a Writer dash, its lengths taken relative to the line's width.
std::int64_t DashStyle(const drawing::LineDash& d, std::int64_t width) {
    // In the relative styles the lengths are percentages of the line width; in the others they are
    // hundredths of a millimetre.
    const bool relative =
        d.Style == drawing::DashStyle_RECTRELATIVE || d.Style == drawing::DashStyle_ROUNDRELATIVE;
    const bool round = d.Style == drawing::DashStyle_ROUND || d.Style == drawing::DashStyle_ROUNDRELATIVE;
    // The length that counts as one line width. The lower limit of 26, about 0.74 pt, keeps a
    // hairline of width 0 from causing a division by zero and from making every dot look like a
    // long dash.
    const double unit = relative ? 100.0 : static_cast<double>(std::max<std::int64_t>(width, 26));
    const auto kind = [&](sal_Int32 len) {  // 0 dot, 1 dash, 2 long dash
        const double r = (len <= 0 ? unit : len) / unit;
        return r <= 1.5 ? 0 : r <= 5.0 ? 1 : 2;
    };
    // One entry for each dot and dash of a single repeat. Both groups are judged by length, so a
    // group stored as Dots can still count as dashes. The gaps between them are not used.
    std::vector<int> parts;
    for (int i = 0; i < d.Dots; ++i) parts.push_back(kind(d.DotLen));
    for (int i = 0; i < d.Dashes; ++i) parts.push_back(kind(d.DashLen));
    int longest = 0, shorts = 0;
    // Keeps the longest kind seen and counts the dots, which is all the choice below needs.
    for (int k : parts) longest = std::max(longest, k), shorts += k == 0;
    if (parts.empty() || longest == 0) return round ? 3 : 2;  // msoLineRoundDot, msoLineSquareDot
    // The tests depend on their order: the line above has already taken patterns made only of
    // dots, so here no dot at all means dashes only.
    if (shorts == 0) return longest == 2 ? 7 : 4;             // msoLineLongDash, msoLineDash
    // Relative lengths with two dots of 100 and one dash of 400 give the kinds 0, 0 and 1, so this
    // line answers. A long dash with two dots also ends here.
    if (shorts >= 2) return 6;                                // msoLineDashDotDot
    return longest == 2 ? 8 : 5;                              // msoLineLongDashDot, msoLineDashDot
}

class TLineFormat : public TUnoObject {
  public:
    explicit TLineFormat(TShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "LineFormat"; }
    Variant DoGet(const std::string& key, const Args&) override;
    void DropRefs() override { FShape = {}; }

  private:
    TShapeRef FShape;
};

Variant TLineFormat::DoGet(const std::string& key, const Args&) {
    auto p = FShape.Props();
    // These two keys are answered before the split by shape kind, so frames, pictures and drawing
    // shapes give the same result.
    if (key == "backcolor") return Color(-1);
    if (key == "pattern") return Variant(msoTriStateMixed);
    if (FShape.Kind != ShapeKind::Draw) {
        // Frames and pictures draw their outline as borders: the first one there answers.
        table::BorderLine2 line;
        bool found = false;
        // The order matters when the sides differ: a frame with a red top and a blue left border
        // reports red.
        for (const char* side : {"TopBorder", "LeftBorder", "BottomBorder", "RightBorder"}) {
            table::BorderLine2 b;
            // A side counts only if the shape has the property, its value really is a BorderLine2,
            // and it draws something.
            if (Has(p, side) && (p->getPropertyValue(OUString::createFromAscii(side)) >>= b) &&
                !IsNoBorder(b)) {
                line = b, found = true;
                break;
            }
        }
        namespace S = table::BorderLineStyle;
        if (key == "visible") return Variant(found ? msoTrue : msoFalse);
        // Without a border the answer is black, not the white that -1 would give.
        if (key == "forecolor") return Color(found ? line.Color : 0);
        // LineWidth can be 0 while the outer line has a width, so that one is the second choice.
        // With no border the fallback of 26 hundredths of a millimetre gives about 0.74 pt.
        if (key == "weight")
            return WordPoints(found ? (line.LineWidth ? line.LineWidth : line.OuterLineWidth) : 26);
        if (key == "style") {
            // MsoLineStyle: single 1, thin-thin 2, thin-thick 3, thick-thin 4
            if (!found) return Variant(std::int64_t{1});
            switch (line.LineStyle) {
                case S::DOUBLE:
                case S::DOUBLE_THIN:
                    return Variant(std::int64_t{2});
                case S::THINTHICK_SMALLGAP:
                case S::THINTHICK_MEDIUMGAP:
                case S::THINTHICK_LARGEGAP:
                    return Variant(std::int64_t{3});
                case S::THICKTHIN_SMALLGAP:
                case S::THICKTHIN_MEDIUMGAP:
                case S::THICKTHIN_LARGEGAP:
                    return Variant(std::int64_t{4});
                // Dotted and dashed borders are single lines as far as Style goes. Their pattern
                // is reported by DashStyle below.
                default:
                    return Variant(std::int64_t{1});
            }
        }
        if (key == "dashstyle") {
            if (!found) return Variant(std::int64_t{1});
            switch (line.LineStyle) {
                case S::DOTTED:
                    return Variant(std::int64_t{3});
                // Fine dashes are reported as square dots (2), which keeps them apart from the
                // ordinary dashes (4).
                case S::FINE_DASHED:
                    return Variant(std::int64_t{2});
                case S::DASHED:
                    return Variant(std::int64_t{4});
                case S::DASH_DOT:
                    return Variant(std::int64_t{5});
                case S::DASH_DOT_DOT:
                    return Variant(std::int64_t{6});
                // Solid and compound borders have no dash pattern and answer as solid.
                default:
                    return Variant(std::int64_t{1});
            }
        }
        // Frames and pictures must not run on into the code below, which reads LineStyle and
        // LineWidth without asking whether they exist.
        Unknown(key);
    }
    drawing::LineStyle style = drawing::LineStyle_SOLID;
    p->getPropertyValue("LineStyle") >>= style;
    const auto width = Long(p, "LineWidth");
    if (key == "visible") return Variant(style == drawing::LineStyle_NONE ? msoFalse : msoTrue);
    if (key == "forecolor") return Color(Long(p, "LineColor"));
    // A hairline draws as Word's thinnest default line.
    if (key == "weight") return width == 0 ? Variant(0.75) : WordPoints(static_cast<double>(width));
    if (key == "style") return Variant(std::int64_t{1});  // Writer has no compound lines
    if (key == "dashstyle") {
        // A dash is used only under the DASH style, so it is not read for other lines.
        if (style != drawing::LineStyle_DASH) return Variant(std::int64_t{1});  // msoLineSolid
        drawing::LineDash dash;
        p->getPropertyValue("LineDash") >>= dash;
        // The width goes along because dash lengths in absolute units mean nothing without it.
        return Variant(DashStyle(dash, width));
    }
    if (key == "transparency")
        return Variant(Single(
            Has(p, "LineTransparence") ? static_cast<double>(Long(p, "LineTransparence")) / 100.0 : 0.0));
    Unknown(key);
}

// --- TextEffect -----------------------------------------------------------------------------------

// MsoPresetTextEffectShape by Writer's fontwork shape type; the WordArt types Writer has no name
// for keep the MS number (mso-sptN, N from 136).
std::int64_t PresetShape(const OUString& type) {
    static const std::pair<const char*, std::int64_t> names[] = {
        {"fontwork-plain-text", 1},
        {"fontwork-stop", 2},
        {"fontwork-triangle-up", 3},
        {"fontwork-triangle-down", 4},
        {"fontwork-chevron-up", 5},
        {"fontwork-chevron-down", 6},
        {"fontwork-arch-up-curve", 9},
        {"fontwork-arch-down-curve", 10},
        {"fontwork-circle-curve", 11},
        {"fontwork-open-circle-curve", 12},
        {"fontwork-arch-up-pour", 13},
        {"fontwork-arch-down-pour", 14},
        {"fontwork-circle-pour", 15},
        {"fontwork-open-circle-pour", 16},
        {"fontwork-curve-up", 17},
        {"fontwork-curve-down", 18},
        {"fontwork-fade-up-and-right", 39},
        {"fontwork-fade-up-and-left", 40},
        {"fontwork-wave", 21},
        {"fontwork-inflate", 25},
        {"fontwork-fade-right", 33},
        {"fontwork-fade-left", 34},
        {"fontwork-fade-up", 35},
        {"fontwork-fade-down", 36},
        {"fontwork-slant-up", 37},
        {"fontwork-slant-down", 38},
    };
    // Compares the whole name, so a type that merely begins like one in the table does not match.
    for (const auto& [name, value] : names)
        if (type.equalsAscii(name)) return value;
    if (type.startsWith("mso-spt")) {
        // MS shape numbers 136 to 175 in the order of their Word constants
        static const std::int64_t byNumber[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                                15, 16, 17, 18, 39, 40, 21, 22, 23, 24, 25, 26, 27, 28,
                                                29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 19, 20};
        // The prefix has seven characters, so the copy leaves just the number. Text that is no
        // number converts to 0 and fails the range test below.
        const sal_Int32 n = type.copy(7).toInt32();
        // The limits match the 40 entries of the table and have to change with it. For
        // "mso-spt154" the position is 18, which holds 39, the value that
        // "fontwork-fade-up-and-right" has above.
        if (n >= 136 && n <= 175) return byNumber[n - 136];
    }
    // Unknown shapes, and shapes without a type, answer as plain text.
    return 1;
}

class TTextEffect : public TUnoObject {
  public:
    explicit TTextEffect(TShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "TextEffectFormat"; }
    Variant DoGet(const std::string& key, const Args&) override;
    void DropRefs() override { FShape = {}; }

  private:
    TShapeRef FShape;
};

Variant TTextEffect::DoGet(const std::string& key, const Args&) {
    auto p = FShape.Props();
    Sequence<beans::PropertyValue> geometry;
    if (Has(p, "CustomShapeGeometry")) p->getPropertyValue("CustomShapeGeometry") >>= geometry;
    // Looks for a name among the geometry's own settings and inside its TextPath group, and
    // returns the first match. When nothing matches the result is void, and extracting from it
    // leaves the caller's variable at its default.
    const auto setting = [&](const char* name) -> Any {
        for (const auto& g : geometry) {
            if (g.Name.equalsAscii(name)) return g.Value;
            Sequence<beans::PropertyValue> path;
            if (g.Name == "TextPath" && (g.Value >>= path))
                for (const auto& t : path)
                    if (t.Name.equalsAscii(name)) return t.Value;
        }
        return {};
    };
    const auto text = ShapeText(FShape);
    if (key == "text") return Variant(text.is() ? ToUtf8(text->getString()) : std::string());
    // WordArt has one font: Chinese text answers from the Asian set.
    const Reference<text::XTextRange> all(text, UNO_QUERY);
    Reference<beans::XPropertySet> chars;
    if (text.is()) {
        auto cursor = text->createTextCursor();
        // Stretches the cursor from the start over the whole text, so the character properties
        // read below speak for all of it and not for one position.
        cursor->gotoEnd(true);
        chars = Props(cursor);
    } else {
        // Without text there is nothing to select, and the shape's own properties answer.
        chars = p;
    }
    const auto scripts = ScriptsOf(text.is() ? text->getString() : OUString());
    // The Asian set is used only when the text has no Western characters. Mixed text and empty
    // text both use the Western one.
    const Script script = scripts.Asian && !scripts.Western ? Script::Asian : Script::Western;
    const auto charValue = [&](const char* name) {
        Any v = chars->getPropertyValue(ScriptProperty(OUString::createFromAscii(name), script));
        // A property can be void when the selected text has differing values, so the shape's own
        // setting steps in.
        if (!v.hasValue()) v = p->getPropertyValue(ScriptProperty(OUString::createFromAscii(name), script));
        return v;
    };
    if (key == "fontname") {
        // Writer may keep substitutes after the font: "Liberation Serif;Times New Roman".
        std::string name = AnyText(charValue("CharFontName"));
        const auto semi = name.find(';');
        return Variant(semi == std::string::npos ? name : name.substr(0, semi));
    }
    if (key == "fontsize") return Variant(Single(AnyReal(charValue("CharHeight"))));
    // Writer's normal weight is 100 and bold is 150. Anything heavier than normal counts, so
    // semi-bold at 110 also answers true.
    if (key == "fontbold") return Variant(AnyReal(charValue("CharWeight")) > 100 ? msoTrue : msoFalse);
    if (key == "fontitalic") {
        const auto slant = AnyLong(charValue("CharPosture"));
        // Word knows one slanted form, so italic and oblique both answer true.
        return Variant(slant == awt::FontSlant_ITALIC || slant == awt::FontSlant_OBLIQUE ? msoTrue
                                                                                         : msoFalse);
    }
    if (key == "normalizedheight") {
        bool same = false;
        setting("SameLetterHeights") >>= same;
        return Variant(same ? msoTrue : msoFalse);
    }
    if (key == "presetshape") {
        OUString type;
        // A shape without this setting leaves the name empty, and PresetShape then falls back to
        // 1.
        setting("Type") >>= type;
        return Variant(PresetShape(type));
    }
    // Writer keeps no WordArt gallery style: the first one (msoTextEffect1) answers.
    if (key == "presettexteffect") return Variant(std::int64_t{0});
    if (key == "rotatedchars") return Variant(msoFalse);
    if (key == "tracking") {
        // A percentage of the normal character width, so 150 answers 1.5. Without the property,
        // 100 gives the neutral 1.0.
        const auto scale =
            Has(chars, "CharScaleWidth") ? AnyLong(chars->getPropertyValue("CharScaleWidth")) : 100;
        return Variant(Single(static_cast<double>(scale) / 100.0));
    }
    if (key == "kernedpairs") {
        bool kerning = false;
        if (Has(chars, "CharAutoKerning")) chars->getPropertyValue("CharAutoKerning") >>= kerning;
        return Variant(kerning ? msoTrue : msoFalse);
    }
    (void)all;
    Unknown(key);
}

}  // namespace

// Each of these factories copies the shape reference into the new object, which holds it until its
// DropRefs resets it. No property is read before the first DoGet.
ObjectRef MakeTextFrame(const TShapeRef& shape) { return std::make_shared<TTextFrame>(shape); }
ObjectRef MakePictureFormat(const TShapeRef& shape) { return std::make_shared<TPictureFormat>(shape); }
ObjectRef MakeFillFormat(const TShapeRef& shape) { return std::make_shared<TFillFormat>(shape); }
ObjectRef MakeLineFormat(const TShapeRef& shape) { return std::make_shared<TLineFormat>(shape); }
ObjectRef MakeTextEffect(const TShapeRef& shape) { return std::make_shared<TTextEffect>(shape); }

}  // namespace quarnel::office::lo
