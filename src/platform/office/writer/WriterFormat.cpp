// Word's Font, Shading, ParagraphFormat, Borders, DropCap and TextColumns over Writer's character,
// paragraph, section and page-style properties. A value that differs over the range is Word's
// wdUndefined (a name: the empty text). Lengths are points on Word's twip grid.
#include "platform/office/writer/WriterText.h"

#include "platform/office/OfficeConstants.h"
#include "platform/office/uno/UnoValues.h"
#include "platform/office/writer/WriterNames.h"
#include "platform/office/writer/WriterValues.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontStrikeout.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/DropCapFormat.hpp>
#include <com/sun/star/style/LineSpacing.hpp>
#include <com/sun/star/style/LineSpacingMode.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/text/TextColumn.hpp>
#include <com/sun/star/text/XTextColumns.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextSection.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace quarnel::office::lo {

namespace {

// The integer form. Members that give a Double pass double(wdUndefined) instead, so that a mixed
// value keeps the member's type.
const Variant kUndefined{wdUndefined};

// Office's truth values: -1 for true, 0 for false.
Variant Flag(bool b) { return Variant(std::int64_t{b ? -1 : 0}); }
Variant Points(const Any& hmm) { return Variant(HmmToTwipPoints(AnyReal(hmm))); }

// The value as converted, or wdUndefined for a value that differs over the range (void).
Variant Or(const Any& a, const std::function<Variant(const Any&)>& convert,
           const Variant& mixed = kUndefined) {
    return a.hasValue() ? convert(a) : mixed;
}

}  // namespace

// Writer may keep a list of fallback fonts in one name: "Arial;Helvetica" gives "Arial". Without a
// semicolon find gives npos and the whole name stays; a void value gives the empty text.
std::string WordFontName(const Any& name) {
    const std::string n = AnyText(name);
    return n.substr(0, n.find(';'));
}

