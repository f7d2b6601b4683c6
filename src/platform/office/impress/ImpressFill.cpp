// PowerPoint's FillFormat over the fill properties of an Impress shape or slide background: solid,
// gradient, hatch (PowerPoint's patterns) and bitmap (its textures and pictures).
#include "platform/office/OfficeConstants.h"
#include "platform/office/impress/ImpressParts.h"

#include <com/sun/star/awt/Gradient.hpp>
#include <com/sun/star/awt/GradientStyle.hpp>
#include <com/sun/star/drawing/BitmapMode.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/Hatch.hpp>
#include <com/sun/star/drawing/HatchStyle.hpp>

#include <cmath>

namespace quarnel::office::lo {

using namespace css;

namespace {

// An angle in tenths of a degree, to the nearest eighth of a turn (0 to 7).
int Octant(std::int64_t tenths) {
    // The % operator keeps the sign of its left side, so 3600 is added and the remainder taken
    // again: -450 becomes 3150.
    const std::int64_t a = ((tenths % 3600) + 3600) % 3600;
    // Adding half of 450 rounds to the nearest step, and the last % 8 wraps a nearly full turn to
    // 0: 3400 gives 3625 / 450 = 8, then 0.
    return static_cast<int>(((a + 225) / 450) % 8);
}

// Style decides which properties of the shared batch count: a gradient takes its colours from
// FillGradient, a hatch from FillHatch, and other fills from FillColor.
class TPptFill : public TUnoObject {
  public:
    explicit TPptFill(std::shared_ptr<const TPropBatch> fill) : FFill(std::move(fill)) {}

  protected:
    std::string TypeName() const override { return "FillFormat"; }

    drawing::FillStyle Style() const {
        // A void FillStyle counts as no fill: Visible then answers false, while Type still answers
        // solid.
        return FFill->Has("FillStyle") ? static_cast<drawing::FillStyle>(AnyLong((*FFill)["FillStyle"]))
                                       : drawing::FillStyle_NONE;
    }
    std::int64_t Type() const {
        switch (Style()) {
            case drawing::FillStyle_GRADIENT:
                return msoFillGradient;
            case drawing::FillStyle_HATCH:
                return msoFillPatterned;
            case drawing::FillStyle_BITMAP:
                // Only a repeated bitmap is a texture. A stretched or single one, or a void mode,
                // is a picture.
                return FFill->Has("FillBitmapMode") &&
                               AnyLong((*FFill)["FillBitmapMode"]) == drawing::BitmapMode_REPEAT
                           ? msoFillTextured
                           : msoFillPicture;
            // PowerPoint keeps a solid fill, made invisible, for a shape without one.
            default:
                return msoFillSolid;
        }
    }
    awt::Gradient Gradient() const {
        // The extraction leaves g untouched when the value is void, so the caller then sees a
        // default gradient: linear, at angle 0, which GradientStyle names horizontal.
        awt::Gradient g;
        (*FFill)["FillGradient"] >>= g;
        return g;
    }
    drawing::Hatch Hatch() const {
        // As with the gradient, a void value leaves the default hatch, single lines at angle 0.
        drawing::Hatch h;
        (*FFill)["FillHatch"] >>= h;
        return h;
    }
    std::int64_t FillColor() const {
        return FFill->Has("FillColor") ? AnyLong((*FFill)["FillColor"]) : 0xFFFFFF;
    }

    std::int64_t ForeColor() const {
        switch (Style()) {
            case drawing::FillStyle_GRADIENT:
                return Gradient().StartColor;
            case drawing::FillStyle_HATCH:
                return Hatch().Color;
            default:
                return FillColor();
        }
    }
    std::int64_t BackColor() const {
        switch (Style()) {
            case drawing::FillStyle_GRADIENT:
                return Gradient().EndColor;
            case drawing::FillStyle_HATCH:
                // FillColor lies behind the hatch lines only when FillBackground is set; otherwise
                // white is given.
                return FFill->Has("FillBackground") && AnyBool((*FFill)["FillBackground"]) ? FillColor()
                                                                                           : 0xFFFFFF;
            default:
                return 0xFFFFFF;
        }
    }

