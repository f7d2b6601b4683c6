// PowerPoint's Shapes and Shape over the shapes of an Impress slide, with the members that are neither
// text nor fill nor animation: kind, name, place and size in points, line, and the click actions.
#include "platform/office/OfficeConstants.h"
#include "platform/office/impress/ImpressParts.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XMultiPropertyStates.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/LineStyle.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapeDescriptor.hpp>
#include <com/sun/star/presentation/ClickAction.hpp>
#include <rtl/uri.hxx>

#include <cctype>
#include <cstring>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// --- batches and the document's store ---------------------------------------------------------------

TPropBatch::TPropBatch(const Reference<uno::XInterface>& object, std::vector<const char*> names,
                       bool withStates)
    : FNames(std::move(names)) {
    // The position of a name in FNames is also its position in the request, in FValues, in FMixed
    // and in FRead, so these must keep the same order and length.
    Sequence<OUString> seq(static_cast<sal_Int32>(FNames.size()));
    for (std::size_t i = 0; i < FNames.size(); ++i) seq.getArray()[i] = OUString::createFromAscii(FNames[i]);
    // An object that takes several names at once is read here and now. Any other object is kept in
    // FSingle, and operator[] fetches each of its values when it is first asked for.
    Reference<beans::XMultiPropertySet> multi(object, UNO_QUERY);
    if (multi.is()) {
        FValues = multi->getPropertyValues(seq);
    } else {
        FSingle.set(object, UNO_QUERY_THROW);
        // operator[] later writes into this sequence by index, so it gets its full length now; its
        // elements stay void until then.
        FValues.realloc(seq.getLength());
        FRead.assign(FNames.size(), false);
    }
    // Without withStates all flags stay false, so Mixed answers false for a known name instead of
    // failing.
    FMixed.assign(FNames.size(), false);
    if (withStates) {
        // Asking for states requires the object to support XMultiPropertyStates; the query raises
        // when it does not.
        Reference<beans::XMultiPropertyStates> states(object, UNO_QUERY_THROW);
        const Sequence<beans::PropertyState> st = states->getPropertyStates(seq);
        // Both lengths bound the loop, so a reply shorter than the request leaves the remaining
        // flags false.
        for (sal_Int32 i = 0; i < st.getLength() && i < static_cast<sal_Int32>(FMixed.size()); ++i)
            FMixed[static_cast<std::size_t>(i)] = st[i] == beans::PropertyState_AMBIGUOUS_VALUE;
    }
}

std::size_t TPropBatch::Index(std::string_view name) const {
    // Names are matched exactly, case included.
    for (std::size_t i = 0; i < FNames.size(); ++i)
        if (name == FNames[i]) return i;
    throw AutomationError("property " + std::string(name) + " was not read");
}
const Any& TPropBatch::operator[](std::string_view name) const {
    const std::size_t i = Index(name);
    // The flag is set before the call, so a property that the object lacks is asked for once and
    // then stays void without another call.
    if (FSingle.is() && !FRead[i]) {
        FRead[i] = true;
        try {
            FValues.getArray()[i] = FSingle->getPropertyValue(OUString::createFromAscii(FNames[i]));
        } catch (const beans::UnknownPropertyException&) {
            // a property the object lacks reads as void, as in a batch
        }
    }
    // This catches a batch reply with fewer values than names, which Index alone would let
    // through.
    if (i >= static_cast<std::size_t>(FValues.getLength()))
        throw AutomationError("property " + std::string(name) + " was not read");
    return FValues[static_cast<sal_Int32>(i)];
}
bool TPropBatch::Mixed(std::string_view name) const { return FMixed[Index(name)]; }

// Reads the number of slides once. The page collection is bound on the way and kept, and Slide
// depends on that.
std::int64_t TPptDoc::Count() {
    if (!SlideCount) {
        if (!Pages.is()) {
            Reference<drawing::XDrawPagesSupplier> supplier(Doc, UNO_QUERY_THROW);
            Pages.set(supplier->getDrawPages(), UNO_QUERY_THROW);
        }
        SlideCount = Pages->getCount();
    }
    return *SlideCount;
}