namespace {

// A span without a range means the whole of its text, here and in the helpers below.
Reference<text::XTextRange> SpanStartOf(const TTextSpan& span) {
    return span.Range.is() ? span.Range->getStart() : span.Text->getStart();
}

OUString SpanString(const TTextSpan& span) {
    return span.Range.is() ? span.Range->getString() : span.Text->getString();
}

std::optional<Script> ScriptOfChar(sal_uInt32 c) { return ScriptOf(c); }

// A script-dependent character property: each character answers from its script's set (Chinese
// from the Asian one, Latin from the Western one); nullopt when the answers differ.
std::optional<Any> ScriptValue(const TTextSpan& span, const OUString& western) {
    // Text that came with the span is used as it is, which spares a request for the string.
    const TScripts scripts = ScriptsOf(span.Known ? *span.Known : SpanString(span));
    const int kinds = int(scripts.Western) + int(scripts.Asian) + int(scripts.Complex);
    // With one script a single property answers for all characters. A span of only blanks and
    // punctuation has none and answers from the Western set.
    if (kinds <= 1) {
        const Script s = scripts.Asian ? Script::Asian : scripts.Complex ? Script::Complex : Script::Western;
        Any v = SpanValues(span, {ScriptProperty(western, s)})[0];
        if (!v.hasValue()) return std::nullopt;
        return v;
    }
    // The order Western, Asian, Complex is shared with the has arrays below, which are matched to
    // the values by index.
    const std::vector<OUString> names = {western, ScriptProperty(western, Script::Asian),
                                         ScriptProperty(western, Script::Complex)};
    // Each script's set the same over the whole span: the characters answer from those, in one read.
    {
        const std::vector<Any> whole = SpanValues(span, names);
        // Only the scripts present in the text count. In purely Latin and Chinese text a Complex
        // value, even a void one, must not make the answer mixed.
        const bool has[3] = {scripts.Western, scripts.Asian, scripts.Complex};
        std::optional<Any> common;
        bool uniform = true, differ = false;
        for (int i = 0; i < 3; ++i) {
            if (!has[i]) continue;
            const Any& v = whole[static_cast<std::size_t>(i)];
            if (!v.hasValue())
                uniform = false;
            else if (!common)
                common = v;
            else if (*common != v)
                differ = true;
        }
        // With Latin at 12 pt and Chinese at 10.5 pt, each the same throughout, the values differ
        // and the answer is nullopt; with both at 12 the answer is 12. When a set is void the
        // question stays open: the variation may lie in characters of another script, so the
        // portions are walked.
        if (uniform) return differ ? std::nullopt : common;
    }
    // Scripts side by side: portion by portion, each of its scripts from its own set.
    Reference<text::XTextCursor> cursor =
        span.Range.is() ? span.Text->createTextCursorByRange(span.Range) : span.Text->createTextCursor();
    // A cursor made without a range has to be stretched over the whole text, or the enumeration
    // would not cover the span.
    if (!span.Range.is()) {
        cursor->gotoStart(false);
        cursor->gotoEnd(true);
    }
    std::optional<Any> common;
    auto paras = Reference<container::XEnumerationAccess>(cursor, UNO_QUERY_THROW)->createEnumeration();
    while (paras->hasMoreElements()) {
        Reference<container::XEnumerationAccess> para(paras->nextElement(), UNO_QUERY);
        if (!para.is()) continue;  // a table between the paragraphs
        auto portions = para->createEnumeration();
        while (portions->hasMoreElements()) {
            Reference<text::XTextRange> portion(portions->nextElement(), UNO_QUERY);
            if (!portion.is()) continue;
            const TScripts ps = ScriptsOf(portion->getString());
            // A portion of blanks or punctuation has no say, as its fonts are not asked in the
            // single-script case either.
            if (ps.None()) continue;
            Reference<beans::XMultiPropertySet> mp(portion, UNO_QUERY_THROW);
            Sequence<OUString> seq(3);
            for (int i = 0; i < 3; ++i) seq.getArray()[i] = names[static_cast<std::size_t>(i)];
            const Sequence<Any> v = mp->getPropertyValues(seq);
            const bool has[3] = {ps.Western, ps.Asian, ps.Complex};
            for (int i = 0; i < 3; ++i) {
                if (!has[i]) continue;
                // Void within a single portion is already a mix, so the walk ends here, as it does
                // at the first value unlike the common one.
                if (!v[i].hasValue()) return std::nullopt;
                if (!common)
                    common = v[i];
                else if (*common != v[i])
                    return std::nullopt;
            }
        }
    }
    // No portion held a character with a script, so the Western value over the span answers. It
    // may be void, which the callers' Or treats like nullopt.
    if (!common) return SpanValues(span, {western})[0];
    return common;
}

// Folds nullopt into a void Any, so that Or has one test for "differs over the range".
Any Value(const std::optional<Any>& v) { return v ? *v : Any(); }

// --- Font ----------------------------------------------------------------------------------------

class TWordFont final : public TUnoObject {
  public:
    explicit TWordFont(TTextSpan span) : FSpan(std::move(span)) {}

