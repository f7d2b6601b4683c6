// Word's Sections, Headers, Footers and PageNumbers over Writer. A Word section is a stretch of the
// main text under one page style and one text section: Writer starts a page style at a paragraph
// with a page description, and keeps a continuous section break (for columns) as a text section.
#include "platform/office/OfficeConstants.h"
#include "platform/office/writer/WriterNames.h"
#include "platform/office/writer/WriterPageShared.h"
#include "platform/office/writer/WriterParts.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextSection.hpp>

namespace quarnel::office::lo {

namespace {

using Doc = Reference<text::XTextDocument>;
using PropSet = Reference<beans::XPropertySet>;

// Sections fills these in text order, and the objects below each hold their own copy of the list,
// so a later change to the document does not alter a list already handed out.
struct TSectionStart {
    // PageNumbers reads the restart number from this paragraph. When it is null, the section
    // reports no restart.
    Reference<text::XTextRange> First;  // the section's first paragraph; null when it opens with a table
    // Holds a name once Sections has returned, because entries still empty at the end of the walk
    // become "Standard". Headers, footers and PageSetup look it up without testing for an empty
    // name.
    OUString PageStyle;
};

// Nested text sections count as part of the outermost one, so moving between two inner sections of
// the same outer section starts no new Word section. An empty result means the element lies
// outside any text section.
OUString TopSectionName(const PropSet& p) {
    if (!p->getPropertySetInfo()->hasPropertyByName("TextSection")) return {};
    Reference<text::XTextSection> s(p->getPropertyValue("TextSection"), UNO_QUERY);
    if (!s.is()) return {};
    while (s->getParentSection().is()) s = s->getParentSection();
    Reference<container::XNamed> named(s, UNO_QUERY);
    // A section that gives no name still needs a non-empty answer, or it would compare equal to
    // text outside any section.
    return named.is() ? named->getName() : OUString("?");
}

// The sections of the main text; stops after `upTo` sections when that is not 0.
std::vector<TSectionStart> Sections(const Doc& doc, std::size_t upTo = 0) {
    std::vector<TSectionStart> out;
    Reference<container::XEnumerationAccess> body(doc->getText(), UNO_QUERY_THROW);
    auto e = body->createEnumeration();
    // These two carry the previous element's section name and the last known page style from one
    // pass to the next.
    OUString section, style;
    bool first = true;
    while (e->hasMoreElements()) {
        PropSet p(e->nextElement(), UNO_QUERY);
        if (!p.is()) continue;
        OUString desc, name = TopSectionName(p);
        if (p->getPropertySetInfo()->hasPropertyByName("PageDescName"))
            p->getPropertyValue("PageDescName") >>= desc;
        // PageStyleName is what marks a paragraph here. An element without it, such as a table,
        // can still open a section through PageDescName or its text section.
        const bool isParagraph = p->getPropertySetInfo()->hasPropertyByName("PageStyleName");
        OUString paraStyle;
        if (isParagraph) p->getPropertyValue("PageStyleName") >>= paraStyle;
        // A section starts at the first element, at a page description, or where the outer text
        // section changes, including on leaving one. Four elements in sections "", "A", "A", ""
        // give three Word sections: the second "A" changes nothing, and the last "" opens the
        // third.
        if (first || !desc.isEmpty() || name != section) {
            // Stopping at the start of the next section, not as soon as the wanted count is
            // reached, lets the last wanted section go on looking for its page style.
            if (upTo && out.size() == upTo) break;
            TSectionStart s;
            s.First = Reference<text::XTextRange>(p, UNO_QUERY);
            // An explicit page description wins, then the paragraph's own page style, then the
            // style of the text before. The last case serves a section that opens with a table,
            // which carries no PageStyleName.
            s.PageStyle = !desc.isEmpty() ? desc : !paraStyle.isEmpty() ? paraStyle : style;
            out.push_back(s);
            // With the style known nothing more is needed, so a request for section 1 normally
            // reads a single element instead of the whole text.
            if (upTo && out.size() == upTo && !s.PageStyle.isEmpty()) break;
        } else if (out.back().PageStyle.isEmpty() && !paraStyle.isEmpty()) {
            // The section opened with an element that told no style, as a table at the very top of
            // the text does. The first paragraph inside that section supplies it.
            out.back().PageStyle = paraStyle;
            if (upTo && out.size() == upTo) break;
        }
        // Updated after the section test, so that a new section without a style of its own takes
        // the style of the text before it.
        if (!paraStyle.isEmpty()) style = paraStyle;
        section = name;
        first = false;
    }
    // A document has at least one section even when the walk finds no usable element.
    // TWordSections relies on this for its first item.
    if (out.empty()) out.push_back({});
    for (auto& s : out)
        if (s.PageStyle.isEmpty()) s.PageStyle = "Standard";
    return out;
}

// The property must exist, because getPropertyValue throws for an unknown name.
bool Flag(const PropSet& p, const char* name) {
    return AnyBool(p->getPropertyValue(OUString::createFromAscii(name)));
}

// One of a section's three headers or footers, as Writer's page styles keep them.
struct TStory {
    Reference<text::XText> Text;  // null when Writer has none
    // Kept apart from Text: a primary header that is switched off has a null Text but still
    // exists, while a first-page or even-page story that the style shares with the primary one
    // does not exist.
    bool Exists = true;
};

// Index: wdHeaderFooterPrimary 1, FirstPage 2, EvenPages 3.
TStory StoryOf(const Doc& doc, const OUString& styleName, bool header, std::int64_t index) {
    const char* on = header ? "HeaderIsOn" : "FooterIsOn";
    const char* shared = header ? "HeaderIsShared" : "FooterIsShared";
    // The base name reaches the primary story. Adding "Left" or "First" to it names the even-page
    // and first-page variants in the same style.
    const OUString text = header ? OUString("HeaderText") : OUString("FooterText");
    auto style = PageStyleNamed(doc, styleName);
    // A first-page style followed by a style that keeps to itself makes a Word section with a first
    // page of its own (left and right pages that follow each other do not).
    OUString follow, after;
    style->getPropertyValue("FollowStyle") >>= follow;
    // An ordinary style is followed by itself and so has no separate first page by this route.
    bool titlePage = !follow.isEmpty() && follow != styleName;
    if (titlePage) {
        PageStyleNamed(doc, follow)->getPropertyValue("FollowStyle") >>= after;
        // "First Page" followed by "Standard", which is followed by "Standard", passes. "Left
        // Page" and "Right Page" that follow each other fail, because the second style leads back
        // to the first and not to itself.
        titlePage = after == follow;
    }
    auto get = [&](const PropSet& s, const OUString& name) {
        TStory st;
        // The text is read only when the header or footer is switched on. Otherwise Text stays
        // null and callers treat the story as empty.
        if (Flag(s, on)) st.Text = Reference<text::XText>(s->getPropertyValue(name), UNO_QUERY);
        return st;
    };
    // Two page styles make up one Word section here: the section's own style supplies the
    // first-page story, and the following style supplies the primary and even-page ones.
    if (titlePage) {
        auto next = PageStyleNamed(doc, follow);
        if (index == 1) return get(next, text);
        if (index == 2) return get(style, text);
        // A shared header means left and right pages show the same text, so there is no even-page
        // story to return.
        TStory st = Flag(next, shared) ? TStory{} : get(next, text + "Left");
        st.Exists = !Flag(next, shared);
        return st;
    }
    if (index == 1) return get(style, text);
    // Without a pair of styles, the first page can still differ inside one style. Writer says so
    // by clearing FirstIsShared.
    if (index == 2) {
        const bool own = !Flag(style, "FirstIsShared");
        TStory st = own ? get(style, text + "First") : TStory{};
        st.Exists = own;
        return st;
    }
    const bool own = !Flag(style, shared);
    TStory st = own ? get(style, text + "Left") : TStory{};
    st.Exists = own;
    return st;
}

// The range of a header or footer that Writer does not have: empty, left-aligned like Word's
// empty Header style.
class TEmptyParagraphFormat : public TUnoObject {
  protected:
    std::string TypeName() const override { return "ParagraphFormat"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "alignment") return Variant(std::int64_t{0});
        // No value is returned after this call, so Unknown must not come back to the caller. The
        // other DoGet methods end in the same way.
        Unknown(key);
    }
    void DropRefs() override {}
};

// Lets a caller read the text, bounds and alignment of a missing header without testing for null
// first. Start and End are both 0, so the range has no length.
class TEmptyRange : public TUnoObject {
  protected:
    std::string TypeName() const override { return "Range"; }
    Variant DoDefault() override { return Variant(""); }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "text") return Variant("");
        if (key == "start" || key == "end") return Variant(std::int64_t{0});
        if (key == "paragraphformat") return NewObject<TEmptyParagraphFormat>();
        Unknown(key);
    }
    void DropRefs() override {}
};

