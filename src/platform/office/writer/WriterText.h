// The text side of Word over Writer: what its objects share within one document.
#pragma once

#include "platform/office/uno/UnoObject.h"
#include "platform/office/writer/WriterParts.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/text/TextColumn.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextSection.hpp>
#include <com/sun/star/util/XSearchDescriptor.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quarnel::office::lo {

// A cursor of the body kept for a document's reads where occurrences were found, with its property
// interface; At is the occurrence it stands on now (null: none).
struct TBodyReader {
    Reference<css::text::XTextCursor> Cursor;
    Reference<css::beans::XMultiPropertySet> Props;
    const void* At = nullptr;
};

// The properties of an occurrence found, read for the run that found it.
struct TSpanReads {
    int Run = 0;
    bool Tried = false;  // the read of them all was made
    std::map<OUString, css::uno::Any> Values;
    // Its properties' interface, kept with them: a later read asks for it no more.
    Reference<css::beans::XMultiPropertySet> Props;
    // The body's reader, which reads it while it stands on it.
    std::shared_ptr<TBodyReader> Reader = nullptr;
};

// A stretch of text: a range of a text (body, header, cell, frame), or a whole text.
struct TTextSpan {
    Reference<css::text::XText> Text;        // the text it lies in
    Reference<css::text::XTextRange> Range;  // null: the whole text
    // The characters when they are known without asking (an occurrence found: the text searched
    // for, letter case aside), so that their scripts need no call.
    std::optional<OUString> Known = std::nullopt;
    // An occurrence found: what its reads gave in the run (SpanValues).
    std::shared_ptr<TSpanReads> Reads = nullptr;
};

// Text columns as Writer keeps them, over the width they share.
struct TColumns {
    std::vector<css::text::TextColumn> Columns;  // empty: one column
    sal_Int32 Reference = 1;
    bool Automatic = true;
    bool Separator = false;
    double Available = 0;  // the width the columns share, 1/100 mm
};

// One document as the text objects reach it: the interfaces that every search and read needs are
// asked for once and kept while the objects of one grading run live.
class TWriterDoc {
  public:
    explicit TWriterDoc(Reference<css::text::XTextDocument> doc) : FDoc(std::move(doc)) {}
    const Reference<css::text::XTextDocument>& Doc() const { return FDoc; }
    const Reference<css::text::XText>& Body();
    const Reference<css::util::XSearchable>& Searchable();
    // The body's end and its comparison of positions, asked for once per grading run: the
    // document is not edited while it is graded. (No start: the body's lies after a table that
    // opens the document.)
    const Reference<css::text::XTextRange>& BodyEnd();
    const Reference<css::text::XTextRangeCompare>& BodyCompare();
    // A page style's properties by name.
    Reference<css::beans::XMultiPropertySet> PageStyle(const OUString& name);
    // The one search descriptor, its text set for the search at hand: case ignored, inside words.
    Reference<css::util::XSearchDescriptor> Descriptor(const OUString& text, bool matchCase, bool wholeWord);
    // A search of the whole body from its start finds what it found before within the run: the
    // occurrence and the text it lies in, or nothing.
    struct TFound {
        Reference<css::text::XTextRange> Hit;
        Reference<css::text::XText> Text;
        std::shared_ptr<struct TSpanReads> Reads;
    };
    using THit = std::optional<TFound>;
    TRunMap<std::tuple<OUString, bool, bool>, THit>& FirstHits() { return FFirstHits; }
    // The body's paragraphs in Word's order (tables cell by cell), listed once per run, each with the
    // paragraph object that the office hands out for it: the paragraph of an occurrence found
    // (TextParagraph) is that same object, so it is known among them without asking.
    struct TParagraphList {
        std::vector<TTextSpan> Spans;
        std::vector<Reference<css::text::XTextContent>> Objects;
        // The paragraph that is that object; nullopt when it is none of them.
        std::optional<std::size_t> IndexOf(const Reference<css::text::XTextContent>& object) const;
        // The paragraph whose range is that reference; nullopt when none is.
        std::optional<std::size_t> IndexOf(const Reference<css::text::XTextRange>& range) const;
    };
    const TParagraphList& BodyParagraphs();
    // The list when the run open now has made it; null otherwise.
    const TParagraphList* ListedParagraphs() const;
    // Whether the document has tables at all, asked once per run.
    bool HasTables();
    // The body's reader, made on first use and kept.
    const std::shared_ptr<TBodyReader>& Reader();
    // The columns of a page style by its name (with the width its pages give the text), and those in
    // force in a text section on a page style (none: the page style's), read once per run. A section
    // is known by its reference, which the entry holds.
    struct TPageColumns {
        double Available = 0;
        TColumns Columns;
    };
    TRunMap<OUString, TPageColumns>& PageColumns() { return FPageColumns; }
    struct TSectionColumns {
        Reference<css::text::XTextSection> Section;
        std::optional<TColumns> Columns;
    };
    TRunMap<std::pair<const void*, OUString>, TSectionColumns>& SectionColumns() { return FSectionColumns; }

