// Word's Range, Find, Paragraphs and Words over Writer's text. A search covers the text that its
// range lies in (the body's search takes in the body's tables, not its headers, footers or frames)
// and stays inside the range; a successful one redefines the range to the occurrence found.
#include "platform/office/writer/WriterText.h"

#include "platform/office/uno/UnoValues.h"
#include "platform/office/writer/WriterNames.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XWordCursor.hpp>

#include <algorithm>

namespace quarnel::office::lo {

// ---------------------------------------------------------------------------------------------------
// The document's shared interfaces

const Reference<text::XText>& TWriterDoc::Body() {
    if (!FBody.is()) FBody = FDoc->getText();
    return FBody;
}

const Reference<util::XSearchable>& TWriterDoc::Searchable() {
    if (!FSearch.is()) FSearch.set(FDoc, UNO_QUERY_THROW);
    return FSearch;
}

const Reference<text::XTextRange>& TWriterDoc::BodyEnd() {
    if (!FEnd.is()) FEnd = Body()->getEnd();
    return FEnd;
}
const Reference<text::XTextRangeCompare>& TWriterDoc::BodyCompare() {
    if (!FCompare.is()) FCompare.set(Body(), UNO_QUERY_THROW);
    return FCompare;
}

Reference<beans::XMultiPropertySet> TWriterDoc::PageStyle(const OUString& name) {
    auto it = FPageStyleProps.find(name);
    if (it != FPageStyleProps.end()) return it->second;
    if (!FPageStyles.is()) {
        Reference<style::XStyleFamiliesSupplier> sf(FDoc, UNO_QUERY_THROW);
        FPageStyles.set(sf->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
    }
    Reference<beans::XMultiPropertySet> props(FPageStyles->getByName(name), UNO_QUERY_THROW);
    FPageStyleProps.emplace(name, props);
    return props;
}

Reference<util::XSearchDescriptor> TWriterDoc::Descriptor(const OUString& text, bool matchCase,
                                                          bool wholeWord) {
    if (!FDescriptor.is()) {
        FDescriptor = Searchable()->createSearchDescriptor();
        FSet = false;
    }
    if (!FSet || matchCase != FMatchCase || wholeWord != FWholeWord) {
        auto props = Props(FDescriptor);
        props->setPropertyValue("SearchCaseSensitive", Any(matchCase));
        props->setPropertyValue("SearchWords", Any(wholeWord));
        FMatchCase = matchCase;
        FWholeWord = wholeWord;
    }
    if (!FSet || text != FText) {
        FDescriptor->setSearchString(text);
        FText = text;
    }
    FSet = true;
    return FDescriptor;
}

// ---------------------------------------------------------------------------------------------------
// Spans

namespace {

// A cursor over the span, for a whole text (which has no character properties of its own).
Reference<text::XTextCursor> SpanCursor(const TTextSpan& span) {
    if (span.Range.is()) return span.Text->createTextCursorByRange(span.Range);
    Reference<text::XTextCursor> c = span.Text->createTextCursor();
    c->gotoStart(false);
    c->gotoEnd(true);
    return c;
}

Reference<text::XTextRange> SpanStart(const TTextSpan& span) {
    return span.Range.is() ? span.Range->getStart() : span.Text->getStart();
}
Reference<text::XTextRange> SpanEnd(const TTextSpan& span) {
    return span.Range.is() ? span.Range->getEnd() : span.Text->getEnd();
}

// A cursor is a range (an upcast, no call to the office).
Reference<text::XTextRange> AsRange(const Reference<text::XTextCursor>& c) {
    return Reference<text::XTextRange>(c.get());
}

std::string WordText(const OUString& s) {
    std::string t = ToUtf8(s);
    for (char& c : t)
        if (c == '\n') c = '\r';
    return t;
}

}  // namespace

Reference<beans::XMultiPropertySet> SpanProps(const TTextSpan& span) {
    if (span.Reads && span.Reads->Props.is()) return span.Reads->Props;
    // The body's reader while it stands on the occurrence (not kept: it moves on).
    if (span.Reads && span.Reads->Reader && span.Range.is() && span.Reads->Reader->At == span.Range.get())
        return span.Reads->Reader->Props;
    // Found ranges are cursors and read several properties at once; plain ranges need a cursor.
    Reference<beans::XMultiPropertySet> mp;
    if (span.Range.is()) mp.set(span.Range, UNO_QUERY);
    if (!mp.is()) mp.set(SpanCursor(span), UNO_QUERY_THROW);
    if (span.Reads) span.Reads->Props = mp;
    return mp;
}

namespace {

Sequence<Any> ReadValues(const TTextSpan& span, const std::vector<OUString>& names) {
    Sequence<OUString> seq(static_cast<sal_Int32>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) seq.getArray()[i] = names[i];
    return SpanProps(span)->getPropertyValues(seq);
}

// What the checks on located text read: an occurrence's first read takes them all in one request.
const std::vector<OUString>& SpanNames() {
    static const std::vector<OUString> names = [] {
        std::vector<OUString> n;
        for (const char* p : {"CharFontName", "CharHeight", "CharWeight", "CharPosture"})
            for (const char* suffix : {"", "Asian", "Complex"})
                n.push_back(OUString::createFromAscii(p) + OUString::createFromAscii(suffix));
        for (const char* p :
             {"CharColor",           "CharKerning",     "CharScaleWidth",   "CharUnderline",
              "CharWordMode",        "CharStrikeout",   "CharEscapement",   "CharShadingValue",
              "CharBackColor",       "ParaBackColor",   "ParaLeftMargin",   "ParaRightMargin",
              "ParaFirstLineIndent", "ParaTopMargin",   "ParaBottomMargin", "ParaAdjust",
              "ParaLastLineAdjust",  "ParaLineSpacing", "TopBorder",        "LeftBorder",
              "BottomBorder",        "RightBorder",     "DropCapFormat",    "DropCapCharStyleName",
              "TextSection",         "PageStyleName"})
            n.push_back(OUString::createFromAscii(p));
        return n;
    }();
    return names;
}

}  // namespace

namespace {

// The reads of an occurrence found kept for the run open now; null otherwise.
TSpanReads* RunReads(const TTextSpan& span) {
    return span.Reads && span.Reads->Run == ReadRun() && ReadRun() != 0 ? span.Reads.get() : nullptr;
}

}  // namespace

Reference<text::XTextContent> SpanParagraphObject(const TTextSpan& span) {
    Reference<text::XTextContent> object;
    if (RunReads(span)) SpanValues(span, {"TextParagraph"})[0] >>= object;
    return object;
}

std::optional<std::vector<Any>> KeptSpanValues(const TTextSpan& span, const std::vector<OUString>& names) {
    if (!RunReads(span)) return std::nullopt;
    SpanValues(span, {});  // the one read of them all, when not made yet
    std::vector<Any> out;
    for (const OUString& n : names) {
        auto it = span.Reads->Values.find(n);
        if (it == span.Reads->Values.end()) return std::nullopt;
        out.push_back(it->second);
    }
    return out;
}

std::vector<Any> SpanValues(const TTextSpan& span, const std::vector<OUString>& names) {
    TSpanReads* reads = RunReads(span);
    if (reads && !reads->Tried) {
        reads->Tried = true;
        try {
            // The ones asked for that the checks do not read come along.
            std::vector<OUString> all = SpanNames();
            for (const OUString& n : names)
                if (std::find(all.begin(), all.end(), n) == all.end()) all.push_back(n);
            const Sequence<Any> v = ReadValues(span, all);
            for (std::size_t i = 0; i < all.size(); ++i)
                reads->Values.emplace(all[i], v[static_cast<sal_Int32>(i)]);
        } catch (const uno::RuntimeException&) {
            // a text without some of them: each read on its own
        } catch (const beans::UnknownPropertyException&) {
        }
    }
    if (reads) {
        std::vector<Any> out;
        for (const OUString& n : names) {
            auto it = reads->Values.find(n);
            if (it == reads->Values.end()) break;
            out.push_back(it->second);
        }
        if (out.size() == names.size()) return out;
    }
    const Sequence<Any> values = ReadValues(span, names);
    std::vector<Any> out(values.begin(), values.end());
    if (reads)
        for (std::size_t i = 0; i < names.size(); ++i) reads->Values.emplace(names[i], out[i]);
    return out;
}

std::string SpanText(const TTextSpan& span) {
    return WordText(span.Range.is() ? span.Range->getString() : span.Text->getString());
}

// ---------------------------------------------------------------------------------------------------
// Objects

namespace {

class TWordRange;

// Document.PageSetup and Range.PageSetup: the page side's object, with the text columns answered
// from the position's section first.
class TRangePageSetup final : public TUnoObject {
  public:
    TRangePageSetup(WriterDoc doc, std::optional<TTextSpan> at) : FDoc(std::move(doc)), FAt(std::move(at)) {}

  protected:
    std::string TypeName() const override { return "PageSetup"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "textcolumns") return Variant(MakeTextColumns(FDoc, FAt));
        return Inner()->Get(key, args);
    }
    void DoSet(const std::string& key, const Args& args, const Variant& value) override {
        Inner()->Set(key, args, value);
    }
    Variant DoCall(const std::string& key, const Args& args) override { return Inner()->Call(key, args); }
    void DropRefs() override {
        if (FInner) FInner->Release();
        FInner.reset();
        FAt.reset();
    }

  private:
    ObjectRef Inner() {
        if (!FInner) FInner = MakeWordPageSetup(FDoc->Doc(), FAt ? SpanStart(*FAt) : nullptr);
        return FInner;
    }
    WriterDoc FDoc;
    std::optional<TTextSpan> FAt;
    ObjectRef FInner;
};

class TWordFind final : public TUnoObject {
  public:
    TWordFind(WriterDoc doc, std::shared_ptr<TWordRange> range)
        : FDoc(std::move(doc)), FRange(std::move(range)) {}

  protected:
    std::string TypeName() const override { return "Find"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "found") return Variant(FFound);
        if (key == "text") return Variant(FText);
        if (key == "matchcase") return Variant(FMatchCase);
        if (key == "matchwholeword") return Variant(FWholeWord);
        Unknown(key);
    }
    void DoSet(const std::string& key, const Args&, const Variant& value) override {
        if (key == "text")
            FText = ArgText(Args{value}, 0, "Find.Text");
        else if (key == "matchcase")
            FMatchCase = ArgBool(Args{value}, 0, "Find.MatchCase");
        else if (key == "matchwholeword")
            FWholeWord = ArgBool(Args{value}, 0, "Find.MatchWholeWord");
        else
            Unknown(key);
    }
    bool ReadOnlyCall(const std::string& key) const override {
        return key == "clearformatting" || key == "execute" || key == "executeold";
    }
    Variant DoCall(const std::string& key, const Args& args) override {
        if (key == "clearformatting") return {};
        if (key == "execute" || key == "executeold") return Variant(Execute(args));
        Unknown(key);
    }
    void DropRefs() override {
        FRange.reset();
        FBounds.reset();
        FLastHit.clear();
    }

  private:
    // The text a search stays in, the end it stops at and the comparison of positions in that text.
    struct TBounds {
        TTextSpan Scope;
        Reference<text::XTextRange> Limit;
        Reference<text::XTextRangeCompare> Compare;
    };
    bool Execute(const Args& args);
    const TBounds& ScopeBounds();
    // From a position, or (null) from the document's start.
    TWriterDoc::THit Search(Reference<uno::XInterface> from, const TBounds& bounds, bool first = false);
    std::optional<TWriterDoc::TFound> InBodyText(const Reference<text::XTextRange>& hit,
                                                 const TBounds& bounds);
    const TWriterDoc::THit& FirstInBody();
    std::optional<TWriterDoc::THit> InListedParagraph();
    bool Within(const Reference<text::XTextRange>& hit, const TBounds& bounds, TTextSpan& found,
                bool& beyond);

    WriterDoc FDoc;
    std::shared_ptr<TWordRange> FRange;
    std::string FText;
    bool FMatchCase = false, FWholeWord = false, FFound = false;
    bool FStarted = false;  // searched once: the next search goes on after the occurrence found
    bool FWholeBody = false;
    TTextSpan FScope;  // the text and range the search stays in
    std::optional<TBounds> FBounds;
    Reference<text::XTextRange> FLastHit;
};

class TWordWords final : public TUnoObject {
  public:
    explicit TWordWords(TTextSpan span, WriterDoc doc) : FSpan(std::move(span)), FDoc(std::move(doc)) {}

