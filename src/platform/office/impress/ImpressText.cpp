// PowerPoint's TextFrame, TextRange, Font, ParagraphFormat and BulletFormat over a shape's text in
// Impress. The whole text is read through one cursor; a property that differs over it is PowerPoint's
// mixed value (-2). Bold, italic and size come from the character set of each character's script, as
// PowerPoint keeps one value for Latin and East Asian text.
#include "platform/office/OfficeConstants.h"
#include "platform/office/impress/ImpressParts.h"

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/TextHorizontalAdjust.hpp>
#include <com/sun/star/drawing/TextVerticalAdjust.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/style/LineSpacing.hpp>
#include <com/sun/star/style/LineSpacingMode.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/text/FontRelief.hpp>
#include <com/sun/star/text/WritingMode.hpp>
#include <com/sun/star/text/XText.hpp>

#include <cmath>
#include <functional>
#include <map>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// Answers PowerPoint's questions about a shape's text: its characters, fonts, paragraphs, bullets
// and frame. The objects hold the same shape reference and keep what they read in that shape's
// data, so a value fetched for one is reused by the others. Font and paragraph values come from a
// cursor over the whole text. Where a script's character set varies over it, ScriptValue narrows
// the question to spans and at last to single portions. Bullets are read paragraph by paragraph
// and then merged. This constant is what most of these reads return when values differ.
const Variant kMixed(msoTriStateMixed);

Variant Tri(bool b) { return Variant(std::int64_t{b ? msoTrue : msoFalse}); }
bool Same(const Variant& a, const Variant& b) { return a.Raw() == b.Raw(); }

// Names the properties read for the whole text and for each portion. A property asked for through
// ScriptValue needs all three of its script forms here, because SetName builds the names that are
// then looked up in the batch.
const std::vector<const char*>& FontNames() {
    static const std::vector<const char*> names = {"CharFontName", "CharFontNameAsian", "CharFontNameComplex",
                                                   "CharHeight",   "CharHeightAsian",   "CharHeightComplex",
                                                   "CharWeight",   "CharWeightAsian",   "CharWeightComplex",
                                                   "CharPosture",  "CharPostureAsian",  "CharPostureComplex",
                                                   "CharColor",    "CharUnderline",     "CharShadowed",
                                                   "CharRelief",   "CharEscapement"};
    return names;
}

// Impress marks a script by a suffix on the Western name: "CharHeight" becomes "CharHeightAsian"
// or "CharHeightComplex", and stays as it is for Western text.
std::string SetName(const std::string& western, Script s) {
    switch (s) {
        case Script::Asian:
            return western + "Asian";
        case Script::Complex:
            return western + "Complex";
        default:
            return western;
    }
}

// Queried once and kept in the shape data. A shape that holds no text fails here with an
// exception, so callers get a usable reference.
const Reference<text::XText>& Body(TPptShapeData& d) {
    if (!d.Body.is()) d.Body.set(d.Shape, UNO_QUERY_THROW);
    return d.Body;
}
Reference<text::XTextCursor> Whole(TPptShapeData& d) {
    if (!d.Whole.is()) {
        const Reference<text::XText>& text = Body(d);
        // A text is itself a range over its entire content, so a cursor made from it selects
        // everything. SpanValue moves a cursor of its own, because this one has to go on covering
        // the whole text.
        d.Whole = text->createTextCursorByRange(
            Reference<text::XTextRange>(static_cast<text::XTextRange*>(text.get())));
    }
    return d.Whole;
}
const OUString& TextOf(TPptShapeData& d) {
    // The string is kept, and its offsets count UTF-16 units. ScriptSpan and SpanValue work in the
    // same units, so their positions can be used on it directly.
    if (!d.Text) d.Text = Whole(d)->getString();
    return *d.Text;
}
const TPropBatch& FontBatch(TPptShapeData& d) {
    // This batch is asked with Mixed whether a property varies over the text, which has to be
    // checked before its value is used as that of the whole text.
    if (!d.Font) d.Font = TPropBatch(Whole(d), FontNames(), true);
    return *d.Font;
}
// Reads the font properties of each run of equal formatting, paragraph by paragraph. That takes
// one batch per run, so ScriptValue comes here after its cheaper ways have failed.
const std::vector<std::pair<OUString, TPropBatch>>& Portions(TPptShapeData& d) {
    if (!d.Portions) {
        std::vector<std::pair<OUString, TPropBatch>> out;
        Reference<container::XEnumerationAccess> text(d.Shape, UNO_QUERY_THROW);
        EachElement(text->createEnumeration(), [&](const Any& p) {
            Reference<container::XEnumerationAccess> para(p, UNO_QUERY_THROW);
            EachElement(para->createEnumeration(), [&](const Any& r) {
                Reference<text::XTextRange> portion(r, UNO_QUERY_THROW);
                OUString s = portion->getString();
                // Portions without text have no characters whose script could decide anything, so
                // they are left out.
                if (!s.isEmpty()) out.emplace_back(s, TPropBatch(portion, FontNames()));
                return true;
            });
            return true;
        });
        // Stored when the enumeration is complete; an exception on the way leaves the cache unset
        // rather than half filled.
        d.Portions = std::move(out);
    }
    return *d.Portions;
}

