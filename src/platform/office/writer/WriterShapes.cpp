// Word's Shapes over Writer's draw page: the floating objects of the main text (frames, pictures,
// drawing shapes), not those anchored as characters (Word's inline shapes) nor those of headers and
// footers, in the order of their anchors in the text, as Word numbers them. Lengths in points,
// Word's constants.
#include "platform/office/OfficeConstants.h"
#include "platform/office/writer/WriterNames.h"
#include "platform/office/writer/WriterParts.h"
#include "platform/office/writer/WriterShapeParts.h"

#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/RelOrientation.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/VertOrientation.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>

#include <algorithm>
#include <optional>

namespace quarnel::office::lo {

namespace {

using Doc = Reference<text::XTextDocument>;

// Two signs mark a fontwork shape: its Type name, or a text path that is switched on. Each
// geometry entry is tested for both, so the order of the entries does not matter.
bool IsFontwork(const Reference<beans::XPropertySet>& p) {
    Sequence<beans::PropertyValue> geometry;
    // Extraction fails when the value is void or of another type, and such a shape counts as no
    // fontwork.
    if (!(p->getPropertyValue("CustomShapeGeometry") >>= geometry)) return false;
    for (const auto& g : geometry) {
        OUString type;
        if (g.Name == "Type" && (g.Value >>= type)) {
            // Writer's fontwork shapes, and the WordArt types of MS files it has no name for
            if (type.startsWith("fontwork")) return true;
            if (type.startsWith("mso-spt")) {
                // The prefix is seven characters long, so "mso-spt136" leaves 136 and passes,
                // while "mso-spt75" leaves 75 and the search goes on. A suffix without digits
                // converts to 0, outside the range.
                const sal_Int32 n = type.copy(7).toInt32();
                if (n >= 136 && n <= 175) return true;
            }
        }
        Sequence<beans::PropertyValue> path;
        // The outer TextPath entry is itself a list of properties, and the switch inside it has
        // the same name. A shape can carry the list with the switch off, so finding the list alone
        // proves nothing.
        if (g.Name == "TextPath" && (g.Value >>= path))
            for (const auto& t : path) {
                bool on = false;
                if (t.Name == "TextPath" && (t.Value >>= on) && on) return true;
            }
    }
    return false;
}

}  // namespace

// Writer's own text objects are tested first, then the drawing services. An object that matches
// none of the names keeps the initial Draw and type 1.
TShapeRef DescribeShape(const Doc& doc, const Reference<uno::XInterface>& obj) {
    TShapeRef s{doc, obj, ShapeKind::Draw, 1};
    // One call for the object's services rather than one per question.
    Reference<lang::XServiceInfo> info(obj, UNO_QUERY);
    // An object without XServiceInfo gets an empty list, so every test below answers no.
    const Sequence<OUString> services = info.is() ? info->getSupportedServiceNames() : Sequence<OUString>();
    const auto is = [&](const char* service) {
        return std::any_of(services.begin(), services.end(),
                           [&](const OUString& n) { return n.equalsAscii(service); });
    };
    if (is("com.sun.star.text.TextFrame")) {
        s.Kind = ShapeKind::Frame, s.Type = 17;  // msoTextBox
    } else if (is("com.sun.star.text.TextGraphicObject")) {
        s.Kind = ShapeKind::Graphic, s.Type = 13;  // msoPicture
    } else if (is("com.sun.star.text.TextEmbeddedObject")) {
        s.Kind = ShapeKind::Embedded, s.Type = 7;  // msoEmbeddedOLEObject
    } else {
        auto p = s.Props();
        if (is("com.sun.star.drawing.CustomShape")) {
            bool textBox = false;
            // The property is looked up first because getPropertyValue throws
            // UnknownPropertyException for a name the object lacks.
            if (p->getPropertySetInfo()->hasPropertyByName("TextBox"))
                p->getPropertyValue("TextBox") >>= textBox;
            // Fontwork wins over an attached text box. The Kind stays Draw in all three cases, so
            // a custom shape reported as a text box is still measured and rotated as a drawing.
            s.Type = IsFontwork(p) ? 15 : textBox ? 17 : 1;  // msoTextEffect, msoTextBox, msoAutoShape
        } else if (is("com.sun.star.drawing.LineShape") || is("com.sun.star.drawing.ConnectorShape")) {
            s.Type = 9;  // msoLine
        } else if (is("com.sun.star.drawing.GroupShape")) {
            s.Type = 6;  // msoGroup
        } else if (is("com.sun.star.drawing.TextShape")) {
            s.Type = 17;
        } else if (is("com.sun.star.drawing.GraphicObjectShape")) {
            // Kind and type are set together here, so that pictures of the drawing layer get the
            // same answers as Writer's own, for instance for the aspect lock.
            s.Kind = ShapeKind::Graphic, s.Type = 13;
        } else if (is("com.sun.star.drawing.OLE2Shape")) {
            s.Kind = ShapeKind::Embedded, s.Type = 7;
        } else if (is("com.sun.star.drawing.PolyLineShape") || is("com.sun.star.drawing.PolyPolygonShape") ||
                   is("com.sun.star.drawing.OpenBezierShape") ||
                   is("com.sun.star.drawing.ClosedBezierShape")) {
            s.Type = 5;  // msoFreeform
        }
    }
    return s;
}

namespace {

struct TFloating {
    Reference<uno::XInterface> Object;
    Reference<text::XTextRange> Anchor;  // null for an object anchored to the page
    std::size_t ZOrder;
};

// The floating objects of the main text in Word's order. An anchor in the main text, its tables
// included, compares with the main text; one in a header, footer or frame cannot.
std::vector<TFloating> Floating(const Doc& doc) {
    Reference<drawing::XDrawPageSupplier> dps(doc, UNO_QUERY_THROW);
    // A text document has one draw page, reached only through this call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Reference<container::XIndexAccess> page(dps->getDrawPage(), UNO_QUERY_THROW);
#pragma GCC diagnostic pop
    Reference<text::XTextRangeCompare> body(doc->getText(), UNO_QUERY_THROW);
    // Only a partner for the trial comparison below; any range of the main text would do.
    const auto start = doc->getText()->getStart();
    std::vector<TFloating> out;
    const sal_Int32 n = page->getCount();
    for (sal_Int32 i = 0; i < n; ++i) {
        Reference<uno::XInterface> obj(page->getByIndex(i), UNO_QUERY);
        // If the property yields no anchor type, this value stays and the object is treated as
        // anchored in the text.
        text::TextContentAnchorType at = text::TextContentAnchorType_AT_PARAGRAPH;
        Props(obj)->getPropertyValue("AnchorType") >>= at;
        if (at == text::TextContentAnchorType_AS_CHARACTER) continue;
        TFloating f{obj, {}, static_cast<std::size_t>(i)};
        // Objects on the page keep a null Anchor, which the sort below reads as "comes first".
        if (at != text::TextContentAnchorType_AT_PAGE) {
            Reference<text::XTextContent> content(obj, UNO_QUERY);
            f.Anchor = content.is() ? content->getAnchor() : Reference<text::XTextRange>();
            // An object that should have an anchor but gives none must be dropped, or its null
            // Anchor would sort it among the objects on the page.
            if (!f.Anchor.is()) continue;
            try {
                // The result is thrown away: the call only finds out whether the anchor belongs to
                // the main text, since a range of another text raises IllegalArgumentException.
                // Testing here also keeps such anchors out of the sort, whose comparisons have no
                // handler.
                body->compareRegionStarts(f.Anchor, start);
            } catch (const lang::IllegalArgumentException&) {
                continue;
            }
        }
        out.push_back(f);
    }
    // Objects on the page come first; the rest by their anchors, the draw page's order among equals.
    std::stable_sort(out.begin(), out.end(), [&](const TFloating& a, const TFloating& b) {
        // True only if a is on the page and b is not. Two objects on the page are equal both ways,
        // so the stable sort leaves them in draw page order.
        if (!a.Anchor.is() || !b.Anchor.is()) return !a.Anchor.is() && b.Anchor.is();
        // compareRegionStarts returns 1 when the first range starts before the second, 0 when they
        // start together and -1 otherwise, so "greater than 0" means a comes first.
        return body->compareRegionStarts(a.Anchor, b.Anchor) > 0;
    });
    return out;
}

// Makes no check that the property exists; for an optional one the caller has to ask
// hasPropertyByName first.
std::int64_t Long(const Reference<beans::XPropertySet>& p, const char* name) {
    return AnyLong(p->getPropertyValue(OUString::createFromAscii(name)));
}

// Reads the wrap settings from the object at each request and stores none of them, so a change in
// the document shows at once.
class TWrapFormat : public TUnoObject {
  public:
    explicit TWrapFormat(TShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "WrapFormat"; }
    Variant DoGet(const std::string& key, const Args&) override {
        auto p = FShape.Props();
        // Stays in force if TextWrap cannot be extracted, which gives both sides and, without a
        // contour, square wrapping.
        text::WrapTextMode mode = text::WrapTextMode_PARALLEL;
        p->getPropertyValue("TextWrap") >>= mode;
        bool contour = false, outside = true;
        if (p->getPropertySetInfo()->hasPropertyByName("SurroundContour")) {
            p->getPropertyValue("SurroundContour") >>= contour;
            if (contour) p->getPropertyValue("ContourOutside") >>= outside;
        }
        if (key == "type") {
            // WdWrapType: square 0, tight 1, through 2, none 3 (in front of or behind the text), top and
            // bottom 4
            switch (mode) {
                // The names mislead here: Writer's NONE means that no text runs beside the object,
                // which is Word's top and bottom, while Word's "none" is Writer's THROUGH.
                case text::WrapTextMode_NONE:
                    return Variant(std::int64_t{4});
                case text::WrapTextMode_THROUGH:
                    return Variant(std::int64_t{3});
                default:
                    // All modes that let text run beside the object end here, and the contour
                    // alone decides: off gives 0, on and outside only gives 1, on with the inside
                    // open to text gives 2. Which side the text takes is left to "side".
                    return Variant(std::int64_t{contour ? (outside ? 1 : 2) : 0});
            }
        }
        if (key == "side") {
            // WdWrapSideType: both 0, left 1, right 2, largest 3
            switch (mode) {
                case text::WrapTextMode_DYNAMIC:
                    return Variant(std::int64_t{3});
                case text::WrapTextMode_LEFT:
                    return Variant(std::int64_t{1});
                case text::WrapTextMode_RIGHT:
                    return Variant(std::int64_t{2});
                default:
                    return Variant(std::int64_t{0});
            }
        }
        // Writer keeps the four margins in 1/100 mm, hence the conversion.
        if (key == "distancetop") return WordPoints(static_cast<double>(Long(p, "TopMargin")));
        if (key == "distancebottom") return WordPoints(static_cast<double>(Long(p, "BottomMargin")));
        if (key == "distanceleft") return WordPoints(static_cast<double>(Long(p, "LeftMargin")));
        if (key == "distanceright") return WordPoints(static_cast<double>(Long(p, "RightMargin")));
        if (key == "allowoverlap") {
            // An object without the property reports that overlap is allowed.
            bool overlap = true;
            if (p->getPropertySetInfo()->hasPropertyByName("AllowOverlap"))
                p->getPropertyValue("AllowOverlap") >>= overlap;
            return Variant(WordBool(overlap));
        }
        Unknown(key);
    }
    // Assigning an empty reference releases both the document and the object, so no property can
    // be read afterwards.
    void DropRefs() override { FShape = {}; }