  protected:
    std::string TypeName() const override { return "Words"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "first") return Variant(Word(1));
        if (key == "item") return Variant(Word(ArgInt(args, 0, "Words.Item")));
        Unknown(key);
    }
    void DropRefs() override { FSpan = {}; }

  private:
    // A word with the blanks after it, as Word's Words hands them out; the last word of a paragraph
    // stops before the paragraph's end.
    ObjectRef Word(std::int64_t index) {
        if (index < 1) throw AutomationError("Words.Item: index out of range");
        Reference<text::XTextCursor> c = FSpan.Text->createTextCursorByRange(SpanStart(FSpan));
        Reference<text::XWordCursor> w(c, UNO_QUERY_THROW);
        for (std::int64_t i = 1; i < index; ++i)
            if (!w->gotoNextWord(false)) throw AutomationError("Words.Item: index out of range");
        const Reference<text::XTextRange> start = c->getStart();
        const bool moved = w->gotoNextWord(true);
        if (!moved || c->getString().indexOf('\n') >= 0) {
            c->gotoRange(start, false);
            Reference<text::XParagraphCursor>(c, UNO_QUERY_THROW)->gotoEndOfParagraph(true);
        }
        return MakeRange(FDoc, {FSpan.Text, AsRange(c)});
    }
    TTextSpan FSpan;
    WriterDoc FDoc;
};