// One property over characters [from, to) of the text, a span that reaches its start or its end, when
// the office finds it the same over the whole span; nullopt when it differs there or the span cannot be
// placed exactly. A cursor counts a field as one place whatever the length of its text, so the span is
// placed from the end it touches and the text selected must be the span's own: a prefix (or suffix) of
// the text that matches in length and letters is exactly those characters.
std::optional<Any> SpanValue(TPptShapeData& d, sal_Int32 from, sal_Int32 to, const char* name) {
    const OUString& text = TextOf(d);
    const sal_Int32 n = to - from;
    // The cursor's step count is a signed 16-bit number, so a longer span cannot be selected in
    // one move. The last test refuses a span that touches neither end: in a text of 10 units, 0 to
    // 4 and 7 to 10 are accepted, 3 to 6 is not.
    if (n <= 0 || n > SAL_MAX_INT16 || (from != 0 && to != text.getLength())) return std::nullopt;
    // The probe cursor is created once per shape and moved for each span. The other two references
    // are views of that same cursor, so they answer for whatever it selects at the time.
    if (!d.Probe.is()) {
        d.Probe = Body(d)->createTextCursor();
        d.ProbeValues.set(d.Probe, UNO_QUERY_THROW);
        d.ProbeStates.set(d.Probe, UNO_QUERY_THROW);
    }
    if (from == 0) {
        // The false collapses the cursor at the start and drops the selection left by the previous
        // call; the true then extends the selection over the n places.
        d.Probe->gotoStart(false);
        d.Probe->goRight(static_cast<sal_Int16>(n), true);
    } else {
        d.Probe->gotoEnd(false);
        d.Probe->goLeft(static_cast<sal_Int16>(n), true);
    }
    // With a field inside the span, n cursor places cover more or other text than n units, and the
    // comparison catches it. The caller then falls back to the portions.
    if (d.Probe->getString() != text.copy(from, n)) return std::nullopt;
    const OUString one = OUString::createFromAscii(name);
    const Sequence<OUString> names(&one, 1);
    // The state has to be asked before the value, since a value read over a span with differing
    // formatting would not speak for all of it.
    if (d.ProbeStates->getPropertyStates(names)[0] == beans::PropertyState_AMBIGUOUS_VALUE)
        return std::nullopt;
    return d.ProbeValues->getPropertyValues(names)[0];
}

// Where a script's characters lie in the text: from its first to past its last, {-1, -1} for none.
std::pair<sal_Int32, sal_Int32> ScriptSpan(const OUString& text, Script script) {
    sal_Int32 first = -1, end = -1;
    for (sal_Int32 i = 0; i < text.getLength();) {
        const sal_Int32 at = i;
        // iterateCodePoints moves i past the character, by two units for a surrogate pair. The
        // start is therefore saved before the call, and i afterwards is the end. Characters for
        // which ScriptOf gives no script do not widen the span.
        const auto s = ScriptOf(text.iterateCodePoints(&i));
        if (s && *s == script) {
            if (first < 0) first = at;
            end = i;
        }
    }
    return {first, end};
}

// The fixed order of Western, Asian, Complex does not affect the results, as the callers compare
// the values for equality.
std::vector<Script> SetsOf(const TScripts& s) {
    std::vector<Script> sets;
    if (s.Western) sets.push_back(Script::Western);
    if (s.Asian) sets.push_back(Script::Asian);
    if (s.Complex) sets.push_back(Script::Complex);
    return sets;
}

using TConvert = std::function<Variant(const Any&)>;