  private:
    Reference<css::text::XTextDocument> FDoc;
    Reference<css::text::XText> FBody;
    Reference<css::util::XSearchable> FSearch;
    Reference<css::text::XTextRange> FEnd;
    Reference<css::text::XTextRangeCompare> FCompare;
    Reference<css::container::XNameAccess> FPageStyles;
    std::map<OUString, Reference<css::beans::XMultiPropertySet>> FPageStyleProps;
    Reference<css::util::XSearchDescriptor> FDescriptor;
    OUString FText;
    bool FMatchCase = false, FWholeWord = false, FSet = false;
    TRunMap<std::tuple<OUString, bool, bool>, THit> FFirstHits;
    std::optional<TParagraphList> FParagraphs;
    int FParagraphsRun = 0;
    TRunCached<bool> FHasTables;
    std::shared_ptr<TBodyReader> FReader;
    TRunMap<OUString, TPageColumns> FPageColumns;
    TRunMap<std::pair<const void*, OUString>, TSectionColumns> FSectionColumns;
};
using WriterDoc = std::shared_ptr<TWriterDoc>;

// Word's Range over a span of the document's text.
ObjectRef MakeRange(const WriterDoc& doc, TTextSpan span);

Reference<css::beans::XMultiPropertySet> SpanProps(const TTextSpan& span);
// The character and paragraph properties of a span in one call; a property that differs over the
// span comes back void. names and the result run in the same order.
std::vector<css::uno::Any> SpanValues(const TTextSpan& span, const std::vector<OUString>& names);
// The paragraph object that holds an occurrence found (read once per run); null for other spans.
Reference<css::text::XTextContent> SpanParagraphObject(const TTextSpan& span);
// What the run has read of an occurrence found already, when it holds every name; nullopt otherwise.
std::optional<std::vector<css::uno::Any>> KeptSpanValues(const TTextSpan& span,
                                                         const std::vector<OUString>& names);
// The span's characters as Word gives them: paragraphs end in CR.
std::string SpanText(const TTextSpan& span);
// A font name as Word shows it: a .doc keeps an alternative after ";", which Word does not show.
std::string WordFontName(const css::uno::Any& name);

// The objects below a Range (WriterFormat.cpp).
ObjectRef MakeFont(TTextSpan span);
ObjectRef MakeShading(TTextSpan span);
ObjectRef MakeParagraphFormat(TTextSpan span);
ObjectRef MakeBorders(TTextSpan span);
// The drop cap of a paragraph: its properties read from a stretch inside it, the paragraph itself
// asked for only for its first letter.
ObjectRef MakeDropCap(const WriterDoc& doc, TTextSpan within, std::function<TTextSpan()> paragraph);
// The page setup where a span starts (none: the document's start), its text columns answered here.
ObjectRef MakePageSetup(const WriterDoc& doc, std::optional<TTextSpan> at);
// The text columns where a span starts: its section's, else its page style's.
ObjectRef MakeTextColumns(const WriterDoc& doc, const std::optional<TTextSpan>& at);

}  // namespace quarnel::office::lo
