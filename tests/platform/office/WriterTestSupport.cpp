/*
 * Builds the text documents that Writer tests format and read back. NewTextDocument loads an empty
 * one, and the other functions work on its body text, its page styles or a search over it.
 * AddParagraph and Find return live ranges, which a test can format further while the document is
 * open. SaveDocAndClose comes last, because it closes the document those ranges belong to.
 */
#include "WriterTestSupport.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertyStates.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/util/XSearchable.hpp>

namespace quarnel::office::test {

using namespace css;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

Reference<text::XTextDocument> NewTextDocument() {
    Sequence<beans::PropertyValue> props(1);
    props.getArray()[0].Name = "Hidden";
    props.getArray()[0].Value <<= true;
    auto doc = lo::Desktop(true)->loadComponentFromURL("private:factory/swriter", "_blank", 0, props);
    return Reference<text::XTextDocument>(doc, UNO_QUERY_THROW);
}

Reference<text::XTextRange> AddParagraph(const Reference<text::XTextDocument>& doc, const std::string& text) {
    auto body = doc->getText();
    Reference<text::XTextCursor> cursor = body->createTextCursorByRange(body->getEnd());
    Reference<text::XTextRange> end(cursor.get());
    // An empty body is filled without a paragraph break. When the body starts inside a table,
    // TextTable holds a value there, and the break is inserted even if the string is empty.
    const bool first = body->getString().isEmpty() && !Get(body->getStart(), "TextTable").hasValue();
    if (!first) body->insertControlCharacter(end, text::ControlCharacter::PARAGRAPH_BREAK, false);
    body->insertString(end, lo::FromUtf8(text), false);
    Reference<text::XParagraphCursor> p(body->createTextCursorByRange(body->getEnd()), UNO_QUERY_THROW);
    // The first move collapses the cursor at the paragraph's start; the second passes true and so
    // extends the selection, leaving the range over the whole paragraph.
    p->gotoStartOfParagraph(false);
    p->gotoEndOfParagraph(true);
    // A new paragraph takes over the formatting of the one before it: start each from the styles.
    Reference<beans::XMultiPropertyStates>(p, UNO_QUERY_THROW)->setAllPropertiesToDefault();
    return Reference<text::XTextRange>(p, UNO_QUERY_THROW);
}

Reference<text::XTextRange> Find(const Reference<text::XTextDocument>& doc, const std::string& text) {
    Reference<util::XSearchable> s(doc, UNO_QUERY_THROW);
    auto d = s->createSearchDescriptor();
    d->setSearchString(lo::FromUtf8(text));
    // UNO_QUERY lets an empty result through, so the check can name the text. The check is not
    // fatal: the caller then gets the empty reference.
    Reference<text::XTextRange> hit(s->findFirst(d), UNO_QUERY);
    EXPECT_TRUE(hit.is()) << text;
    return hit;
}

Reference<uno::XInterface> PageStyle(const Reference<text::XTextDocument>& doc) {
    Reference<style::XStyleFamiliesSupplier> sf(doc, UNO_QUERY_THROW);
    Reference<container::XNameAccess> pages(sf->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
    return Reference<uno::XInterface>(pages->getByName("Standard"), UNO_QUERY_THROW);
}

void SaveDocAndClose(const Reference<text::XTextDocument>& doc, const std::string& path) {
    StoreAndClose(doc, path, "MS Word 97");
}

}  // namespace quarnel::office::test