  protected:
    std::string TypeName() const override { return "Font"; }
    // Name, size, bold and italic depend on the script of the characters and go through
    // ScriptValue; the other properties exist once for all scripts and are read directly with One.
    // Nothing read is stored in this class.
    Variant DoGet(const std::string& key, const Args&) override {
        // A mixed name is the empty text, not wdUndefined, since the member gives a string.
        if (key == "name")
            return Or(
                Value(ScriptValue(FSpan, "CharFontName")),
                [](const Any& a) { return Variant(WordFontName(a)); }, Variant(std::string()));
        // These members name their script themselves, so the span's text plays no part and a
        // single set is read.
        if (key == "nameascii" || key == "namefareast" || key == "nameother") {
            const OUString n =
                key == "namefareast" ? OUString("CharFontNameAsian") : OUString("CharFontName");
            return Or(
                One(n), [](const Any& a) { return Variant(WordFontName(a)); }, Variant(std::string()));
        }
        if (key == "size")
            return Or(
                Value(ScriptValue(FSpan, "CharHeight")),
                [](const Any& a) { return Variant(std::round(AnyReal(a) * 2) / 2); },
                Variant(double(wdUndefined)));
        // The office's normal weight is 100 and bold is 150, so anything heavier than normal
        // counts as bold.
        if (key == "bold")
            return Or(Value(ScriptValue(FSpan, "CharWeight")),
                      [](const Any& a) { return Flag(AnyReal(a) > 100); });
        if (key == "italic")
            return Or(Value(ScriptValue(FSpan, "CharPosture")), [](const Any& a) {
                // The posture is an enum, which AnyLong reads; the reverse slants count as not
                // italic.
                const auto s = AnyLong(a);
                return Flag(s == awt::FontSlant_ITALIC || s == awt::FontSlant_OBLIQUE);
            });
        if (key == "colorindex")
            return Or(One("CharColor"), [](const Any& a) { return Variant(WdColorIndex(AnyLong(a))); });
        if (key == "color")
            return Or(One("CharColor"), [](const Any& a) {
                const auto c = AnyLong(a);
                // A negative colour means automatic and must be caught before the swap, which
                // would turn -1 into white.
                return Variant(c < 0 ? wdColorAutomatic : RgbToBgr(c));
            });
        if (key == "spacing") return Or(One("CharKerning"), Points, Variant(double(wdUndefined)));
        if (key == "scaling")
            return Or(One("CharScaleWidth"), [](const Any& a) { return Variant(AnyLong(a)); });
        if (key == "underline") {
            // Word has separate underline kinds for words only, so the word mode is read along
            // with the line. Only a mixed underline makes the result undefined; a void word mode
            // counts as off.
            const auto v = SpanValues(FSpan, {"CharUnderline", "CharWordMode"});
            if (!v[0].hasValue()) return kUndefined;
            return Variant(WdUnderline(AnyLong(v[0]), v[1].hasValue() && AnyBool(v[1])));
        }
        if (key == "strikethrough")
            return Or(One("CharStrikeout"),
                      [](const Any& a) { return Flag(AnyLong(a) != awt::FontStrikeout::NONE); });
        if (key == "superscript" || key == "subscript") {
            const bool super = key == "superscript";
            return Or(One("CharEscapement"), [super](const Any& a) {
                // The sign tells the two apart: 33 is superscript and not subscript, -33 the
                // reverse, and 0 is neither.
                const auto e = AnyLong(a);
                return Flag(super ? e > 0 : e < 0);
            });
        }
        // The shading gets its own copy of the span, so it goes on working after this font is
        // released.
        if (key == "shading") return Variant(MakeShading(FSpan));
        // Unknown never returns, which is why no value follows it.
        Unknown(key);
    }
    void DropRefs() override { FSpan = {}; }

  private:
    // A single value by name; void when it differs over the span.
    Any One(const OUString& name) { return SpanValues(FSpan, {name})[0]; }
    TTextSpan FSpan;
};

// --- Shading -------------------------------------------------------------------------------------

// Writer keeps one colour where Word has a pattern of two: the colour is the background, the
// foreground automatic, and the texture the percentage an imported Word shading left behind.
class TWordShading final : public TUnoObject {
  public:
    // The flag chooses between paragraph and character background; the span is the same kind of
    // thing in both cases.
    TWordShading(TTextSpan span, bool paragraph) : FSpan(std::move(span)), FParagraph(paragraph) {}

