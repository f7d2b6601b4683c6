// Writer documents built through UNO for the word-processor tests: paragraphs appended one by one,
// text found and formatted, saved as Word 97 (.doc) and closed.
#pragma once

#include "OfficeTestSupport.h"

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <string>

namespace quarnel::office::test {

// A new text document, hidden.
Reference<css::text::XTextDocument> NewTextDocument();
// Appends a paragraph (the first call fills the document's first one) and gives a range over it.
Reference<css::text::XTextRange> AddParagraph(const Reference<css::text::XTextDocument>& doc,
                                              const std::string& text);
// The first occurrence of a text anywhere in the document; fails the test when there is none.
Reference<css::text::XTextRange> Find(const Reference<css::text::XTextDocument>& doc,
                                      const std::string& text);
// The default page style, whose header, margins and columns the document's pages take.
Reference<css::uno::XInterface> PageStyle(const Reference<css::text::XTextDocument>& doc);
// Stores as Word 97 (.doc) and closes the document.
void SaveDocAndClose(const Reference<css::text::XTextDocument>& doc, const std::string& path);

}  // namespace quarnel::office::test