// The paragraph that holds a position, from its start to its end (the mark excluded).
TTextSpan ParagraphAt(const Reference<text::XText>& text, const Reference<text::XTextRange>& at) {
    Reference<text::XTextCursor> c = text->createTextCursorByRange(at);
    Reference<text::XParagraphCursor> p(c, UNO_QUERY_THROW);
    p->gotoStartOfParagraph(false);
    p->gotoEndOfParagraph(true);
    return {text, AsRange(c)};
}

// The paragraphs of a text in Word's order: a table's come where it stands, cell by cell along its
// rows, a nested table's inside its cell.
void AddParagraphs(const Reference<text::XText>& text, TWriterDoc::TParagraphList& out, int depth = 0) {
    Reference<container::XEnumerationAccess> parts(text, UNO_QUERY);
    if (!parts.is() || depth > 8) return;
    auto e = parts->createEnumeration();
    while (e->hasMoreElements()) {
        const Any element = e->nextElement();
        Reference<text::XTextTable> table(element, UNO_QUERY);
        if (table.is()) {
            for (const OUString& name : table->getCellNames())
                AddParagraphs(Reference<text::XText>(table->getCellByName(name), UNO_QUERY), out, depth + 1);
            continue;
        }
        Reference<text::XTextRange> paragraph(element, UNO_QUERY);
        if (!paragraph.is()) continue;
        Reference<text::XTextContent> object;
        element >>= object;
        out.Spans.push_back({text, paragraph});
        out.Objects.push_back(object);
    }
}

}  // namespace