// What the portions would give, read over each script's span in place of each portion: the set of a
// script over its characters, from the whole text where it is the same throughout, else from a span
// that holds every character of the script (from the start to its last one, or from its first one to
// the end, the shorter). nullopt when a span differs or cannot be placed: the portions decide then.
std::optional<Variant> BySpans(TPptShapeData& d, const std::string& western, const TConvert& convert) {
    // An empty result has two sources: a span that could not be read, or a text without a
    // character of any script. ScriptValue goes on to the portions in both cases.
    const OUString& text = TextOf(d);
    const TPropBatch& whole = FontBatch(d);
    std::optional<Variant> value;
    for (Script s : {Script::Western, Script::Asian, Script::Complex}) {
        const auto [first, end] = ScriptSpan(text, s);
        if (first < 0) continue;
        const std::string name = SetName(western, s);
        std::optional<Any> a;
        // A set that is the same over the whole text is also right for the span, and no cursor has
        // to move.
        if (!whole.Mixed(name))
            a = whole[name];
        else if (end <= text.getLength() - first)
            a = SpanValue(d, 0, end, name.c_str());
        else
            a = SpanValue(d, first, text.getLength(), name.c_str());
        // One unreadable span spoils the answer even if another script already gave a value,
        // because the missing one might differ from it.
        if (!a) return std::nullopt;
        const Variant v = convert(*a);
        if (value && !Same(*value, v)) return kMixed;
        value = v;
    }
    return value;
}

// A script-dependent property over the whole text: the set of each character's script decides; text of
// blanks and punctuation only takes the Western set.
Variant ScriptValue(TPptShapeData& d, const std::string& western, const TConvert& convert) {
    const TPropBatch& whole = FontBatch(d);
    // every set one value throughout, the same in the three: the text's scripts cannot change it
    std::optional<Variant> same;
    // Values are compared after conversion, so two weights that both mean bold count as equal
    // here.
    for (Script s : {Script::Western, Script::Asian, Script::Complex}) {
        const std::string name = SetName(western, s);
        if (whole.Mixed(name) || (same && !Same(*same, convert(whole[name])))) {
            // Clearing same tells the code below that this shortcut failed; a value left from the
            // first set would otherwise be returned as the answer.
            same.reset();
            break;
        }
        if (!same) same = convert(whole[name]);
    }
    if (same) return *same;
    TScripts scripts = ScriptsOf(TextOf(d));
    // Without this the loop below would have no set to visit, and value would still be empty when
    // it is dereferenced.
    if (scripts.None()) scripts.Western = true;
    std::optional<Variant> value;
    bool ambiguous = false;
    for (Script s : SetsOf(scripts)) {
        const std::string name = SetName(western, s);
        // A mixed set is not an answer yet: the variation may lie on characters of another script,
        // which this set does not format. The spans and portions below find out.
        if (whole.Mixed(name)) {
            ambiguous = true;
            break;
        }
        const Variant v = convert(whole[name]);
        // Two scripts in the text with different values are enough for a mixed result, whatever
        // the remaining sets hold.
        if (value && !Same(*value, v)) return kMixed;
        value = v;
    }
    if (!ambiguous) return *value;
    if (const auto v = BySpans(d, western, convert)) return *v;
    // The set differs somewhere, perhaps only on characters of another script: look at each portion.
    value.reset();
    for (const auto& [text, props] : Portions(d)) {
        // A portion counts with the sets of the scripts it contains, so one holding Latin and
        // Asian characters is checked twice. One of blanks and punctuation has no set and
        // contributes nothing.
        for (Script s : SetsOf(ScriptsOf(text))) {
            const Variant v = convert(props[SetName(western, s)]);
            if (value && !Same(*value, v)) return kMixed;
            value = v;
        }
    }
    // The fallback is for portions that contain no character of any script.
    return value ? *value : convert(whole[western]);
}

// A property that all scripts share, or a font name of one set.
Variant PlainValue(TPptShapeData& d, const char* name, const TConvert& convert,
                   const Variant& mixed = kMixed) {
    const TPropBatch& whole = FontBatch(d);
    return whole.Mixed(name) ? mixed : convert(whole[name]);
}

// Impress stores an automatic colour as -1, which is given as black. Other values have their red
// and blue bytes swapped, as PowerPoint keeps red in the lowest byte: 0xFF0000 becomes 0x0000FF.
std::int64_t TextColor(std::int64_t color) { return color == -1 ? kBgrBlack : RgbToBgr(color); }

// --- font -----------------------------------------------------------------------------------------