std::shared_ptr<TPptSlideData> TPptDoc::Slide(std::int64_t index) {
    // Count() must run before the page is fetched below, because it is what binds Pages.
    if (index < 0 || index >= Count()) throw AutomationError("Slides.Item: index out of range");
    // References into a std::map stay valid when other entries are added, so slot can be held
    // across the calls below.
    auto& slot = Slides[index];
    if (!slot) {
        auto data = std::make_shared<TPptSlideData>();
        // The slot is filled only after the page has been fetched. If this raises, the slot stays
        // empty and the next call tries again.
        data->Page.set(Pages->getByIndex(static_cast<sal_Int32>(index)), UNO_QUERY_THROW);
        slot = data;
    }
    return slot;
}

std::int64_t TPptDoc::ShapeCount(std::int64_t slide) {
    auto s = Slide(slide);
    // The count is kept with the slide, so the range checks in Shape cost one call to the document
    // for each slide, not one for each shape.
    if (!s->ShapeCount) s->ShapeCount = s->Page->getCount();
    return *s->ShapeCount;
}

std::shared_ptr<TPptShapeData> TPptDoc::Shape(std::int64_t slide, std::int64_t index) {
    // ShapeCount goes through Slide, so a wrong slide index raises there with the slide message
    // before the shape index is compared with anything.
    if (index < 0 || index >= ShapeCount(slide)) throw AutomationError("Shapes.Item: index out of range");
    auto s = Slide(slide);
    auto& slot = s->Shapes[index];
    if (!slot) {
        auto data = std::make_shared<TPptShapeData>();
        data->Shape.set(s->Page->getByIndex(static_cast<sal_Int32>(index)), UNO_QUERY_THROW);
        // UNO defines the identity of an object by its XInterface, so that is the reference to
        // keep for comparisons.
        data->Self.set(data->Shape, UNO_QUERY);
        slot = data;
    }
    return slot;
}

const std::string& ShapeTypeOf(TPptShapeData& shape) {
    // The descriptor is the one call that names a shape's kind; its deprecation points to services
    // that take several calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!shape.ShapeType) shape.ShapeType = ToUtf8(shape.Shape->getShapeType());
#pragma GCC diagnostic pop
    return *shape.ShapeType;
}

namespace {

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A custom shape's geometry type, read once: it tells a text box (mso-spt202, what a .ppt text box
// becomes) and word art from other auto shapes.
const std::string& GeometryOf(TPptShapeData& shape) {
    // Callers check for a CustomShape first, as CustomShapeGeometry belongs to that kind. When no
    // type is found the empty string is kept too, so the shape is not asked again.
    if (!shape.Geometry) {
        std::string type;
        Sequence<beans::PropertyValue> geometry;
        if (Props(shape.Shape)->getPropertyValue("CustomShapeGeometry") >>= geometry)
            for (const auto& p : geometry)
                if (p.Name == "Type") type = AnyText(p.Value);
        shape.Geometry = type;
    }
    return *shape.Geometry;
}

// Maps the service name to PowerPoint's number for the kind. Only a custom shape needs a further
// read, through GeometryOf, because its service name does not tell a text box or word art from
// other shapes.
std::int64_t MsoShapeType(TPptShapeData& shape) {
    const std::string& t = ShapeTypeOf(shape);
    // This test must come before the kind is cut out: com.sun.star.presentation.GraphicObjectShape
    // is a placeholder, but its last part alone would make it a picture.
    if (StartsWith(t, "com.sun.star.presentation.")) return msoPlaceholder;
    // Takes the part after the last dot: com.sun.star.drawing.LineShape gives LineShape. Without a
    // dot, npos + 1 wraps to 0 and the whole name is taken.
    const std::string kind = t.substr(t.find_last_of('.') + 1);
    if (kind == "TextShape") return msoTextBox;
    if (kind == "CustomShape") {
        const std::string& g = GeometryOf(shape);
        if (g == "mso-spt202") return msoTextBox;
        if (StartsWith(g, "fontwork")) return msoTextEffect;
        return msoAutoShape;
    }
    if (kind == "LineShape" || kind == "ConnectorShape" || kind == "MeasureShape") return msoLine;
    if (kind == "PolyLineShape" || kind == "PolyPolygonShape" || kind == "OpenBezierShape" ||
        kind == "ClosedBezierShape" || kind == "PolyPolygonBezierShape" || kind == "OpenFreeHandShape" ||
        kind == "ClosedFreeHandShape")
        return msoFreeform;
    if (kind == "GraphicObjectShape") return msoPicture;
    if (kind == "GroupShape") return msoGroup;
    if (kind == "TableShape") return msoTable;
    if (kind == "MediaShape") return msoMedia;
    if (kind == "OLE2Shape" || kind == "PluginShape" || kind == "AppletShape" || kind == "FrameShape")
        return msoEmbeddedOLEObject;
    // Plain drawing shapes such as RectangleShape and EllipseShape end here, and so does a kind
    // that no test above names.
    return msoAutoShape;
}

// PowerPoint answers these members with MsoTriState numbers, -1 for true and 0 for false, and not
// with a Boolean.
Variant Tri(bool b) { return Variant(std::int64_t{b ? msoTrue : msoFalse}); }

// --- colour, sound, hyperlink -----------------------------------------------------------------------

class TPptColor : public TUnoObject {
  public:
    explicit TPptColor(std::int64_t bgr) : FBgr(bgr) {}