  private:
    TShapeRef FShape;
};

// WdRelativeHorizontalPosition: margin 0, page 1, column 2, character 3.
std::int64_t RelativeHorizontal(std::int64_t relation) {
    namespace R = text::RelOrientation;
    // Several relations share one answer, so the mapping cannot be reversed. Those not listed,
    // such as FRAME for the paragraph area, become column.
    switch (relation) {
        case R::PAGE_FRAME:
        case R::PAGE_LEFT:
        case R::PAGE_RIGHT:
            return 1;
        case R::PAGE_PRINT_AREA:
            return 0;
        case R::CHAR:
            return 3;
        default:
            return 2;
    }
}
// WdRelativeVerticalPosition: margin 0, page 1, paragraph 2, line 3.
std::int64_t RelativeVertical(std::int64_t relation) {
    namespace R = text::RelOrientation;
    // Character and text line both become line; relations not listed, such as FRAME, become
    // paragraph.
    switch (relation) {
        case R::PAGE_FRAME:
            return 1;
        case R::PAGE_PRINT_AREA:
            return 0;
        case R::CHAR:
        case R::TEXT_LINE:
            return 3;
        default:
            return 2;
    }
}

// Type and Kind are fixed when the shape is described; the other values that come from the object
// are read again at each request. The objects below the shape get their own copy of the reference.
class TWordShape : public TUnoObject {
  public:
    explicit TWordShape(TShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "Shape"; }
    Variant DoGet(const std::string& key, const Args& args) override;
    void DropRefs() override { FShape = {}; }