  protected:
    std::string TypeName() const override { return "Shading"; }
    Variant DoGet(const std::string& key, const Args&) override {
        // The foreground is the same for every span, so it is answered without asking the office.
        if (key == "foregroundpatterncolorindex") return Variant(wdAuto);
        if (key == "foregroundpatterncolor") return Variant(wdColorAutomatic);
        if (key == "texture") {
            if (FParagraph) return Variant(wdTextureNone);
            const Any v = SpanValues(FSpan, {"CharShadingValue"})[0];
            // Word counts textures in tenths of a percent: 25 gives 250. The clamp keeps an odd
            // stored value within 0 to 1000.
            return Or(
                v, [](const Any& a) { return Variant(std::clamp<std::int64_t>(AnyLong(a), 0, 100) * 10); });
        }
        if (key == "backgroundpatterncolorindex" || key == "backgroundpatterncolor") {
            const bool index = key == "backgroundpatterncolorindex";
            const std::optional<std::int64_t> c = Colour();
            // Two cases to keep apart: nullopt is a colour that differs over the span and gives
            // wdUndefined, while a negative one is no colour and gives the automatic value.
            if (!c) return kUndefined;
            if (index) return Variant(WdColorIndex(*c));
            return Variant(*c < 0 ? wdColorAutomatic : RgbToBgr(*c));
        }
        Unknown(key);
    }
    void DropRefs() override { FSpan = {}; }

  private:
    // The shading colour, -1 for none; nullopt when it differs. A highlight is a property of its own
    // (Range.HighlightColorIndex), never shading.
    std::optional<std::int64_t> Colour() {
        // A void value must be caught before AnyLong, which would raise for it.
        const Any v = SpanValues(FSpan, {FParagraph ? "ParaBackColor" : "CharBackColor"})[0];
        if (!v.hasValue()) return std::nullopt;
        return AnyLong(v);
    }
    TTextSpan FSpan;
    bool FParagraph;
};

// --- Borders -------------------------------------------------------------------------------------

class TWordBorders final : public TUnoObject {
  public:
    explicit TWordBorders(TTextSpan span) : FSpan(std::move(span)) {}

  protected:
    std::string TypeName() const override { return "Borders"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "distancefromleft" || key == "distancefromtop" || key == "distancefromright" ||
            key == "distancefrombottom") {
            // Built once; names.at cannot fail, because the test above lets through exactly these
            // four keys.
            static const std::map<std::string, OUString> names = {
                {"distancefromleft", "LeftBorderDistance"},
                {"distancefromtop", "TopBorderDistance"},
                {"distancefromright", "RightBorderDistance"},
                {"distancefrombottom", "BottomBorderDistance"}};
            // Word gives whole points here.
            return Or(SpanValues(FSpan, {names.at(key)})[0], [](const Any& a) {
                // 100 (1 mm) is 2.85 pt on the twip grid and gives 3.
                return Variant(std::int64_t(std::lround(HmmToTwipPoints(AnyReal(a)))));
            });
        }
        // The inside members have fixed answers and come before the border read, so they cost no
        // request.
        if (key == "insidelinestyle") return Variant(wdLineStyleNone);
        if (key == "insidelinewidth") return Variant(wdLineWidth050pt);
        if (key == "insidecolorindex") return Variant(wdAuto);
        // All four sides come in one read, and every outside member below is worked out from them.
        const auto v = SpanValues(FSpan, {"TopBorder", "LeftBorder", "BottomBorder", "RightBorder"});
        std::array<table::BorderLine2, 4> lines;
        for (std::size_t i = 0; i < 4; ++i) {
            // One side that differs over the span makes each of the outside members undefined,
            // even if the other three are the same.
            if (!v[i].hasValue()) return kUndefined;
            v[i] >>= lines[i];
        }
        int present = 0;
        for (const auto& l : lines) present += IsNoBorder(l) ? 0 : 1;
        // Four sides with a line give -1 and none gives 0; one to three are neither on nor off,
        // hence undefined.
        if (key == "enable")
            return present == 4   ? Variant(std::int64_t{-1})
                   : present == 0 ? Variant(std::int64_t{0})
                                  : kUndefined;
        // Compares the sides after conversion to Word's value, so lines that differ only in
        // something the conversion leaves out still agree. The first side sets the value, and a
        // single different one makes the result undefined.
        const auto common = [&](std::int64_t (*of)(const table::BorderLine2&)) -> Variant {
            const std::int64_t first = of(lines[0]);
            for (const auto& l : lines)
                if (of(l) != first) return kUndefined;
            return Variant(first);
        };
        if (key == "outsidelinestyle") return common(&WdLineStyle);
        if (key == "outsidelinewidth") {
            // Without a line Word shows its default width.
            if (present == 0) return Variant(wdLineWidth050pt);
            return common(&WdLineWidth);
        }
        if (key == "outsidecolorindex") return common(&WdLineColorIndex);
        Unknown(key);
    }
    void DropRefs() override { FSpan = {}; }