  protected:
    std::string TypeName() const override { return "ColorFormat"; }
    // The default value is the same number as RGB, so a script may compare the colour object
    // itself with a number.
    Variant DoDefault() override { return Variant(FBgr); }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "rgb") return Variant(FBgr);
        if (key == "type") return Variant(msoColorTypeRGB);
        Unknown(key);
    }
    // The object holds a plain number and no UNO reference, so there is nothing to let go.
    void DropRefs() override {}

  private:
    std::int64_t FBgr;
};

class TPptSoundEffect : public TUnoObject {
  public:
    explicit TPptSoundEffect(std::string url) : FUrl(std::move(url)) {}

  protected:
    std::string TypeName() const override { return "SoundEffect"; }
    Variant DoGet(const std::string& key, const Args&) override {
        // An empty URL is how the callers say that there is no sound; Name is then empty as well.
        if (key == "type") return Variant(FUrl.empty() ? ppSoundNone : ppSoundFile);
        if (key == "name") return Variant(SoundName(FUrl));
        Unknown(key);
    }
    void DropRefs() override {}

  private:
    std::string FUrl;
};

class TPptHyperlink : public TUnoObject {
  public:
    TPptHyperlink(std::string address, std::string subAddress)
        : FAddress(std::move(address)), FSubAddress(std::move(subAddress)) {}

  protected:
    std::string TypeName() const override { return "Hyperlink"; }
    Variant DoDefault() override { return Variant(FAddress); }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "address") return Variant(FAddress);
        if (key == "subaddress") return Variant(FSubAddress);
        // Impress keeps no tip for a shape's link: PowerPoint's value for one never set.
        if (key == "screentip" || key == "texttodisplay") return Variant(std::string());
        Unknown(key);
    }
    void DropRefs() override {}

  private:
    std::string FAddress, FSubAddress;
};

// --- actions ----------------------------------------------------------------------------------------

// A target with a scheme of its own (http:, mailto:, file:) is a hyperlink in PowerPoint, however
// Impress files it: a .ppt written by Impress brings a link to a document back as a program to run.
bool IsUrl(const std::string& target) {
    // A colon at position 1 is a drive letter, as in C:\tools\run.exe, so a scheme needs at least
    // two characters before it.
    const auto colon = target.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    // A space, slash or digit before the colon rules a scheme out, so "my dir/a:b" stays a
    // program. The cast is needed because isalpha is undefined for negative values, which bytes of
    // UTF-8 text can be where char is signed.
    for (std::size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(target[i])) && target[i] != '+' && target[i] != '-' &&
            target[i] != '.')
            return false;
    return true;
}