// WdPageNumberAlignment from a paragraph's adjustment or a frame's horizontal orientation.
std::int64_t FromParaAdjust(std::int64_t adjust) {
    switch (adjust) {
        case style::ParagraphAdjust_CENTER:
            return 1;
        case style::ParagraphAdjust_RIGHT:
            return 2;
        // Left, justified and stretched paragraphs all answer as left.
        default:
            return 0;
    }
}
// Gives Word's inside (3) and outside (4) as well, which a paragraph adjustment cannot express.
// Orientations without a counterpart, such as a free position, answer as left.
std::int64_t FromHoriOrient(std::int64_t orient) {
    switch (orient) {
        case text::HoriOrientation::CENTER:
            return 1;
        case text::HoriOrientation::RIGHT:
            return 2;
        case text::HoriOrientation::INSIDE:
            return 3;
        case text::HoriOrientation::OUTSIDE:
            return 4;
        default:
            return 0;
    }
}

struct TPageNumberField {
    // Already in Word's numbers when PageNumberFields returns, while NumberingType stays a Writer
    // constant until NumberStyle is read.
    std::int64_t Alignment = 0;
    std::int64_t NumberingType = style::NumberingType::ARABIC;
};

// The page-number fields of a header or footer, in its text or in a frame anchored there.
std::vector<TPageNumberField> PageNumberFields(const Doc& doc, const Reference<text::XText>& story) {
    std::vector<TPageNumberField> out;
    if (!story.is()) return out;
    Reference<text::XTextFieldsSupplier> fs(doc, UNO_QUERY_THROW);
    // Writer lists the fields of the whole document together, so those of one story are found by
    // comparing anchors. The order of the result is the order of this enumeration.
    auto e = fs->getTextFields()->createEnumeration();
    while (e->hasMoreElements()) {
        Reference<text::XTextContent> field(e->nextElement(), UNO_QUERY);
        Reference<lang::XServiceInfo> info(field, UNO_QUERY);
        if (!info.is() || !info->supportsService("com.sun.star.text.TextField.PageNumber")) continue;
        auto anchor = field->getAnchor();
        if (!anchor.is()) continue;
        auto text = anchor->getText();
        TPageNumberField f;
        Props(field)->getPropertyValue("NumberingType") >>= f.NumberingType;
        // A field directly in the story takes its alignment from the paragraph that holds it.
        if (SameObject(text, story)) {
            f.Alignment = FromParaAdjust(AnyLong(Props(anchor)->getPropertyValue("ParaAdjust")));
        } else {
            Reference<text::XTextContent> frame(text, UNO_QUERY);
            Reference<lang::XServiceInfo> frameInfo(text, UNO_QUERY);
            // Text that is neither the story nor a text frame, such as the body or another header,
            // belongs elsewhere and is passed over.
            if (!frame.is() || !frameInfo.is() || !frameInfo->supportsService("com.sun.star.text.TextFrame"))
                continue;
            auto frameAnchor = frame->getAnchor();
            // The frame itself must be anchored in the story. A frame nested inside another frame
            // is not followed further.
            if (!frameAnchor.is() || !SameObject(frameAnchor->getText(), story)) continue;
            // The frame's position on the page decides here, not the adjustment of the paragraph
            // inside it.
            f.Alignment = FromHoriOrient(AnyLong(Props(frame)->getPropertyValue("HoriOrient")));
        }
        out.push_back(f);
    }
    return out;
}