  private:
    TTextSpan FSpan;
};

// --- ParagraphFormat -----------------------------------------------------------------------------

class TWordParagraphFormat final : public TUnoObject {
  public:
    explicit TWordParagraphFormat(TTextSpan span) : FSpan(std::move(span)) {}

  protected:
    std::string TypeName() const override { return "ParagraphFormat"; }
    Variant DoGet(const std::string& key, const Args&) override {
        // The plain lengths share one path: the property is read, converted from 1/100 mm to
        // points and, when mixed, given as wdUndefined in Double form.
        static const std::map<std::string, OUString> lengths = {{"leftindent", "ParaLeftMargin"},
                                                                {"rightindent", "ParaRightMargin"},
                                                                {"firstlineindent", "ParaFirstLineIndent"},
                                                                {"spacebefore", "ParaTopMargin"},
                                                                {"spaceafter", "ParaBottomMargin"}};
        if (auto it = lengths.find(key); it != lengths.end())
            return Or(SpanValues(FSpan, {it->second})[0], Points, Variant(double(wdUndefined)));
        if (key == "alignment") {
            // Writer sets the last line of a justified paragraph separately, so WdAlignment needs
            // both values. A void second value is passed as 0 and does not make the alignment
            // undefined.
            const auto v = SpanValues(FSpan, {"ParaAdjust", "ParaLastLineAdjust"});
            if (!v[0].hasValue()) return kUndefined;
            return Variant(WdAlignment(AnyLong(v[0]), v[1].hasValue() ? AnyLong(v[1]) : 0));
        }
        if (key == "linespacing" || key == "linespacingrule") {
            const Any a = SpanValues(FSpan, {"ParaLineSpacing"})[0];
            style::LineSpacing ls;
            // Extraction fails on a void value, which is how a spacing that differs over the span
            // shows up; the sentinel takes the type of the member asked.
            if (!(a >>= ls)) return key == "linespacing" ? Variant(double(wdUndefined)) : kUndefined;
            return key == "linespacing" ? Variant(Spacing(ls)) : Variant(Rule(ls));
        }
        if (key == "borders") return Variant(MakeBorders(FSpan));
        // Built directly and not through MakeShading, which always gives character shading.
        if (key == "shading") return Variant(ObjectRef(std::make_shared<TWordShading>(FSpan, true)));
        Unknown(key);
    }
    void DropRefs() override { FSpan = {}; }

  private:
    // Word measures proportional spacing in lines of 12 pt.
    static double Spacing(const style::LineSpacing& ls) {
        // In this mode Height is a percentage: 115 gives 13.8 pt, and 107 gives 12.84, rounded to
        // 12.85.
        if (ls.Mode == style::LineSpacingMode::PROP) return RoundToTwips(12.0 * ls.Height / 100.0);
        // In the other modes Height is a length: 423 is 240 twips, so 12 pt.
        return HmmToTwipPoints(ls.Height);
    }
    // Single, 1.5 and double are recognised only at exactly 100, 150 and 200 percent; 115 is a
    // multiple, whose size the caller learns from Spacing.
    static std::int64_t Rule(const style::LineSpacing& ls) {
        switch (ls.Mode) {
            case style::LineSpacingMode::PROP:
                return ls.Height == 100   ? wdLineSpaceSingle
                       : ls.Height == 150 ? wdLineSpace1pt5
                       : ls.Height == 200 ? wdLineSpaceDouble
                                          : wdLineSpaceMultiple;
            case style::LineSpacingMode::FIX:
                return wdLineSpaceExactly;
            default:
                return wdLineSpaceAtLeast;  // MINIMUM; LEADING has no Word rule and comes closest
        }
    }
    TTextSpan FSpan;
};

