// What Word's Shape and the objects below it (TextFrame, WrapFormat, PictureFormat, Fill, Line,
// TextEffect) share about one floating object of Writer's draw page.
#pragma once

#include "platform/office/writer/WriterPageShared.h"

#include <com/sun/star/text/XTextContent.hpp>

namespace quarnel::office::lo {

// What kind of Writer object stands behind a Word shape.
enum class ShapeKind { Frame, Graphic, Embedded, Draw };

struct TShapeRef {
    Reference<css::text::XTextDocument> Doc;
    Reference<css::uno::XInterface> Object;  // the draw page's element
    ShapeKind Kind = ShapeKind::Draw;
    std::int64_t Type = 1;  // MsoShapeType
    Reference<css::beans::XPropertySet> Props() const { return lo::Props(Object); }
};

// MsoShapeType for a draw page element, and the kind of object it is.
TShapeRef DescribeShape(const Reference<css::text::XTextDocument>& doc,
                        const Reference<css::uno::XInterface>& obj);

// The objects below a shape (WriterShapeFormats.cpp).
ObjectRef MakeTextFrame(const TShapeRef& shape);
ObjectRef MakePictureFormat(const TShapeRef& shape);
ObjectRef MakeFillFormat(const TShapeRef& shape);
ObjectRef MakeLineFormat(const TShapeRef& shape);
ObjectRef MakeTextEffect(const TShapeRef& shape);

// Office's single-precision number as the automation value gives it, widened to double.
inline double Single(double v) { return static_cast<double>(static_cast<float>(v)); }

}  // namespace quarnel::office::lo