class TPptFont : public TUnoObject {
  public:
    explicit TPptFont(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "Font"; }
    Variant DoDefault() override { return DoGet("name", {}); }
    Variant DoGet(const std::string& key, const Args&) override {
        TPptShapeData& d = *FShape.Data();
        const auto text = [](const Any& a) { return Variant(AnyText(a)); };
        const Variant noName{std::string()};
        if (key == "name" || key == "nameascii" || key == "nameother")
            return PlainValue(d, "CharFontName", text, noName);
        if (key == "namefareast") return PlainValue(d, "CharFontNameAsian", text, noName);
        if (key == "namecomplex") return PlainValue(d, "CharFontNameComplex", text, noName);
        if (key == "size")
            return ScriptValue(d, "CharHeight", [](const Any& a) { return Variant(AnyReal(a)); });
        if (key == "bold")
            return ScriptValue(d, "CharWeight", [](const Any& a) {
                // Weights above normal count as bold, so a semi-bold text is bold as well, while
                // light weights are not.
                return Tri(AnyReal(a) > static_cast<double>(awt::FontWeight::NORMAL));
            });
        if (key == "italic")
            return ScriptValue(d, "CharPosture",
                               [](const Any& a) { return Tri(AnyLong(a) != awt::FontSlant_NONE); });
        if (key == "color") {
            const Variant rgb =
                PlainValue(d, "CharColor", [](const Any& a) { return Variant(TextColor(AnyLong(a))); });
            // With differing colours rgb is kMixed, so the colour object is made from -2 rather
            // than from a real colour.
            return Variant(MakePptColor(rgb.AsInteger()));
        }
        if (key == "underline")
            return PlainValue(d, "CharUnderline",
                              [](const Any& a) { return Tri(AnyLong(a) != awt::FontUnderline::NONE); });
        if (key == "shadow")
            return PlainValue(d, "CharShadowed", [](const Any& a) { return Tri(AnyBool(a)); });
        if (key == "emboss")
            return PlainValue(d, "CharRelief",
                              [](const Any& a) { return Tri(AnyLong(a) == text::FontRelief::EMBOSSED); });
        // Superscript and subscript read the same property by its sign. A text with both raised
        // and lowered characters is mixed for either key.
        if (key == "superscript")
            return PlainValue(d, "CharEscapement", [](const Any& a) { return Tri(AnyLong(a) > 0); });
        if (key == "subscript")
            return PlainValue(d, "CharEscapement", [](const Any& a) { return Tri(AnyLong(a) < 0); });
        if (key == "baselineoffset")
            return PlainValue(d, "CharEscapement", [](const Any& a) {
                // The escapement is a percentage: 30 gives 0.3 and -25 gives -0.25. Amounts of 100
                // or beyond mark the automatic position and are cut to a third.
                const std::int64_t e = AnyLong(a);
                // an automatic raise or drop goes into a .ppt as a third of the line
                if (e >= 100) return Variant(0.33);
                if (e <= -100) return Variant(-0.33);
                return Variant(static_cast<double>(e) / 100.0);
            });
        Unknown(key);
    }
    // Releases this object's hold on the document; the other text objects give up theirs in the
    // same way.
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

// --- bullets --------------------------------------------------------------------------------------

std::int64_t NumberedStyle(std::int64_t type, const std::string& prefix, const std::string& suffix) {
    // A number in two parentheses also meets the test for the closing one, so the branches below
    // must ask for both first.
    const bool both = prefix == "(" && suffix == ")";
    const bool paren = suffix == ")";
    const bool period = suffix == "." || suffix == "、";
    namespace nt = style::NumberingType;
    switch (type) {
        case nt::CHARS_LOWER_LETTER:
        case nt::CHARS_LOWER_LETTER_N:
            // Letters and roman numbers have no plain style here: without a parenthesis they
            // become the period style, even when the suffix is empty.
            return both    ? ppBulletAlphaLCParenBoth
                   : paren ? ppBulletAlphaLCParenRight
                           : ppBulletAlphaLCPeriod;
        case nt::CHARS_UPPER_LETTER:
        case nt::CHARS_UPPER_LETTER_N:
            return both    ? ppBulletAlphaUCParenBoth
                   : paren ? ppBulletAlphaUCParenRight
                           : ppBulletAlphaUCPeriod;
        case nt::ROMAN_LOWER:
            return both    ? ppBulletRomanLCParenBoth
                   : paren ? ppBulletRomanLCParenRight
                           : ppBulletRomanLCPeriod;
        case nt::ROMAN_UPPER:
            return both    ? ppBulletRomanUCParenBoth
                   : paren ? ppBulletRomanUCParenRight
                           : ppBulletRomanUCPeriod;
        case nt::NUMBER_LOWER_ZH:
        case nt::NUMBER_UPPER_ZH:
            // A parenthesis is not distinguished for these numbers; it gives the plain style.
            return period ? ppBulletSimpChinPeriod : ppBulletSimpChinPlain;
        case nt::NUMBER_UPPER_ZH_TW:
            return ppBulletTradChinPlain;
        case nt::CIRCLE_NUMBER:
            return ppBulletCircleNumDBPlain;
        default:
            // Other types are treated as Arabic numbers, which do have a plain form: suffix "."
            // gives ppBulletArabicPeriod, no suffix ppBulletArabicPlain.
            return both     ? ppBulletArabicParenBoth
                   : paren  ? ppBulletArabicParenRight
                   : period ? ppBulletArabicPeriod
                            : ppBulletArabicPlain;
    }
}

// The office's own symbol font has no place in a .ppt: a bullet of it is written in the Windows symbol
// font that has the glyph (the table is what this office writes). Read so, a bullet has one code
// whether the presentation was saved since it was set or not.
std::pair<std::int64_t, const char*> MsSymbol(std::int64_t ch, const std::string& font) {
    if (font != "StarSymbol" && font != "OpenSymbol") return {ch, nullptr};
    static const std::map<std::int64_t, std::pair<std::int64_t, const char*>> table = {
        {0x25CF, {0xF06C, "Wingdings"}},      {0x2022, {0xF0B7, "Symbol"}},
        {0x25CB, {0xF081, "Wingdings 2"}},    {0x25A1, {0xF057, "MT Extra"}},
        {0x2794, {0xF0E8, "Wingdings"}},      {0x27A2, {0xF0D8, "Wingdings"}},
        {0x2714, {0xF0FC, "Wingdings"}},      {0x2717, {0xF0FB, "Wingdings"}},
        {0x2605, {0xF048, "Monotype Sorts"}}, {0x2013, {0xF02D, "Symbol"}},
        {0x2192, {0xF0AE, "Symbol"}},         {0x21D2, {0xF0DE, "Symbol"}},
        {0x25B6, {0xF075, "Wingdings 3"}},    {0x2666, {0xF0A8, "Symbol"}},
        {0x25CA, {0xF0E0, "Symbol"}},         {0x221A, {0xF0D6, "Symbol"}}};
    const auto it = table.find(ch);
    // A glyph that the table does not hold keeps both its code and the office's font name.
    return it == table.end() ? std::pair<std::int64_t, const char*>{ch, nullptr} : it->second;
}

// Builds one record per paragraph and keeps the list with the shape; the bullet and bullet font
// objects read their members from it.
const std::vector<TPptShapeData::TBullet>& Bullets(TPptShapeData& d) {
    if (!d.Bullets) {
        std::vector<TPptShapeData::TBullet> out;
        Reference<container::XEnumerationAccess> text(d.Shape, UNO_QUERY_THROW);
        EachElement(text->createEnumeration(), [&](const Any& element) {
            Reference<uno::XInterface> para(element, UNO_QUERY_THROW);
            const TPropBatch p(para, {"NumberingIsNumber", "NumberingLevel", "NumberingRules", "CharColor"});
            TPptShapeData::TBullet b;
            // a paragraph outside the outline levels (depth -1, void here) shows no bullet
            const bool inOutline = p.Has("NumberingLevel");
            // A paragraph outside the outline still gets level 0, so the rules' first level fills
            // its record. Its type is none all the same, because shown requires inOutline.
            b.Depth = inOutline ? static_cast<int>(AnyLong(p["NumberingLevel"])) : 0;
            Reference<container::XIndexAccess> rules(p["NumberingRules"], UNO_QUERY);
            Sequence<beans::PropertyValue> level;
            // a level past the rules' last has no bullet: the index error says so without a count
            if (rules.is() && b.Depth >= 0) {
                try {
                    // When the index is past the end the exception leaves level empty, so the loop
                    // below changes nothing and the type stays NUMBER_NONE.
                    rules->getByIndex(b.Depth) >>= level;
                } catch (const lang::IndexOutOfBoundsException&) {
                }
            }
            // Set before the rules are applied, so that a paragraph without rules, or a level that
            // names no type, counts as having no bullet.
            b.NumberingType = style::NumberingType::NUMBER_NONE;
            OUString ch;
            awt::FontDescriptor font;
            // The entries are found by name, as their order is not relied on. This is also why the
            // bullet character is translated after the loop, when the font is known whichever of
            // the two came first.
            for (const auto& v : level) {
                if (v.Name == "NumberingType")
                    b.NumberingType = AnyLong(v.Value);
                else if (v.Name == "BulletChar")
                    v.Value >>= ch;
                else if (v.Name == "Prefix")
                    b.Prefix = AnyText(v.Value);
                else if (v.Name == "Suffix")
                    b.Suffix = AnyText(v.Value);
                else if (v.Name == "StartWith")
                    b.StartValue = AnyLong(v.Value);
                else if (v.Name == "BulletColor")
                    b.Color = AnyLong(v.Value);
                else if (v.Name == "BulletRelSize")
                    b.RelativeSize = AnyLong(v.Value);
                else if (v.Name == "BulletFont" && (v.Value >>= font))
                    b.FontName = ToUtf8(font.Name);
            }
            if (!ch.isEmpty()) {
                // Reads the first code point, so a character outside the basic plane is taken
                // whole and not as half of a surrogate pair.
                sal_Int32 i = 0;
                const auto [code, msFont] =
                    MsSymbol(static_cast<std::int64_t>(ch.iterateCodePoints(&i)), b.FontName);
                b.Character = code;
                if (msFont) b.FontName = msFont;
            }
            // the bullet follows the text's colour
            if (b.Color == -1) b.Color = p.Has("CharColor") ? AnyLong(p["CharColor"]) : -1;
            // The flag and the type must both agree. A paragraph whose numbering is switched off
            // keeps its rules, so its type alone would still suggest a bullet.
            const bool shown = inOutline && b.Depth >= 0 && p.Has("NumberingIsNumber") &&
                               AnyBool(p["NumberingIsNumber"]) &&
                               b.NumberingType != style::NumberingType::NUMBER_NONE;
            if (!shown)
                b.Type = ppBulletNone;
            else if (b.NumberingType == style::NumberingType::CHAR_SPECIAL)
                b.Type = ppBulletUnnumbered;
            else if (b.NumberingType == style::NumberingType::BITMAP)
                b.Type = ppBulletPicture;
            else
                b.Type = ppBulletNumbered;
            out.push_back(b);
            return true;
        });
        // Set after the enumeration has finished, so a failure in one paragraph does not leave a
        // shortened list behind.
        d.Bullets = std::move(out);
    }
    return *d.Bullets;
}

// One member over the paragraphs: those with a bullet, else all of them; differing values are mixed.
Variant Merge(const std::vector<TPptShapeData::TBullet>& bullets,
              const std::function<Variant(const TPptShapeData::TBullet&)>& member, bool bulletedOnly = true) {
    std::optional<Variant> value;
    bool any = false;
    for (const auto& b : bullets) any = any || b.Type > 0;
    for (const auto& b : bullets) {
        // The second condition keeps unbulleted paragraphs in when none has a bullet; otherwise no
        // value would be found and the answer would be 0.
        if (bulletedOnly && any && b.Type <= 0) continue;
        const Variant v = member(b);
        if (value && !Same(*value, v)) return kMixed;
        value = v;
    }
    return value ? *value : Variant(std::int64_t{0});
}

// Separate from TPptFont because its values come from the numbering rules of the paragraphs and
// not from the characters' own formatting.
class TPptBulletFont : public TUnoObject {
  public:
    explicit TPptBulletFont(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "Font"; }
    Variant DoGet(const std::string& key, const Args&) override {
        const auto& bullets = Bullets(*FShape.Data());
        if (key == "name") return Merge(bullets, [](const auto& b) { return Variant(b.FontName); });
        if (key == "color") {
            const Variant rgb = Merge(bullets, [](const auto& b) { return Variant(TextColor(b.Color)); });
            return Variant(MakePptColor(rgb.AsInteger()));
        }
        Unknown(key);
    }
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

class TPptBullet : public TUnoObject {
  public:
    explicit TPptBullet(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "BulletFormat"; }
    Variant DoGet(const std::string& key, const Args&) override {
        const auto& bullets = Bullets(*FShape.Data());
        // Type and visible take in the paragraphs without a bullet, because having none is itself
        // one of the values to compare. The other members describe a bullet and skip them.
        if (key == "type")
            return Merge(
                bullets, [](const auto& b) { return Variant(b.Type); }, false);
        if (key == "visible")
            return Merge(
                bullets, [](const auto& b) { return Tri(b.Type > 0); }, false);
        if (key == "character") return Merge(bullets, [](const auto& b) { return Variant(b.Character); });
        if (key == "style")
            return Merge(bullets, [](const auto& b) {
                return Variant(NumberedStyle(b.NumberingType, b.Prefix, b.Suffix));
            });
        if (key == "startvalue") return Merge(bullets, [](const auto& b) { return Variant(b.StartValue); });
        if (key == "relativesize")
            return Merge(bullets,
                         [](const auto& b) { return Variant(static_cast<double>(b.RelativeSize) / 100.0); });
        if (key == "font") return NewObject<TPptBulletFont>(FShape);
        Unknown(key);
    }
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

// --- paragraph format -----------------------------------------------------------------------------

class TPptParagraphFormat : public TUnoObject {
  public:
    explicit TPptParagraphFormat(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "ParagraphFormat"; }
    // Read over the whole-text cursor, so a property that differs between paragraphs shows as
    // mixed. The batch stays in the shape data for later requests.
    const TPropBatch& Batch() {
        TPptShapeData& d = *FShape.Data();
        if (!d.Para)
            d.Para = TPropBatch(
                Whole(d),
                {"ParaAdjust", "ParaLastLineAdjust", "ParaTopMargin", "ParaBottomMargin", "ParaLineSpacing"},
                true);
        return *d.Para;
    }
    // Spacing in points, to the whole point: a .ppt brings spacing back a fraction of a point off.
    static Variant SpacePoints(const Any& a) { return Variant(std::round(HmmToPoints(AnyReal(a)))); }
    Variant DoGet(const std::string& key, const Args&) override {
        // Bullets and baseline alignment are answered before the batch is read, as neither needs
        // it.
        if (key == "bullet") return NewObject<TPptBullet>(FShape);
        // Impress paragraphs have no baseline alignment: PowerPoint's value for text that never set one.
        if (key == "baselinealignment") return Variant(ppBaselineAlignBaseline);
        const TPropBatch& b = Batch();
        if (key == "alignment") {
            // The last line counts as well, since it alone separates justified from distributed
            // text. Paragraphs that differ there are reported as mixed even if their main
            // alignment agrees.
            if (b.Mixed("ParaAdjust") || b.Mixed("ParaLastLineAdjust")) return Variant(ppAlignmentMixed);
            switch (AnyLong(b["ParaAdjust"])) {
                case style::ParagraphAdjust_RIGHT:
                    return Variant(ppAlignRight);
                case style::ParagraphAdjust_CENTER:
                    return Variant(ppAlignCenter);
                case style::ParagraphAdjust_BLOCK:
                case style::ParagraphAdjust_STRETCH:
                    return Variant(AnyLong(b["ParaLastLineAdjust"]) == style::ParagraphAdjust_BLOCK
                                       ? ppAlignDistribute
                                       : ppAlignJustify);
                default:
                    return Variant(ppAlignLeft);
            }
        }
        // Impress spaces paragraphs by lengths only, never by lines.
        if (key == "spacebefore") return b.Mixed("ParaTopMargin") ? kMixed : SpacePoints(b["ParaTopMargin"]);
        if (key == "spaceafter")
            return b.Mixed("ParaBottomMargin") ? kMixed : SpacePoints(b["ParaBottomMargin"]);
        if (key == "linerulebefore" || key == "lineruleafter") return Variant(msoFalse);
        if (key == "spacewithin" || key == "linerulewithin") {
            // Tested before the mode is looked at, because one property carries both the rule and
            // the amount; when it differs, both keys are mixed.
            if (b.Mixed("ParaLineSpacing")) return kMixed;
            style::LineSpacing ls;
            b["ParaLineSpacing"] >>= ls;
            // PROP means a percentage of the line height. The other modes hold a length in
            // hundredths of a millimetre and are answered in points.
            const bool lines = ls.Mode == style::LineSpacingMode::PROP;
            if (key == "linerulewithin") return Tri(lines);
            // a .ppt brings proportional spacing back a few hundredths of a line off
            if (lines) return Variant(std::round(ls.Height / 10.0) / 10.0);
            return SpacePoints(Any(static_cast<sal_Int32>(ls.Height)));
        }
        Unknown(key);
    }
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

// --- text range and frame -------------------------------------------------------------------------

class TPptTextRange : public TUnoObject {
  public:
    explicit TPptTextRange(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "TextRange"; }
    Variant DoDefault() override { return DoGet("text", {}); }
    Variant DoGet(const std::string& key, const Args&) override {
        TPptShapeData& d = *FShape.Data();
        if (key == "text") {
            // PowerPoint ends each paragraph but the last with CR; Impress gives LF.
            std::string s = ToUtf8(TextOf(d));
            for (char& c : s)
                if (c == '\n') c = '\r';
            return Variant(s);
        }
        // Counts UTF-16 units, not the bytes of the UTF-8 string returned for "text": "é" is 1
        // here although it takes two bytes there.
        if (key == "length") return Variant(static_cast<std::int64_t>(TextOf(d).getLength()));
        if (key == "font") return NewObject<TPptFont>(FShape);
        if (key == "paragraphformat") return NewObject<TPptParagraphFormat>(FShape);
        Unknown(key);
    }
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

class TPptTextFrame : public TUnoObject {
  public:
    explicit TPptTextFrame(TPptShapeRef shape) : FShape(std::move(shape)) {}