// --- DropCap -------------------------------------------------------------------------------------

class TWordDropCap final : public TUnoObject {
  public:
    // The format is read over the first span. The paragraph comes as a function, called only when
    // the font name is asked, so the other members never pay for finding it.
    TWordDropCap(WriterDoc doc, TTextSpan within, std::function<TTextSpan()> paragraph)
        : FDoc(std::move(doc)), FWithin(std::move(within)), FParagraph(std::move(paragraph)) {}

  protected:
    std::string TypeName() const override { return "DropCap"; }
    Variant DoGet(const std::string& key, const Args&) override {
        const auto v = SpanValues(FWithin, {"DropCapFormat", "DropCapCharStyleName"});
        style::DropCapFormat f;
        // A void value leaves f at its defaults of no lines and no characters, which reads as no
        // drop cap.
        v[0] >>= f;
        // Writer's drop cap stands in the text; Word's "in margin" kind has no counterpart.
        const bool on = f.Lines > 0 && f.Count > 0;
        if (key == "position") return Variant(on ? wdDropNormal : wdDropNone);
        // Lines and distance are given as 0 without a drop cap, whatever distance the format still
        // holds.
        if (key == "linestodrop") return Variant(std::int64_t{on ? f.Lines : 0});
        if (key == "distancefromtext") return Variant(on ? HmmToTwipPoints(f.Distance) : 0.0);
        if (key == "fontname") return Variant(FontName(AnyText(v[1])));
        Unknown(key);
    }
    void DropRefs() override {
        FWithin = {};
        // Clearing the function also frees whatever references it captured.
        FParagraph = nullptr;
    }

  private:
    // The font of the dropped letter: its character style's, else its own, by the letter's script.
    std::string FontName(const std::string& styleName) {
        const TTextSpan para = FParagraph();
        const OUString text = SpanString(para);
        sal_Int32 i = 0;
        // Only the first code point decides. An empty paragraph, or one that opens with a blank or
        // ASCII punctuation such as a quotation mark, has no script there and uses the Western
        // name.
        const std::optional<Script> script =
            text.isEmpty() ? std::nullopt : ScriptOfChar(text.iterateCodePoints(&i));
        const OUString name = ScriptProperty("CharFontName", script.value_or(Script::Western));
        if (!styleName.empty()) {
            Reference<style::XStyleFamiliesSupplier> sf(FDoc->Doc(), UNO_QUERY_THROW);
            Reference<container::XNameAccess> styles(sf->getStyleFamilies()->getByName("CharacterStyles"),
                                                     UNO_QUERY_THROW);
            const OUString n = FromUtf8(styleName);
            // getByName raises for an unknown name, so it is tested first; a style that is not
            // found falls back to the letter itself.
            if (styles->hasByName(n)) {
                Reference<beans::XPropertySet> st(styles->getByName(n), UNO_QUERY_THROW);
                return WordFontName(st->getPropertyValue(name));
            }
        }
        // The cursor starts collapsed at the paragraph's start and is then extended by one
        // character, so the property is read from the first letter alone and cannot be mixed by
        // the rest.
        Reference<text::XTextCursor> c = para.Text->createTextCursorByRange(SpanStartOf(para));
        c->goRight(1, true);
        return WordFontName(Props(c)->getPropertyValue(name));
    }
    WriterDoc FDoc;
    TTextSpan FWithin;
    std::function<TTextSpan()> FParagraph;
};

// --- TextColumns ---------------------------------------------------------------------------------

class TWordTextColumn final : public TUnoObject {
  public:
    // Both lengths are in 1/100 mm and are converted only when read.
    TWordTextColumn(double width, double spaceAfter) : FWidth(width), FSpaceAfter(spaceAfter) {}

  protected:
    std::string TypeName() const override { return "TextColumn"; }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "width") return Variant(HmmToTwipPoints(FWidth));
        if (key == "spaceafter") return Variant(HmmToTwipPoints(FSpaceAfter));
        Unknown(key);
    }
    void DropRefs() override {}

  private:
    double FWidth, FSpaceAfter;
};