std::optional<std::size_t> TWriterDoc::TParagraphList::IndexOf(
    const Reference<text::XTextContent>& object) const {
    // One office object comes as one proxy while a reference to it is held: the pointers tell.
    if (!object.is()) return std::nullopt;
    for (std::size_t i = 0; i < Objects.size(); ++i)
        if (Objects[i].get() == object.get()) return i;
    return std::nullopt;
}

std::optional<std::size_t> TWriterDoc::TParagraphList::IndexOf(
    const Reference<text::XTextRange>& range) const {
    if (!range.is()) return std::nullopt;
    for (std::size_t i = 0; i < Spans.size(); ++i)
        if (Spans[i].Range.get() == range.get()) return i;
    return std::nullopt;
}

const TWriterDoc::TParagraphList& TWriterDoc::BodyParagraphs() {
    if (const TParagraphList* listed = ListedParagraphs()) return *listed;
    TParagraphList list;
    AddParagraphs(Body(), list);
    FParagraphs = std::move(list);
    FParagraphsRun = ReadRun();
    return *FParagraphs;
}

const TWriterDoc::TParagraphList* TWriterDoc::ListedParagraphs() const {
    return FParagraphs && ReadRun() != 0 && FParagraphsRun == ReadRun() ? &*FParagraphs : nullptr;
}

const std::shared_ptr<TBodyReader>& TWriterDoc::Reader() {
    if (!FReader) {
        auto r = std::make_shared<TBodyReader>();
        // Made at the body's end, which is always its own text (never a table's): its test of where a
        // range lies is then the body's.
        r->Cursor = Body()->createTextCursorByRange(BodyEnd());
        r->Props.set(r->Cursor, UNO_QUERY_THROW);
        FReader = std::move(r);
    }
    return FReader;
}

bool TWriterDoc::HasTables() {
    return FHasTables.Get([&] {
        return Reference<text::XTextTablesSupplier>(FDoc, UNO_QUERY_THROW)->getTextTables()->hasElements();
    });
}