// What one ActionSetting shows, already in PowerPoint's terms. A default one means no action, no
// link and no sound, and it also serves for the mouse-over setting.
struct TAction {
    std::int64_t Action = ppActionNone;
    std::string Address, SubAddress, Run, Sound;
};

// Turns the OnClick and Bookmark properties into one TAction. The batch must hold both names, or
// the lookup raises AutomationError.
TAction ClickActionOf(const TPropBatch& b) {
    TAction a;
    // A void OnClick gives the default, no action.
    if (!b.Has("OnClick")) return a;
    const auto click = static_cast<presentation::ClickAction>(AnyLong(b["OnClick"]));
    // Bookmark is one text whose meaning depends on the click action: a slide or object, a
    // document, a program, a macro or a sound.
    const std::string target = AnyText(b["Bookmark"]);
    // Splits the target at its first '#': "deck.odp#Slide 2" gives the address "deck.odp" and the
    // sub-address "Slide 2". Without a '#' the whole target is the address, since substr takes
    // npos as up to the end.
    const auto link = [&] {
        a.Action = ppActionHyperlink;
        const auto hash = target.find('#');
        a.Address = target.substr(0, hash);
        if (hash != std::string::npos) a.SubAddress = target.substr(hash + 1);
    };
    switch (click) {
        case presentation::ClickAction_NEXTPAGE:
            a.Action = ppActionNextSlide;
            break;
        case presentation::ClickAction_PREVPAGE:
            a.Action = ppActionPreviousSlide;
            break;
        case presentation::ClickAction_FIRSTPAGE:
            a.Action = ppActionFirstSlide;
            break;
        case presentation::ClickAction_LASTPAGE:
            a.Action = ppActionLastSlide;
            break;
        case presentation::ClickAction_STOPPRESENTATION:
            a.Action = ppActionEndShow;
            break;
        case presentation::ClickAction_BOOKMARK:
            // a slide or object of this presentation: PowerPoint gives it as a sub-address only
            a.Action = ppActionHyperlink;
            a.SubAddress = target;
            break;
        case presentation::ClickAction_DOCUMENT:
            link();
            break;
        case presentation::ClickAction_PROGRAM:
            // The same click action covers real programs and links, so the target decides:
            // "mailto:" before a name makes a hyperlink, while a path with a drive letter is run.
            if (IsUrl(target)) {
                link();
            } else {
                a.Action = ppActionRunProgram;
                a.Run = target;
            }
            break;
        case presentation::ClickAction_MACRO:
            a.Action = ppActionRunMacro;
            a.Run = target;
            break;
        case presentation::ClickAction_VERB:
            a.Action = ppActionOLEVerb;
            break;
        case presentation::ClickAction_SOUND:
            a.Sound = target;
            break;  // PowerPoint: no action, a sound
        default:
            break;  // none; hiding on click has no PowerPoint action
    }
    return a;
}

// Holds a finished copy of the action, so answering its members needs neither the shape nor the
// store.
class TPptActionSetting : public TUnoObject {
  public:
    explicit TPptActionSetting(TAction action) : FAction(std::move(action)) {}

  protected:
    std::string TypeName() const override { return "ActionSetting"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "action") return Variant(FAction.Action);
        // A Hyperlink is handed out for every action; for one that is not a link, both of its
        // addresses are empty.
        if (key == "hyperlink") return NewObject<TPptHyperlink>(FAction.Address, FAction.SubAddress);
        if (key == "soundeffect") return Variant(MakePptSoundEffect(FAction.Sound));
        if (key == "run") return Variant(FAction.Run);
        // Impress highlights nothing on a click and names no custom show.
        if (key == "animateaction") return Variant(msoFalse);
        if (key == "slideshowname") return Variant(std::string());
        Unknown(key);
    }
    void DropRefs() override {}

  private:
    TAction FAction;
};