// Works on a TColumns filled beforehand by ColumnsOf and asks the office nothing more. Fewer than
// two entries mean plain text, which Word shows as one column over the whole width; each member
// handles that case on its own.
class TWordTextColumns final : public TUnoCollection {
  public:
    explicit TWordTextColumns(TColumns c) : F(std::move(c)) {}

  protected:
    std::string TypeName() const override { return "TextColumns"; }
    std::int64_t Count() override {
        return F.Columns.size() < 2 ? 1 : static_cast<std::int64_t>(F.Columns.size());
    }
    ObjectRef Item(std::int64_t index) override {
        // The index counts from 1 and the helpers from 0. The check protects them: Width does not
        // test its index.
        if (index < 1 || index > Count()) return nullptr;
        return std::make_shared<TWordTextColumn>(Width(index - 1), SpaceAfter(index - 1));
    }
    Variant More(const std::string& key, const Args& args) override {
        if (key == "evenlyspaced") return Flag(F.Columns.size() < 2 || F.Automatic);
        if (key == "linebetween") return Flag(F.Columns.size() >= 2 && F.Separator);
        // For the whole collection the first column stands in, here and for the spacing.
        if (key == "width") return Variant(HmmToTwipPoints(Width(0)));
        if (key == "spacing") return Variant(HmmToTwipPoints(SpaceAfter(0)));
        return TUnoCollection::More(key, args);
    }
    void DropRefs() override {}

  private:
    double Width(std::int64_t i) const {
        if (F.Columns.size() < 2) return F.Available;
        const auto& c = F.Columns[static_cast<std::size_t>(i)];
        // Column widths are shares of Reference, and the margins come off after scaling. With a
        // share of 5000 in 10000, 17000 available and margins of 0 and 600, the text is 8500 - 600
        // = 7900 wide. Converting to double first keeps the division from truncating to 0.
        return double(c.Width) / F.Reference * F.Available - c.LeftMargin - c.RightMargin;
    }
    double SpaceAfter(std::int64_t i) const {
        const auto n = static_cast<std::int64_t>(F.Columns.size());
        // The last column has nothing after it, so the gap is 0; this also keeps the read of
        // column i + 1 in range.
        if (n < 2 || i + 1 >= n) return 0;
        // The gap is made of two halves: a right margin of 625 and a left one of 625 make 1250,
        // shown as 35.45 pt.
        return F.Columns[static_cast<std::size_t>(i)].RightMargin +
               F.Columns[static_cast<std::size_t>(i + 1)].LeftMargin;
    }
    TColumns F;
};

// Reads the columns of a page style or a section. With fewer than two, Columns stays empty and
// only the available width is set; MakeTextColumns relies on that emptiness to tell that a section
// has no columns of its own.
TColumns ColumnsOf(const Reference<uno::XInterface>& holder, double available) {
    TColumns c;
    c.Available = available;
    Reference<text::XTextColumns> cols(Props(holder)->getPropertyValue("TextColumns"), UNO_QUERY);
    if (!cols.is() || cols->getColumnCount() < 2) return c;
    const Sequence<text::TextColumn> seq = cols->getColumns();
    c.Columns.assign(seq.begin(), seq.end());
    // Width divides by this, so it is never less than 1.
    c.Reference = std::max<sal_Int32>(1, cols->getReferenceValue());
    auto p = Props(cols);
    c.Automatic = AnyBool(p->getPropertyValue("IsAutomatic"));
    c.Separator = AnyBool(p->getPropertyValue("SeparatorLineIsOn"));
    return c;
}

}  // namespace

ObjectRef MakeFont(TTextSpan span) { return std::make_shared<TWordFont>(std::move(span)); }
// Always character shading; the paragraph kind is made in TWordParagraphFormat.
ObjectRef MakeShading(TTextSpan span) { return std::make_shared<TWordShading>(std::move(span), false); }
ObjectRef MakeParagraphFormat(TTextSpan span) {
    return std::make_shared<TWordParagraphFormat>(std::move(span));
}
ObjectRef MakeBorders(TTextSpan span) { return std::make_shared<TWordBorders>(std::move(span)); }
ObjectRef MakeDropCap(const WriterDoc& doc, TTextSpan within, std::function<TTextSpan()> paragraph) {
    return std::make_shared<TWordDropCap>(doc, std::move(within), std::move(paragraph));
}