namespace {

// The last paragraph of the body's own (not a cell's) that starts at or before the position; the
// list's size when there is none or the position is in another text.
std::size_t BodyParagraphAt(const std::vector<TTextSpan>& all, const Reference<text::XText>& bodyText,
                            const Reference<text::XTextRangeCompare>& cmp,
                            const Reference<text::XTextRange>& at) {
    std::vector<std::size_t> body;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].Text == bodyText) body.push_back(i);
    if (body.empty()) return all.size();
    std::size_t lo = 0, hi = body.size(), found = all.size();
    try {
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            // >= 0: the paragraph starts at or before the position
            if (cmp->compareRegionStarts(all[body[mid]].Range, at) >= 0)
                found = body[mid], lo = mid + 1;
            else
                hi = mid;
        }
    } catch (const lang::IllegalArgumentException&) {
        return all.size();  // another text
    }
    return found;
}

// Whether a position of a text lies in the paragraph of that text.
bool Holds(const TTextSpan& paragraph, const Reference<text::XTextRange>& at) {
    Reference<text::XTextRangeCompare> cmp(paragraph.Text, UNO_QUERY);
    if (!cmp.is()) return false;
    try {
        return cmp->compareRegionStarts(paragraph.Range, at) >= 0 &&
               cmp->compareRegionEnds(paragraph.Range, at) <= 0;
    } catch (const lang::IllegalArgumentException&) {
        return false;  // another text
    }
}

// A paragraph, known either exactly or by a stretch inside it (an occurrence found): its paragraph
// properties read from that stretch, and its bounds are looked up only when they are needed.
class TWordParagraph final : public TUnoObject {
  public:
    TWordParagraph(WriterDoc doc, TTextSpan span, bool exact)
        : FDoc(std::move(doc)), FWithin(std::move(span)), FExact(exact) {
        if (FExact) FPara = FWithin;
    }

  protected:
    std::string TypeName() const override { return "Paragraph"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "range") return Variant(MakeRange(FDoc, Para()));
        if (key == "dropcap") {
            // The drop cap may outlive this object: it keeps what it needs by value.
            return Variant(MakeDropCap(FDoc, FWithin, [within = FWithin, para = FPara] {
                return para.Text.is() ? para : ParagraphAt(within.Text, SpanStart(within));
            }));
        }
        if (key == "format") return Variant(MakeParagraphFormat(FWithin));
        if (key == "borders") return Variant(MakeBorders(FWithin));
        if (key == "next") return Step(HasArg(args, 0) ? ArgInt(args, 0, "Paragraph.Next") : 1);
        if (key == "previous") return Step(-(HasArg(args, 0) ? ArgInt(args, 0, "Paragraph.Previous") : 1));
        // the paragraph's own format members (Alignment, LeftIndent, ...)
        return MakeParagraphFormat(FWithin)->Get(key, args);
    }
    bool ReadOnlyCall(const std::string& key) const override { return key == "next" || key == "previous"; }
    Variant DoCall(const std::string& key, const Args& args) override {
        if (key == "next" || key == "previous") return DoGet(key, args);
        Unknown(key);
    }
    void DropRefs() override { FPara = FWithin = {}; }

  private:
    const TTextSpan& Para() {
        if (!FPara.Text.is()) FPara = ParagraphAt(FWithin.Text, SpanStart(FWithin));
        return FPara;
    }
    // The paragraph n after (before, when negative) this one in the document's order, into and out
    // of tables; Nothing when the document ends first.
    Variant Step(std::int64_t n) {
        if (FDoc->HasTables()) return StepThroughTables(n);
        // Forward, any position inside the paragraph will do; backward, its start is needed.
        const TTextSpan& from = n > 0 ? FWithin : Para();
        Reference<text::XTextCursor> c =
            from.Text->createTextCursorByRange(from.Range.is() ? from.Range : SpanStart(from));
        Reference<text::XParagraphCursor> p(c, UNO_QUERY_THROW);
        if (n <= 0) p->gotoStartOfParagraph(false);
        for (std::int64_t i = 0; i < (n < 0 ? -n : n); ++i)
            if (!(n < 0 ? p->gotoPreviousParagraph(false) : p->gotoNextParagraph(false)))
                return Variant::Null();
        p->gotoEndOfParagraph(true);
        return Variant(
            ObjectRef(std::make_shared<TWordParagraph>(FDoc, TTextSpan{from.Text, AsRange(c)}, true)));
    }
    Variant StepThroughTables(std::int64_t n) {
        const TWriterDoc::TParagraphList& list = FDoc->BodyParagraphs();
        const std::vector<TTextSpan>& all = list.Spans;
        const auto to = [&](std::size_t i) {
            const std::int64_t t = static_cast<std::int64_t>(i) + n;
            if (t < 0 || t >= static_cast<std::int64_t>(all.size())) return Variant::Null();
            return Variant(
                ObjectRef(std::make_shared<TWordParagraph>(FDoc, all[static_cast<std::size_t>(t)], true)));
        };
        // An occurrence found names its paragraph.
        if (const auto i = list.IndexOf(SpanParagraphObject(FWithin))) return to(*i);
        const Reference<text::XTextRange> at = SpanStart(FWithin);
        // The body's own paragraphs stand in order: the one that may hold the position is looked up
        // by halves first.
        const std::size_t guess = BodyParagraphAt(all, FDoc->Body(), FDoc->BodyCompare(), at);
        for (std::size_t k = 0; k <= all.size(); ++k) {
            const std::size_t i = k == 0 ? guess : k - 1;
            if (i >= all.size() || (k > 0 && i == guess)) continue;
            // An occurrence found in a cell may name the body as its text: the paragraph's own text
            // tells.
            if (!Holds(all[i], at)) continue;
            return to(i);
        }
        throw AutomationError("Paragraph.Next: the paragraph is not in the document's body");
    }
    WriterDoc FDoc;
    TTextSpan FWithin;
    TTextSpan FPara;
    bool FExact;
};