// Holds copies of the values read when the item was made, so it has no UNO reference to release
// and does not follow later edits.
class TWordPageNumber : public TUnoObject {
  public:
    TWordPageNumber(TPageNumberField field, std::int64_t index) : FField(field), FIndex(index) {}

  protected:
    std::string TypeName() const override { return "PageNumber"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "alignment") return Variant(FField.Alignment);
        if (key == "index") return Variant(FIndex);
        Unknown(key);
    }
    void DropRefs() override {}

  private:
    TPageNumberField FField;
    std::int64_t FIndex;
};

// Keeps the story and scans the document's fields again for each Count and Item, so its answers
// follow edits. A null story is allowed and gives a count of 0.
class TWordPageNumbers : public TUnoRef<text::XTextDocument, TUnoCollection> {
  public:
    TWordPageNumbers(Doc doc, Reference<text::XText> story, TSectionStart section)
        : TUnoRef(std::move(doc)), FStory(std::move(story)), FSection(std::move(section)) {}

  protected:
    std::string TypeName() const override { return "PageNumbers"; }
    std::int64_t Count() override { return static_cast<std::int64_t>(PageNumberFields(FRef, FStory).size()); }
    ObjectRef Item(std::int64_t i) override {
        const auto fields = PageNumberFields(FRef, FStory);
        // The index counts from 1, and one outside the range gives a null object. The test must
        // come before the subtraction below, which would turn 0 into a huge position.
        if (i < 1 || i > static_cast<std::int64_t>(fields.size())) return nullptr;
        return std::make_shared<TWordPageNumber>(fields[static_cast<std::size_t>(i - 1)], i);
    }
    Variant More(const std::string& key, const Args& args) override {
        // Numbering restarts where the section's first paragraph sets a page number.
        std::optional<std::int64_t> start;
        if (FSection.First.is()) {
            auto p = Props(FSection.First);
            if (p->getPropertySetInfo()->hasPropertyByName("PageNumberOffset")) {
                const Any v = p->getPropertyValue("PageNumberOffset");
                // The property is void when the paragraph does not restart the numbering. An
                // offset of 5 gives StartingNumber 5 and RestartNumberingAtSection true; a void
                // one gives 0 and false.
                if (v.hasValue()) start = AnyLong(v);
            }
        }
        if (key == "startingnumber") return Variant(start.value_or(0));
        if (key == "restartnumberingatsection") return Variant(WordBool(start.has_value()));
        if (key == "numberstyle") {
            const auto fields = PageNumberFields(FRef, FStory);
            // The first field speaks for the whole collection, and without a field the answer is
            // Arabic.
            std::int64_t type = fields.empty() ? style::NumberingType::ARABIC : fields[0].NumberingType;
            // PAGE_DESCRIPTOR means the field follows its page style, so the real type has to be
            // read from there before it can be translated.
            if (type == style::NumberingType::PAGE_DESCRIPTOR)
                type = AnyLong(PageStyleNamed(FRef, FSection.PageStyle)->getPropertyValue("NumberingType"));
            // WdPageNumberStyle: Arabic 0, upper Roman 1, lower Roman 2, upper letter 3, lower letter 4
            switch (type) {
                case style::NumberingType::ROMAN_UPPER:
                    return Variant(std::int64_t{1});
                case style::NumberingType::ROMAN_LOWER:
                    return Variant(std::int64_t{2});
                case style::NumberingType::CHARS_UPPER_LETTER:
                    return Variant(std::int64_t{3});
                case style::NumberingType::CHARS_LOWER_LETTER:
                    return Variant(std::int64_t{4});
                default:
                    return Variant(std::int64_t{0});
            }
        }
        return TUnoCollection::More(key, args);
    }
    void DropRefs() override {
        TUnoRef::DropRefs();
        // The base call releases just the document, so references added by this class have to be
        // cleared here too.
        FStory.clear();
        FSection.First.clear();
    }