    std::int64_t GradientStyle() const {
        const awt::Gradient g = Gradient();
        if (g.Style == awt::GradientStyle_LINEAR || g.Style == awt::GradientStyle_AXIAL) {
            // Opposite directions share one style, so the eight octants fold to four: 900 is
            // octant 2 and 2700 is octant 6, and both are vertical. GradientVariant tells the two
            // apart.
            switch (Octant(g.Angle) % 4) {
                case 0:
                    return msoGradientHorizontal;
                case 1:
                    return msoGradientDiagonalUp;
                case 2:
                    return msoGradientVertical;
                default:
                    return msoGradientDiagonalDown;
            }
        }
        // The offsets are percentages with 50 in the middle. From 40 to 60 on both axes counts as
        // centred, so an XOffset of 39 already makes it a corner gradient.
        const bool centred = std::abs(g.XOffset - 50) <= 10 && std::abs(g.YOffset - 50) <= 10;
        return centred ? msoGradientFromCenter : msoGradientFromCorner;
    }
    // 1: the fore colour first; 2: reversed; 3: the fore colour at both ends.
    std::int64_t GradientVariant() const {
        const awt::Gradient g = Gradient();
        if (g.Style == awt::GradientStyle_AXIAL) return 3;
        // This gives back the half turn that GradientStyle folds away: angle 0 is variant 1, and
        // 1800 is octant 4, so variant 2.
        if (g.Style == awt::GradientStyle_LINEAR) return Octant(g.Angle) >= 4 ? 2 : 1;
        return 1;
    }
    std::int64_t Pattern() const {
        const drawing::Hatch h = Hatch();
        const int o = Octant(h.Angle) % 4;
        if (h.Style == drawing::HatchStyle_SINGLE) {
            // The order must follow the octants 0 to 3, since o is the index: a hatch at 450 is
            // octant 1, the upward diagonal.
            static const std::int64_t single[] = {msoPatternLightHorizontal, msoPatternLightUpwardDiagonal,
                                                  msoPatternLightVertical, msoPatternLightDownwardDiagonal};
            return single[o];
        }
        // Crossed lines look the same after a quarter turn, so only odd or even matters here: 0
        // and 900 give the grid, 450 and 1350 the diamond.
        return o % 2 == 0 ? msoPatternSmallGrid : msoPatternOutlinedDiamond;
    }

    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "type") return Variant(Type());
        if (key == "visible") return Variant(Style() == drawing::FillStyle_NONE ? msoFalse : msoTrue);
        // UNO keeps red in the high byte and PowerPoint in the low one, so pure red turns from
        // 0xFF0000 into 0x0000FF.
        if (key == "forecolor") return Variant(MakePptColor(RgbToBgr(ForeColor())));
        if (key == "backcolor") return Variant(MakePptColor(RgbToBgr(BackColor())));
        // Impress counts transparency in percent and PowerPoint as a fraction: 25 becomes 0.25.
        if (key == "transparency")
            return Variant(FFill->Has("FillTransparence") ? AnyReal((*FFill)["FillTransparence"]) / 100.0
                                                          : 0.0);
        // Impress gradients run between two colours of their own; it has no preset colour sets.
        if (key == "gradientcolortype") return Variant(msoGradientTwoColors);
        if (key == "presetgradienttype") return Variant(msoTriStateMixed);
        if (key == "gradientstyle") return Variant(GradientStyle());
        if (key == "gradientvariant") return Variant(GradientVariant());
        if (key == "texturename") {
            const std::string name = FFill->Has("FillBitmapName") ? AnyText((*FFill)["FillBitmapName"]) : "";
            return name.empty() ? Variant::Null() : Variant(name);
        }
        if (key == "pattern") return Variant(Pattern());
        Unknown(key);
    }
    // This gives up only this object's share of the batch; a shape's data may still hold it for
    // the next FillFormat.
    void DropRefs() override { FFill.reset(); }

  private:
    std::shared_ptr<const TPropBatch> FFill;
};

}  // namespace

std::shared_ptr<const TPropBatch> ReadFill(const Reference<uno::XInterface>& object) {
    // The list must hold every name that TPptFill asks for, because the batch raises
    // AutomationError for any other.
    return std::make_shared<const TPropBatch>(
        object, std::vector<const char*>{"FillStyle", "FillColor", "FillTransparence", "FillGradient",
                                         "FillHatch", "FillBackground", "FillBitmapName", "FillBitmapMode"});
}

ObjectRef MakePptFill(std::shared_ptr<const TPropBatch> fill) {
    return std::make_shared<TPptFill>(std::move(fill));
}

}  // namespace quarnel::office::lo