class TWordParagraphs final : public TUnoCollection {
  public:
    TWordParagraphs(WriterDoc doc, TTextSpan span) : FDoc(std::move(doc)), FSpan(std::move(span)) {}

  protected:
    std::string TypeName() const override { return "Paragraphs"; }
    std::int64_t Count() override { return static_cast<std::int64_t>(Starts().size()); }
    ObjectRef Item(std::int64_t index) override {
        if (index == 1) return First();
        auto starts = Starts();
        if (index < 1 || index > static_cast<std::int64_t>(starts.size())) return nullptr;
        return std::make_shared<TWordParagraph>(
            FDoc, ParagraphAt(FSpan.Text, starts[static_cast<std::size_t>(index - 1)]), true);
    }
    Variant More(const std::string& key, const Args& args) override {
        if (key == "first") return Variant(First());
        if (key == "last") return Variant(Item(Count()));
        return TUnoCollection::More(key, args);
    }
    void DropRefs() override { FSpan = {}; }

  private:
    // An occurrence found lies in one paragraph: the first paragraph is the one around it.
    ObjectRef First() {
        if (FSpan.Known && FSpan.Range.is()) return std::make_shared<TWordParagraph>(FDoc, FSpan, false);
        return std::make_shared<TWordParagraph>(FDoc, ParagraphAt(FSpan.Text, SpanStart(FSpan)), true);
    }
    // The start of every paragraph that the span touches.
    std::vector<Reference<text::XTextRange>> Starts() {
        std::vector<Reference<text::XTextRange>> starts;
        Reference<text::XTextCursor> c = FSpan.Text->createTextCursorByRange(SpanStart(FSpan));
        Reference<text::XParagraphCursor> p(c, UNO_QUERY_THROW);
        Reference<text::XTextRangeCompare> cmp(FSpan.Text, UNO_QUERY_THROW);
        const Reference<text::XTextRange> end = SpanEnd(FSpan);
        p->gotoStartOfParagraph(false);
        do {
            starts.push_back(c->getStart());
        } while (p->gotoNextParagraph(false) && cmp->compareRegionStarts(AsRange(c), end) > 0);
        return starts;
    }
    WriterDoc FDoc;
    TTextSpan FSpan;
};

class TWordRange final : public TUnoObject, public std::enable_shared_from_this<TWordRange> {
  public:
    TWordRange(WriterDoc doc, TTextSpan span) : FDoc(std::move(doc)), FSpan(std::move(span)) {}
    // A successful search makes the range the occurrence found.
    void Redefine(TTextSpan span) {
        FSpan = std::move(span);
        Moved();
    }
    const TTextSpan& Span() const { return FSpan; }

  protected:
    std::string TypeName() const override { return "Range"; }
    Variant DoDefault() override { return Variant(SpanText(FSpan)); }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "text") return Variant(SpanText(FSpan));
        if (key == "find") return Variant(ObjectRef(std::make_shared<TWordFind>(FDoc, shared_from_this())));
        if (key == "font") return Variant(MakeFont(FSpan));
        if (key == "shading") return Variant(MakeShading(FSpan));
        if (key == "paragraphformat") return Variant(MakeParagraphFormat(FSpan));
        if (key == "paragraphs") return ItemOrSelf(std::make_shared<TWordParagraphs>(FDoc, FSpan), args);
        if (key == "words") return ItemOrSelf(std::make_shared<TWordWords>(FSpan, FDoc), args);
        if (key == "pagesetup") return Variant(MakePageSetup(FDoc, FSpan));
        Unknown(key);
    }
    void DropRefs() override { FSpan = {}; }

  private:
    WriterDoc FDoc;
    TTextSpan FSpan;
};