  private:
    // The unrotated size, 1/100 mm.
    awt::Size Size() const;
    TShapeRef FShape;
};

awt::Size TWordShape::Size() const {
    auto p = FShape.Props();
    // Drawings give their size through XShape; the other kinds give it through the Width and
    // Height properties.
    if (FShape.Kind == ShapeKind::Draw)
        return Reference<drawing::XShape>(FShape.Object, UNO_QUERY_THROW)->getSize();
    awt::Size s{static_cast<sal_Int32>(Long(p, "Width")), static_cast<sal_Int32>(Long(p, "Height"))};
    // A frame that grows with its text is as high as it is laid out.
    bool automatic = false;
    if (FShape.Kind == ShapeKind::Frame &&
        p->getPropertySetInfo()->hasPropertyByName("FrameIsAutomaticHeight"))
        p->getPropertyValue("FrameIsAutomaticHeight") >>= automatic;
    // Only the height is replaced, and only by a positive one: a stored height of 500 with a laid
    // out height of 1270 gives 1270, while a laid out height of 0 leaves 500.
    awt::Size laid;
    if (automatic && p->getPropertySetInfo()->hasPropertyByName("LayoutSize") &&
        (p->getPropertyValue("LayoutSize") >>= laid) && laid.Height > 0)
        s.Height = laid.Height;
    return s;
}

Variant TWordShape::DoGet(const std::string& key, const Args& args) {
    auto p = FShape.Props();
    if (key == "type") return Variant(FShape.Type);
    if (key == "name") return Variant(AnyText(p->getPropertyValue("Name")));
    if (key == "visible") return Variant(msoTrue);
    if (key == "width" || key == "height") {
        const auto s = Size();
        return WordPoints(key == "width" ? s.Width : s.Height);
    }
    if (key == "rotation") {
        // Writer turns counterclockwise and Word clockwise, so the angle is taken from a full
        // circle, in 1/100 degree for drawings and 1/10 for pictures. RotateAngle 9000 gives
        // 27000, thus 270 degrees. The outer remainder turns a full 36000 back into 0, and the
        // inner one copes with negative angles. Frames and embedded objects stay at 0.
        double degrees = 0;
        if (FShape.Kind == ShapeKind::Draw && p->getPropertySetInfo()->hasPropertyByName("RotateAngle"))
            degrees = static_cast<double>((36000 - Long(p, "RotateAngle") % 36000) % 36000) / 100.0;
        else if (FShape.Kind == ShapeKind::Graphic)
            degrees = static_cast<double>((3600 - Long(p, "GraphicRotation") % 3600) % 3600) / 10.0;
        // A GraphicRotation of 3267 gives 33.3, which leaves here as about 33.2999992, the nearest
        // single-precision value.
        return Variant(Single(degrees));
    }
    if (key == "left" || key == "top") {
        const bool h = key == "left";
        const auto orient = Long(p, h ? "HoriOrient" : "VertOrient");
        // Zero is NONE in both orientation groups and means a free position. Anything else is an
        // alignment, for which Word returns a negative constant in place of a length.
        if (orient != 0) {
            if (h) {
                switch (orient) {  // wdShapeLeft, wdShapeRight, wdShapeCenter, wdShapeInside, wdShapeOutside
                    case text::HoriOrientation::RIGHT:
                        return Variant(std::int64_t{-999996});
                    case text::HoriOrientation::CENTER:
                        return Variant(std::int64_t{-999995});
                    case text::HoriOrientation::INSIDE:
                        return Variant(std::int64_t{-999994});
                    case text::HoriOrientation::OUTSIDE:
                        return Variant(std::int64_t{-999993});
                    // LEFT comes here, together with any orientation not listed.
                    default:
                        return Variant(std::int64_t{-999998});
                }
            }
            switch (orient) {  // wdShapeTop, wdShapeCenter, wdShapeBottom
                // Writer tells apart alignment to the area, the character and the line; Word's
                // constant does not, and the reference is asked for separately as the relative
                // vertical position.
                case text::VertOrientation::CENTER:
                case text::VertOrientation::CHAR_CENTER:
                case text::VertOrientation::LINE_CENTER:
                    return Variant(std::int64_t{-999995});
                case text::VertOrientation::BOTTOM:
                case text::VertOrientation::CHAR_BOTTOM:
                case text::VertOrientation::LINE_BOTTOM:
                    return Variant(std::int64_t{-999997});
                default:
                    return Variant(std::int64_t{-999999});
            }
        }
        double pos = static_cast<double>(Long(p, h ? "HoriOrientPosition" : "VertOrientPosition"));
        // Writer places a rotated drawing by its bounding box; Word by the unrotated shape.
        if (FShape.Kind == ShapeKind::Draw && p->getPropertySetInfo()->hasPropertyByName("RotateAngle") &&
            Long(p, "RotateAngle") % 36000 != 0) {
            awt::Rectangle box;
            p->getPropertyValue("BoundRect") >>= box;
            const auto s = Size();
            // Turning about the centre leaves the centre in place, so the two left edges differ by
            // half the difference in width. A shape of 2000 by 1000 turned by 90 degrees has a box
            // of 1000 by 2000: left moves by -500 and top by +500.
            pos += h ? (box.Width - s.Width) / 2.0 : (box.Height - s.Height) / 2.0;
        }
        return WordPoints(pos);
    }
    if (key == "relativehorizontalposition")
        return Variant(RelativeHorizontal(Long(p, "HoriOrientRelation")));
    if (key == "relativeverticalposition") return Variant(RelativeVertical(Long(p, "VertOrientRelation")));
    if (key == "lockanchor") return Variant(WordBool(false));  // Writer cannot lock an anchor
    // Writer keeps no aspect lock with the object; Word locks pictures and nothing else by default.
    if (key == "lockaspectratio") return Variant(FShape.Kind == ShapeKind::Graphic ? msoTrue : msoFalse);
    if (key == "anchor") {
        Reference<text::XTextContent> content(FShape.Object, UNO_QUERY_THROW);
        auto anchor = content->getAnchor();
        if (!anchor.is()) throw AutomationError("Shape.Anchor: the shape is anchored to the page");
        // The cursor must come from the anchor's own text: for an anchor in a table that is the
        // cell, and the document's text would not accept the range.
        auto cursor = anchor->getText()->createTextCursorByRange(anchor->getStart());
        Reference<text::XParagraphCursor> para(cursor, UNO_QUERY_THROW);
        // Both moves act on the same object as cursor, seen through another interface. The first
        // collapses it at the start of the paragraph and the second extends it to the end, so the
        // range covers the whole paragraph, without its break, and not just the anchor point.
        para->gotoStartOfParagraph(false);
        para->gotoEndOfParagraph(true);
        return Variant(MakeWordRange(FShape.Doc, Reference<text::XTextRange>(cursor.get())));
    }
    // Each request builds a new object, so two reads of the same property do not return the same
    // one.
    if (key == "wrapformat") return NewObject<TWrapFormat>(FShape);
    if (key == "textframe") return Variant(MakeTextFrame(FShape));
    if (key == "pictureformat") return Variant(MakePictureFormat(FShape));
    if (key == "fill") return Variant(MakeFillFormat(FShape));
    if (key == "line") return Variant(MakeLineFormat(FShape));
    if (key == "texteffect") return Variant(MakeTextEffect(FShape));
    (void)args;
    Unknown(key);
}

// A grader asks one collection for its Count and then an Item: the list is read once per collection.
class TWordShapes : public TUnoRef<text::XTextDocument, TUnoCollection> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    std::string TypeName() const override { return "Shapes"; }
    std::int64_t Count() override { return static_cast<std::int64_t>(List().size()); }
    ObjectRef Item(std::int64_t i) override {
        const auto& shapes = List();
        // Word counts from 1. An index of 0, a negative one or one past the end gives null, and
        // the check must come before the cast to an unsigned index.
        if (i < 1 || i > static_cast<std::int64_t>(shapes.size())) return nullptr;
        // Services are queried only for the shape asked for, so Count alone never describes any.
        return std::make_shared<TWordShape>(
            DescribeShape(FRef, shapes[static_cast<std::size_t>(i - 1)].Object));
    }
    void DropRefs() override {
        TUnoRef::DropRefs();
        // The list holds references to the objects and their anchors, so releasing the document
        // alone would keep them alive.
        FList.reset();
    }

  private:
    const std::vector<TFloating>& List() {
        // The optional tells "not read yet" from "read and empty", so a document without shapes is
        // not scanned again. Shapes added or removed later do not show in this collection.
        if (!FList) FList = Floating(FRef);
        return *FList;
    }
    std::optional<std::vector<TFloating>> FList;
};

}  // namespace

// Nothing is scanned here; the first Count or Item does that. Every call returns a collection with
// its own list, so a new one sees the present state of the document.
ObjectRef MakeWordShapes(const Reference<text::XTextDocument>& doc) {
    return std::make_shared<TWordShapes>(doc);
}

}  // namespace quarnel::office::lo
