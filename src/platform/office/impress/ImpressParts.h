// The parts of an Impress document that PowerPoint's objects hand out, and what one Presentation object
// keeps of them. A grading run reads the same slides and shapes again and again over the pipe; a
// Presentation object reads each of them once and keeps it, so a later change by the candidate shows
// in the next Presentation object, not in this one.
#pragma once

#include "platform/office/uno/UnoObject.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XMultiPropertyStates.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::office::lo {

using css::uno::Sequence;

// Several properties of one object, read in one call (and their states in a second one). An object that
// reads only one property at a time (a slide's own background) is read name by name as they are asked.
class TPropBatch {
  public:
    TPropBatch() = default;
    TPropBatch(const Reference<css::uno::XInterface>& object, std::vector<const char*> names,
               bool withStates = false);
    // A name outside the batch is a programming error and raises AutomationError.
    const Any& operator[](std::string_view name) const;
    bool Mixed(std::string_view name) const;  // the state is ambiguous
    bool Has(std::string_view name) const { return operator[](name).hasValue(); }

  private:
    std::size_t Index(std::string_view name) const;
    std::vector<const char*> FNames;
    mutable Sequence<Any> FValues;  // filled as asked when read name by name
    std::vector<bool> FMixed;
    Reference<css::beans::XPropertySet> FSingle;
    mutable std::vector<bool> FRead;
};

// The legacy and timing views of the animations on one slide, as PowerPoint 2000's AnimationSettings see
// them: one entry per shape that the main sequence animates.
struct TPptAnimation {
    bool Entrance = false;           // an entrance effect: the shape is animated
    int Order = 0;                   // 1-based among the animated shapes of the slide
    std::string PresetId;            // "ooo-entrance-fly-in"
    std::string PresetSubType;       // "from-left"
    int NodeType = 1;                // presentation::EffectNodeType of the first entrance effect
    double Delay = 0;                // its begin, seconds
    bool ShapeTarget = false;        // the shape itself animates (not only its paragraphs)
    std::vector<int> Paragraphs;     // paragraph targets, in the order they animate
    int MaxDepth = 0;                // deepest outline level of an animated paragraph, from 0
    std::optional<int> IterateType;  // text by paragraph 0, word 1, letter 2
};

struct TPptShapeData {
    Reference<css::drawing::XShape> Shape;
    Reference<css::uno::XInterface> Self;  // for comparing with the animations' targets
    std::optional<std::string> ShapeType;  // "com.sun.star.drawing.CustomShape"
    std::optional<std::string> Geometry;   // a custom shape's type ("mso-spt202" is a text box)
    std::shared_ptr<const TPropBatch> Fill;
    std::optional<TPropBatch> Line, Frame, Action, Legacy;
    // The whole text: one cursor over it, its characters, and what was read through it.
    Reference<css::text::XText> Body;
    Reference<css::text::XTextCursor> Whole;
    // A second cursor that selects spans of the text, with its property views (kept for the spans).
    Reference<css::text::XTextCursor> Probe;
    Reference<css::beans::XMultiPropertySet> ProbeValues;
    Reference<css::beans::XMultiPropertyStates> ProbeStates;
    std::optional<OUString> Text;
    std::optional<TPropBatch> Font, Para;
    // Per text portion: its characters and its character properties, read when the whole is mixed.
    std::optional<std::vector<std::pair<OUString, TPropBatch>>> Portions;
    // Per paragraph: its bullet, read for the bullet members.
    struct TBullet {
        std::int64_t Type = 0;
        std::int64_t Character = 0;
        std::int64_t NumberingType = 0;
        std::string Prefix, Suffix;
        std::int64_t StartValue = 1;
        std::int64_t Color = -1;  // util::Color, -1 follows the text
        std::int64_t RelativeSize = 100;
        std::string FontName;
        int Depth = 0;
    };
    std::optional<std::vector<TBullet>> Bullets;
};

struct TPptSlideData {
    Reference<css::drawing::XDrawPage> Page;
    std::optional<std::int64_t> ShapeCount;
    std::map<std::int64_t, std::shared_ptr<TPptShapeData>> Shapes;  // by index from 0
    std::optional<TPropBatch> Props;
    std::shared_ptr<const TPropBatch> Background;  // the fill in force: the slide's own, else its master's
    std::optional<bool> FollowsMaster;
    std::optional<std::string> MasterName;
    std::optional<std::vector<std::pair<Reference<css::uno::XInterface>, TPptAnimation>>> Animations;
};

struct TPptDoc {
    explicit TPptDoc(Reference<css::lang::XComponent> doc) : Doc(std::move(doc)) {}
    Reference<css::lang::XComponent> Doc;
    Reference<css::container::XIndexAccess> Pages;
    std::optional<std::int64_t> SlideCount;
    std::map<std::int64_t, std::shared_ptr<TPptSlideData>> Slides;  // by index from 0

    std::int64_t Count();
    // By index from 0; an index outside raises AutomationError.
    std::shared_ptr<TPptSlideData> Slide(std::int64_t index);
    std::int64_t ShapeCount(std::int64_t slide);
    std::shared_ptr<TPptShapeData> Shape(std::int64_t slide, std::int64_t index);
};
using TPptDocRef = std::shared_ptr<TPptDoc>;

// A shape of a slide, reached by its indexes from 0.
struct TPptShapeRef {
    TPptDocRef Doc;
    std::int64_t Slide = 0;
    std::int64_t Index = 0;
    std::shared_ptr<TPptShapeData> Data() const { return Doc->Shape(Slide, Index); }
    std::shared_ptr<TPptSlideData> SlideData() const { return Doc->Slide(Slide); }
};

// ImpressApplication.cpp
ObjectRef MakePptPresentation(const TPptDocRef& doc, std::int64_t designSlide = 0);
// ImpressSlides.cpp
ObjectRef MakePptSlides(const TPptDocRef& doc);
// The design template a slide shows, "" for none.
std::string DesignName(const TPptDocRef& doc, std::int64_t slide);
// ImpressShapes.cpp
ObjectRef MakePptShapes(const TPptDocRef& doc, std::int64_t slide);
ObjectRef MakePptColor(std::int64_t bgr);
ObjectRef MakePptSoundEffect(const std::string& soundUrl);
// The file name a sound URL names, "" for none.
std::string SoundName(const std::string& soundUrl);
// ImpressFill.cpp: the FillFormat of a shape or a background, over its batch of fill properties.
ObjectRef MakePptFill(std::shared_ptr<const TPropBatch> fill);
std::shared_ptr<const TPropBatch> ReadFill(const Reference<css::uno::XInterface>& object);
// ImpressText.cpp
bool HasTextFrame(const std::string& shapeType);
ObjectRef MakePptTextFrame(const TPptShapeRef& shape);
// ImpressAnimation.cpp
ObjectRef MakePptAnimationSettings(const TPptShapeRef& shape);

// The shape's service name, read once.
const std::string& ShapeTypeOf(TPptShapeData& shape);

}  // namespace quarnel::office::lo