// Whether a hit lies in the search's text and before its limit. A hit in another text is either in
// a table of that text (kept when the table is) or elsewhere (a header, a frame: skipped).
bool TWordFind::Within(const Reference<text::XTextRange>& hit, const TBounds& bounds, TTextSpan& found,
                       bool& beyond) {
    beyond = false;
    Reference<text::XTextRange> probe = hit;
    for (int depth = 0; depth < 8; ++depth) {
        try {
            const sal_Int16 order = bounds.Compare->compareRegionEnds(probe, bounds.Limit);
            if (order < 0) {
                beyond = true;
                return false;
            }
            found = {depth == 0 ? bounds.Scope.Text : hit->getText(), hit, FromUtf8(FText)};
            return true;
        } catch (const lang::IllegalArgumentException&) {
            // not in the search's text: go up from a table cell to the table's anchor
        }
        Reference<beans::XPropertySet> props(probe, UNO_QUERY);
        if (!props.is()) return false;
        Reference<text::XTextContent> table(props->getPropertyValue("TextTable"), UNO_QUERY);
        if (!table.is()) return false;
        probe = table->getAnchor();
        if (!probe.is()) return false;
    }
    return false;
}

const TWordFind::TBounds& TWordFind::ScopeBounds() {
    // The whole body is the usual scope: its ends are the document's, asked for once.
    if (!FBounds)
        FBounds = FWholeBody ? TBounds{{FDoc->Body(), nullptr}, FDoc->BodyEnd(), FDoc->BodyCompare()}
                             : TBounds{FScope, SpanEnd(FScope),
                                       Reference<text::XTextRangeCompare>(FScope.Text, UNO_QUERY_THROW)};
    return *FBounds;
}

// A body search's first hit placed in one request that serves its reads too: the body's reader goes
// to it only when it lies in the body's own text (not a table's, a header's or a frame's: the same
// test as the body's comparison of positions), and stands there for the hit's first read. nullopt:
// placed by comparing positions.
std::optional<TWriterDoc::TFound> TWordFind::InBodyText(const Reference<text::XTextRange>& hit,
                                                        const TBounds& bounds) {
    const std::shared_ptr<TBodyReader>& reader = FDoc->Reader();
    reader->At = nullptr;
    try {
        reader->Cursor->gotoRange(hit, false);
    } catch (const uno::RuntimeException&) {
        return std::nullopt;  // elsewhere
    }
    reader->At = hit.get();
    return TWriterDoc::TFound{
        hit, bounds.Scope.Text,
        std::make_shared<TSpanReads>(TSpanReads{ReadRun(), false, {}, nullptr, reader})};
}

TWriterDoc::THit TWordFind::Search(Reference<uno::XInterface> from, const TBounds& bounds, bool first) {
    auto desc = FDoc->Descriptor(FromUtf8(FText), FMatchCase, FWholeWord);
    auto& searchable = FDoc->Searchable();
    // Bounded: every pass moves on, and the hits outside the text are few.
    for (int guard = 0; guard < 100000; ++guard) {
        Reference<text::XTextRange> hit(
            from.is() ? searchable->findNext(from, desc) : searchable->findFirst(desc), UNO_QUERY);
        if (!hit.is()) return std::nullopt;
        if (first)
            if (auto placed = InBodyText(hit, bounds)) return placed;
        TTextSpan found;
        bool beyond = false;
        if (Within(hit, bounds, found, beyond))
            return TWriterDoc::TFound{hit, found.Text,
                                      std::make_shared<TSpanReads>(TSpanReads{ReadRun(), false, {}, {}})};
        if (beyond) return std::nullopt;
        from = hit;
    }
    return std::nullopt;
}

// The body's first occurrence, searched for once per run from the document's start: the body's own
// start lies after a table that opens the document, whose cells a search from there would pass by.
const TWriterDoc::THit& TWordFind::FirstInBody() {
    return FDoc->FirstHits().Get({FromUtf8(FText), FMatchCase, FWholeWord}, [&] {
        const TBounds body{{FDoc->Body(), nullptr}, FDoc->BodyEnd(), FDoc->BodyCompare()};
        return Search(nullptr, body, true);
    });
}