  protected:
    std::string TypeName() const override { return "TextFrame"; }
    // These are properties of the shape and not of its text, so they are read from the shape
    // itself and no cursor is involved.
    const TPropBatch& Batch() {
        TPptShapeData& d = *FShape.Data();
        if (!d.Frame)
            d.Frame = TPropBatch(d.Shape, {"TextWritingMode", "TextHorizontalAdjust", "TextVerticalAdjust",
                                           "TextLeftDistance", "TextRightDistance", "TextUpperDistance",
                                           "TextLowerDistance", "TextWordWrap", "TextAutoGrowHeight"});
        return *d.Frame;
    }
    Variant DoGet(const std::string& key, const Args&) override {
        if (key == "textrange") return NewObject<TPptTextRange>(FShape);
        // Needs the text alone, so it is answered before the frame's properties are read.
        if (key == "hastext") return Tri(!TextOf(*FShape.Data()).isEmpty());
        const TPropBatch& b = Batch();
        const auto points = [&](const char* name) {
            // A distance that the shape does not have is reported as 0 instead of failing. This
            // conversion is not the whole-point rounding used for paragraph spacing.
            return Variant(b.Has(name) ? HmmToTwipPoints(AnyReal(b[name])) : 0.0);
        };
        if (key == "orientation")
            return Variant(b.Has("TextWritingMode") &&
                                   AnyLong(b["TextWritingMode"]) == text::WritingMode_TB_RL
                               ? msoTextOrientationVerticalFarEast
                               : msoTextOrientationHorizontal);
        if (key == "horizontalanchor")
            return Variant(b.Has("TextHorizontalAdjust") &&
                                   AnyLong(b["TextHorizontalAdjust"]) == drawing::TextHorizontalAdjust_CENTER
                               ? msoAnchorCenter
                               : msoAnchorNone);
        if (key == "verticalanchor") {
            // A missing property is treated as 0, which is neither of the two cases below, and so
            // reads as anchored at the top.
            switch (b.Has("TextVerticalAdjust") ? AnyLong(b["TextVerticalAdjust"]) : 0) {
                case drawing::TextVerticalAdjust_CENTER:
                    return Variant(msoAnchorMiddle);
                case drawing::TextVerticalAdjust_BOTTOM:
                    return Variant(msoAnchorBottom);
                default:
                    return Variant(msoAnchorTop);
            }
        }
        if (key == "marginleft") return points("TextLeftDistance");
        if (key == "marginright") return points("TextRightDistance");
        if (key == "margintop") return points("TextUpperDistance");
        if (key == "marginbottom") return points("TextLowerDistance");
        if (key == "wordwrap") return Tri(b.Has("TextWordWrap") && AnyBool(b["TextWordWrap"]));
        if (key == "autosize")
            return Variant(b.Has("TextAutoGrowHeight") && AnyBool(b["TextAutoGrowHeight"])
                               ? ppAutoSizeShapeToFitText
                               : ppAutoSizeNone);
        Unknown(key);
    }
    void DropRefs() override { FShape.Doc.reset(); }

  private:
    TPptShapeRef FShape;
};

}  // namespace

// The shape's type is checked before the frame object is made, so a shape without a text frame
// fails here with a clear message and not at a later property read.
ObjectRef MakePptTextFrame(const TPptShapeRef& shape) {
    if (!HasTextFrame(ShapeTypeOf(*shape.Data())))
        throw AutomationError("Shape.TextFrame: the shape has no text frame");
    return std::make_shared<TPptTextFrame>(shape);
}

}  // namespace quarnel::office::lo