// Takes the section and page style at a position, then the page's columns, then those of the
// nearest enclosing section that has any. Without a position the start of the body decides.
ObjectRef MakeTextColumns(const WriterDoc& doc, const std::optional<TTextSpan>& at) {
    // The section and page style of an occurrence found come with its other properties (it lies in
    // one paragraph, so its start has them too); otherwise they are read at the span's start.
    const std::vector<OUString> names = {"TextSection", "PageStyleName"};
    std::optional<std::vector<Any>> v = at ? KeptSpanValues(*at, names) : std::nullopt;
    if (!v) {
        // Reached also for a given span whose values were not kept.
        Reference<text::XTextRange> pos = at ? SpanStartOf(*at) : doc->Body()->getStart();
        // The text is taken from the position itself, as it need not lie in the body: it may be
        // inside a table cell.
        v = SpanValues({pos->getText(), pos}, names);
    }
    const OUString styleName = FromUtf8(AnyText((*v)[1]));
    const TWriterDoc::TPageColumns& page = doc->PageColumns().Get(styleName, [&] {
        auto props = doc->PageStyle(styleName);
        // The reader passed to Get runs only when nothing usable is kept for this style name, so
        // the formatting of many ranges on one page style need not repeat these requests.
        Sequence<OUString> pn(3);
        pn.getArray()[0] = "Width";
        pn.getArray()[1] = "LeftMargin";
        pn.getArray()[2] = "RightMargin";
        const Sequence<Any> pv = props->getPropertyValues(pn);
        TWriterDoc::TPageColumns p;
        // A page 21000 wide with margins of 2000 on both sides leaves 17000 for the text.
        p.Available = AnyReal(pv[0]) - AnyReal(pv[1]) - AnyReal(pv[2]);
        p.Columns = ColumnsOf(Reference<uno::XInterface>(props, UNO_QUERY_THROW), p.Available);
        return p;
    });
    Reference<text::XTextSection> start;
    (*v)[0] >>= start;
    // Outside any section the page style alone decides, and no section is looked up.
    if (!start.is()) return std::make_shared<TWordTextColumns>(page.Columns);
    // The innermost section with columns of its own, else the page's: text after the last section
    // with columns is Word's last section, of one column over the page's width.
    const TWriterDoc::TSectionColumns& found = doc->SectionColumns().Get({start.get(), styleName}, [&] {
        // The key holds only the section's address. Keeping the reference in the entry keeps that
        // object alive, so its address cannot come to mean another section while the entry exists.
        // The style name belongs to the key because the widths depend on the page.
        TWriterDoc::TSectionColumns entry{start, std::nullopt};
        Reference<text::XTextSection> section = start;
        // Walks outwards from the innermost section; it ends at the top, where the parent is null,
        // or after 16 levels at the latest.
        for (int depth = 0; section.is() && depth < 16; ++depth) {
            auto sp = Props(section);
            // The section's own margins narrow the page's width: 17000 less 500 on each side
            // leaves 16000.
            const double available = page.Available - AnyReal(sp->getPropertyValue("SectionLeftMargin")) -
                                     AnyReal(sp->getPropertyValue("SectionRightMargin"));
            TColumns c = ColumnsOf(section, available);
            // Empty means fewer than two columns, so the search goes on with the parent.
            if (!c.Columns.empty()) {
                entry.Columns = std::move(c);
                break;
            }
            section = section->getParentSection();
        }
        return entry;
    });
    // The object gets a copy of the columns, so it does not depend on how long the kept entries
    // live.
    return std::make_shared<TWordTextColumns>(found.Columns ? *found.Columns : page.Columns);
}

}  // namespace quarnel::office::lo