class TPptActionSettings : public TUnoCollection {
  public:
    explicit TPptActionSettings(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "ActionSettings"; }
    // The two items are the mouse click and the mouse passing over, and they are there whether or
    // not the shape has an action.
    std::int64_t Count() override { return 2; }
    ObjectRef Item(std::int64_t index) override {
        if (index == ppMouseClick) {
            auto data = FShape.Data();
            // The two properties are read at the first request and kept with the shape, so a later
            // ActionSettings object over the same store does not ask again.
            if (!data->Action) data->Action = TPropBatch(data->Shape, {"OnClick", "Bookmark"});
            return std::make_shared<TPptActionSetting>(ClickActionOf(*data->Action));
        }
        // Impress has no actions on the mouse passing over a shape.
        if (index == ppMouseOver) return std::make_shared<TPptActionSetting>(TAction{});
        // A null reference says that there is no item with this index, as in TPptShapes.
        return nullptr;
    }
    // The indexes remain, but Data() goes through Doc and must not be called after this.
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

// --- line -------------------------------------------------------------------------------------------

class TPptLine : public TUnoObject {
  public:
    explicit TPptLine(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "LineFormat"; }
    Variant DoGet(const std::string& key, const Args&) override {
        auto data = FShape.Data();
        // The four line properties come in one batch at the first request for any member, and are
        // kept with the shape for other LineFormat objects.
        if (!data->Line)
            data->Line = TPropBatch(data->Shape, {"LineStyle", "LineColor", "LineWidth", "LineTransparence"});
        const TPropBatch& b = *data->Line;
        // A void LineStyle counts as no line, just as LineStyle_NONE does.
        const bool visible = b.Has("LineStyle") && AnyLong(b["LineStyle"]) != drawing::LineStyle_NONE;
        if (key == "visible") return Tri(visible);
        if (key == "forecolor")
            return Variant(MakePptColor(b.Has("LineColor") ? RgbToBgr(AnyLong(b["LineColor"])) : 0));
        // A hairline shows as three quarters of a point.
        if (key == "weight") {
            // A void width becomes 0 and so is reported as 0.75 too.
            const double w = b.Has("LineWidth") ? HmmToTwipPoints(AnyReal(b["LineWidth"])) : 0;
            return Variant(w > 0 ? w : 0.75);
        }
        // Every dashed line answers with the one value msoLineDash, whatever its dash pattern; the
        // line's own dash is not read.
        if (key == "dashstyle")
            return Variant(b.Has("LineStyle") && AnyLong(b["LineStyle"]) == drawing::LineStyle_DASH
                               ? msoLineDash
                               : msoLineSolid);
        if (key == "style") return Variant(msoLineSingle);
        // The percentage becomes a fraction: 40 gives 0.4, and a void value gives 0, fully opaque.
        if (key == "transparency")
            return Variant(b.Has("LineTransparence") ? AnyReal(b["LineTransparence"]) / 100.0 : 0.0);
        Unknown(key);
    }
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

// --- the shape --------------------------------------------------------------------------------------

class TPptShape : public TUnoObject {
  public:
    explicit TPptShape(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "Shape"; }
    // The default member is the name, answered by the same path as an explicit request for it.
    Variant DoDefault() override { return DoGet("name", {}); }
    Variant DoGet(const std::string& key, const Args& args) override {
        // Fetched for every key, so a shape index out of range raises here even for a member that
        // would not use the data.
        auto data = FShape.Data();
        if (key == "hastextframe") return Tri(HasTextFrame(ShapeTypeOf(*data)));
        if (key == "textframe") return Variant(MakePptTextFrame(FShape));
        if (key == "animationsettings") return Variant(MakePptAnimationSettings(FShape));
        if (key == "actionsettings") return ItemOrSelf(std::make_shared<TPptActionSettings>(FShape), args);
        if (key == "fill") {
            // The batch is shared with the FillFormat, which can go on answering after this object
            // has dropped its references.
            if (!data->Fill) data->Fill = ReadFill(data->Shape);
            return Variant(MakePptFill(data->Fill));
        }
        if (key == "line") return NewObject<TPptLine>(FShape);
        if (key == "type") return Variant(MsoShapeType(*data));
        // The name, place, size and rotation are asked of the shape each time and not kept, unlike
        // its fill and line. A shape without XNamed has an empty name.
        if (key == "name") {
            Reference<container::XNamed> named(data->Shape, UNO_QUERY);
            return Variant(named.is() ? ToUtf8(named->getName()) : std::string());
        }
        // Hundredths of a millimetre become points: 2540 is one inch, or 72 points.
        if (key == "left") return Variant(HmmToTwipPoints(data->Shape->getPosition().X));
        if (key == "top") return Variant(HmmToTwipPoints(data->Shape->getPosition().Y));
        if (key == "width") return Variant(HmmToTwipPoints(data->Shape->getSize().Width));
        if (key == "height") return Variant(HmmToTwipPoints(data->Shape->getSize().Height));
        if (key == "rotation") {
            // Impress counts hundredths of a degree anticlockwise and PowerPoint degrees
            // clockwise, so the angle is taken from a full turn: 9000 gives 27000, or 270 degrees.
            // The outer % turns 36000 back into 0, and it also brings a negative angle into range:
            // -9000 gives 45000, then 9000, or 90 degrees.
            const std::int64_t angle = AnyLong(Props(data->Shape)->getPropertyValue("RotateAngle"));
            return Variant(static_cast<double>((36000 - angle % 36000) % 36000) / 100.0);
        }
        Unknown(key);
    }
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

// Makes a new Shape object for each request. Two objects for the same index still share one
// TPptShapeData through the store, so what one has read the other finds there.
class TPptShapes : public TUnoCollection {
  public:
    TPptShapes(TPptDocRef doc, std::int64_t slide) : FDoc(std::move(doc)), FSlide(slide) {}