  private:
    Reference<text::XText> FStory;
    TSectionStart FSection;
};

std::string StoryText(const TStory& s) { return s.Text.is() ? ToUtf8(s.Text->getString()) : std::string(); }

class TWordHeaderFooter : public TUnoRef<text::XTextDocument> {
  public:
    TWordHeaderFooter(Doc doc, std::vector<TSectionStart> sections, std::size_t section, bool header,
                      std::int64_t index)
        : TUnoRef(std::move(doc)),
          FSections(std::move(sections)),
          FSection(section),
          FHeader(header),
          FIndex(index) {}

  protected:
    std::string TypeName() const override { return FHeader ? "Header" : "Footer"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        // Looked up again on each read, so switching a header on or off in the document shows at
        // once. It also runs before the key is tested, even for keys that need no story.
        const auto story = StoryOf(FRef, FSections[FSection].PageStyle, FHeader, FIndex);
        if (key == "range") {
            if (!story.Text.is()) return NewObject<TEmptyRange>();
            return Variant(MakeWordRange(FRef, Reference<text::XTextRange>(story.Text, UNO_QUERY_THROW)));
        }
        if (key == "pagenumbers")
            return ItemOrSelf(std::make_shared<TWordPageNumbers>(FRef, story.Text, FSections[FSection]),
                              args);
        if (key == "exists") return Variant(WordBool(story.Exists));
        if (key == "isheader") return Variant(WordBool(FHeader));
        if (key == "index") return Variant(FIndex);
        if (key == "linktoprevious") {
            if (FSection == 0) return Variant(WordBool(false));
            // Writer copies a linked header into each page style, so equal stories count as linked.
            const auto& prev = FSections[FSection - 1];
            // One page style has one set of stories, so two neighbouring sections under it cannot
            // differ and need no text comparison.
            if (prev.PageStyle == FSections[FSection].PageStyle) return Variant(WordBool(true));
            const auto before = StoryOf(FRef, prev.PageStyle, FHeader, FIndex);
            // Both must be present or both missing, and the plain text must match. A header that
            // is switched off and one that is on but empty therefore do not count as linked.
            // Formatting is not compared.
            return Variant(
                WordBool(before.Text.is() == story.Text.is() && StoryText(before) == StoryText(story)));
        }
        Unknown(key);
    }
    void DropRefs() override {
        TUnoRef::DropRefs();
        FSections.clear();
    }