// A search from the start of one of the body's listed paragraphs, answered by the body's first
// occurrence where that tells: in the paragraph, it is what the search finds; none in the body, or the
// first after a paragraph of the body's own (a table's cells may stand otherwise in the search's
// order than in Word's), the search finds nothing. nullopt: the search must be made.
std::optional<TWriterDoc::THit> TWordFind::InListedParagraph() {
    if (FWholeBody || !FScope.Range.is()) return std::nullopt;
    const TWriterDoc::TParagraphList* list = FDoc->ListedParagraphs();
    if (!list) return std::nullopt;
    const std::optional<std::size_t> at = list->IndexOf(FScope.Range);
    if (!at) return std::nullopt;
    const TWriterDoc::THit& first = FirstInBody();
    if (!first) return TWriterDoc::THit{};
    const std::optional<std::size_t> holder =
        list->IndexOf(SpanParagraphObject({first->Text, first->Hit, FromUtf8(FText), first->Reads}));
    if (!holder) return std::nullopt;
    if (*holder == *at) return TWriterDoc::TFound{first->Hit, FScope.Text, first->Reads};
    if (*holder > *at && list->Spans[*at].Text.get() == FDoc->Body().get()) return TWriterDoc::THit{};
    return std::nullopt;
}

bool TWordFind::Execute(const Args& args) {
    if (HasArg(args, 0)) FText = ArgText(args, 0, "Find.Execute");
    if (HasArg(args, 1)) FMatchCase = ArgBool(args, 1, "Find.Execute");
    if (HasArg(args, 2)) FWholeWord = ArgBool(args, 2, "Find.Execute");
    // What Writer's search cannot do as Word would is refused, not approximated.
    const auto refuseIf = [&](std::size_t i, bool bad, const char* what) {
        if (HasArg(args, i) && bad)
            throw AutomationError(std::string("Find.Execute: ") + what + " is not supported");
    };
    refuseIf(3, HasArg(args, 3) && ArgBool(args, 3, "Find.Execute"), "MatchWildcards");
    refuseIf(4, HasArg(args, 4) && ArgBool(args, 4, "Find.Execute"), "MatchSoundsLike");
    refuseIf(5, HasArg(args, 5) && ArgBool(args, 5, "Find.Execute"), "MatchAllWordForms");
    refuseIf(6, HasArg(args, 6) && !ArgBool(args, 6, "Find.Execute"), "a backward search");
    refuseIf(7, HasArg(args, 7) && ArgInt(args, 7, "Find.Execute") != 0, "a search that wraps");
    refuseIf(10, HasArg(args, 10) && ArgInt(args, 10, "Find.Execute") != 0, "replacing");

    FFound = false;
    if (FText.empty()) return false;
    if (!FStarted) {
        FScope = FRange->Span();
        FWholeBody = !FScope.Range.is() && FScope.Text.get() == FDoc->Body().get();
    }
    FStarted = true;
    // After an occurrence the search goes on behind it; otherwise it starts at the range's start.
    std::optional<TWriterDoc::THit> hit;
    if (!FLastHit.is()) hit = FWholeBody ? FirstInBody() : InListedParagraph();
    if (!hit) {
        const TBounds& bounds = ScopeBounds();
        hit =
            Search(Reference<uno::XInterface>(FLastHit.is() ? FLastHit : SpanStart(bounds.Scope), UNO_QUERY),
                   bounds);
    }
    if (!*hit) return false;
    FLastHit = (*hit)->Hit;
    FRange->Redefine({(*hit)->Text, (*hit)->Hit, FromUtf8(FText), (*hit)->Reads});
    FFound = true;
    return true;
}

}  // namespace

ObjectRef MakePageSetup(const WriterDoc& doc, std::optional<TTextSpan> at) {
    return std::make_shared<TRangePageSetup>(doc, std::move(at));
}

ObjectRef MakeRange(const WriterDoc& doc, TTextSpan span) {
    if (!span.Text.is()) throw AutomationError("Range: no text");
    return std::make_shared<TWordRange>(doc, std::move(span));
}

ObjectRef MakeWordRange(const Reference<text::XTextDocument>& doc, const Reference<text::XTextRange>& range) {
    if (!range.is()) throw AutomationError("Range: no text");
    auto d = std::make_shared<TWriterDoc>(doc);
    Reference<text::XText> text(range, UNO_QUERY);
    if (text.is()) return MakeRange(d, {text, nullptr});
    return MakeRange(d, {range->getText(), range});
}

}  // namespace quarnel::office::lo