  protected:
    std::string TypeName() const override { return "Shapes"; }
    std::int64_t Count() override { return FDoc->ShapeCount(FSlide); }
    ObjectRef Item(std::int64_t index) override {
        // Indexes from scripts start at 1 and those in the store at 0, so item 1 is shape 0. The
        // check here answers a wrong index with null before the store could raise.
        if (index < 1 || index > Count()) return nullptr;
        return std::make_shared<TPptShape>(TPptShapeRef{FDoc, FSlide, index - 1});
    }
    void DropRefs() override { FDoc.reset(); }

  private:
    TPptDocRef FDoc;
    std::int64_t FSlide;
};

}  // namespace

// Lists the kinds that cannot hold text, so a kind not listed here counts as having a text frame.
bool HasTextFrame(const std::string& shapeType) {
    static const char* const without[] = {
        "LineShape",   "ConnectorShape", "MeasureShape", "GraphicObjectShape", "OLE2Shape",
        "ChartShape",  "GroupShape",     "TableShape",   "MediaShape",         "PluginShape",
        "AppletShape", "FrameShape",     "PageShape",    "CalcShape"};
    // Only the last part of the name is compared, so the drawing and the presentation service of
    // the same kind get the same answer: both kinds of GraphicObjectShape have no text frame.
    const std::string kind = shapeType.substr(shapeType.find_last_of('.') + 1);
    for (const char* w : without)
        if (kind == w) return false;
    return true;
}

ObjectRef MakePptShapes(const TPptDocRef& doc, std::int64_t slide) {
    return std::make_shared<TPptShapes>(doc, slide);
}
ObjectRef MakePptColor(std::int64_t bgr) { return std::make_shared<TPptColor>(bgr); }
ObjectRef MakePptSoundEffect(const std::string& soundUrl) {
    return std::make_shared<TPptSoundEffect>(soundUrl);
}

std::string SoundName(const std::string& soundUrl) {
    if (soundUrl.empty()) return {};
    // Keeps what follows the last slash, then decodes it: "sounds/My%20Song.wav" gives
    // "My%20Song.wav" and then "My Song.wav". A name without a slash is taken whole. The cut comes
    // before the decoding, so an encoded slash inside the name does not split it.
    std::string name = soundUrl.substr(soundUrl.find_last_of('/') + 1);
    // file URLs are percent-encoded
    const OUString decoded =
        rtl::Uri::decode(FromUtf8(name), rtl_UriDecodeWithCharset, RTL_TEXTENCODING_UTF8);
    // When decoding gives nothing, the name is returned as it stood in the URL.
    return decoded.isEmpty() ? name : ToUtf8(decoded);
}

}  // namespace quarnel::office::lo
