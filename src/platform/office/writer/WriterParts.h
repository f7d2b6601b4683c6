// The parts of a Writer document that Word's Document and Range objects hand out; each maker lives in the
// file of its object.
#pragma once

#include "platform/office/uno/UnoBridge.h"

#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

namespace quarnel::office::lo {

// Made by the text side (WriterRange.cpp): Word's Range over a stretch of text of the document.
ObjectRef MakeWordRange(const Reference<css::text::XTextDocument>& doc,
                        const Reference<css::text::XTextRange>& range);

// Made by the page side (WriterTables.cpp, WriterSections.cpp, WriterShapes.cpp, WriterPageSetup.cpp).
ObjectRef MakeWordTables(const Reference<css::text::XTextDocument>& doc);
ObjectRef MakeWordSections(const Reference<css::text::XTextDocument>& doc);
ObjectRef MakeWordShapes(const Reference<css::text::XTextDocument>& doc);
// The page setup of the page style in force at the range (the document's first page style when null).
ObjectRef MakeWordPageSetup(const Reference<css::text::XTextDocument>& doc,
                            const Reference<css::text::XTextRange>& at);

}  // namespace quarnel::office::lo