  private:
    std::vector<TSectionStart> FSections;  // up to this section
    // Counts from 0 and must lie inside FSections. LinkToPrevious also reads the entry before it.
    std::size_t FSection;
    bool FHeader;
    std::int64_t FIndex;
};

class TWordHeadersFooters : public TUnoRef<text::XTextDocument, TUnoCollection> {
  public:
    TWordHeadersFooters(Doc doc, std::vector<TSectionStart> sections, std::size_t section, bool header)
        : TUnoRef(std::move(doc)), FSections(std::move(sections)), FSection(section), FHeader(header) {}

  protected:
    std::string TypeName() const override { return "HeadersFooters"; }
    // Word offers the three kinds whether or not the document uses them. Exists on the item tells
    // which ones are real.
    std::int64_t Count() override { return 3; }
    ObjectRef Item(std::int64_t i) override {
        if (i < 1 || i > 3) return nullptr;
        return std::make_shared<TWordHeaderFooter>(FRef, FSections, FSection, FHeader, i);
    }
    void DropRefs() override {
        TUnoRef::DropRefs();
        FSections.clear();
    }

  private:
    std::vector<TSectionStart> FSections;
    std::size_t FSection;
    bool FHeader;
};

class TWordSection : public TUnoRef<text::XTextDocument> {
  public:
    TWordSection(Doc doc, std::vector<TSectionStart> sections, std::size_t index)
        : TUnoRef(std::move(doc)), FSections(std::move(sections)), FIndex(index) {}

  protected:
    std::string TypeName() const override { return "Section"; }
    Variant DoGet(const std::string& key, const Args& args) override {
        if (key == "headers" || key == "footers")
            return ItemOrSelf(
                std::make_shared<TWordHeadersFooters>(FRef, FSections, FIndex, key == "headers"), args);
        if (key == "pagesetup")
            return Variant(MakePageSetupOfStyle(PageStyleNamed(FRef, FSections[FIndex].PageStyle)));
        // The position is kept from 0 and reported from 1, as Word counts.
        if (key == "index") return Variant(static_cast<std::int64_t>(FIndex + 1));
        Unknown(key);
    }
    void DropRefs() override {
        TUnoRef::DropRefs();
        FSections.clear();
    }

  private:
    std::vector<TSectionStart> FSections;
    std::size_t FIndex;
};

class TWordSections : public TUnoRef<text::XTextDocument, TUnoCollection> {
  public:
    using TUnoRef::TUnoRef;

  protected:
    std::string TypeName() const override { return "Sections"; }
    // Walks the whole main text on each call, so a loop should read Count once.
    std::int64_t Count() override { return static_cast<std::int64_t>(Sections(FRef).size()); }
    ObjectRef Item(std::int64_t i) override {
        // Besides being no valid index, 0 must not reach Sections, where it means no limit, and a
        // negative value would become a huge count when cast.
        if (i < 1) return nullptr;
        // The first section needs only the start of the text.
        auto sections = Sections(FRef, static_cast<std::size_t>(i));
        // Sections returns fewer entries than asked for when the text has fewer, so asking for
        // section 5 of a document with 3 ends here.
        if (i > static_cast<std::int64_t>(sections.size())) return nullptr;
        return std::make_shared<TWordSection>(FRef, std::move(sections), static_cast<std::size_t>(i - 1));
    }
    Variant More(const std::string& key, const Args& args) override {
        if (key == "first") return Variant(Item(1));
        return TUnoCollection::More(key, args);
    }
};

}  // namespace

ObjectRef MakeWordSections(const Reference<text::XTextDocument>& doc) {
    return std::make_shared<TWordSections>(doc);
}

}  // namespace quarnel::office::lo
