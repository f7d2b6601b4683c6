// Excel's Font of a range over Calc's character properties: an Asian text answers from the Asian set.
#include "platform/office/OfficeConstants.h"
#include "platform/office/calc/CalcRangeData.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quarnel::office::lo {

namespace {

class TFont : public TRangePart {
  public:
    using TRangePart::TRangePart;

  protected:
    std::string TypeName() const override { return "Font"; }
    Variant DoGet(const std::string& key, const Args& args) override;

  private:
    // A property's value in Excel's form.
    static Variant Convert(const std::string& key, const Any& a);
};

// Which character sets of the font apply to a cell's text: Western (also for Complex text and for
// no text at all), Asian, or both.
std::pair<bool, bool> CellScripts(const OUString& s) {
    const TScripts k = ScriptsOf(s);
    return {k.Western || k.Complex || !k.Asian, k.Asian};
}

// The XLS import puts a file's one font into the Western set only; the Asian set then answers only
// where it was chosen for the cell itself.
bool AsianChosen(beans::PropertyState asian, beans::PropertyState western) {
    return asian == beans::PropertyState_DIRECT_VALUE || western != beans::PropertyState_DIRECT_VALUE;
}

std::optional<Any> ScriptValue(TRangeData& d, const OUString& name);

// A range of several cells whose texts the run has read whole: each cell answers as a single cell
// does, from the run's reads through the probe. nullopt when the texts are not known.
std::optional<std::optional<Any>> CellByCell(TRangeData& d, const OUString& name) {
    if (!ReadRun() || !d.Known || d.SingleKnown()) return std::nullopt;
    const TRangeData::TBound b = d.Bound();
    if (b.Empty || CellCount(b.Area) > kMaxCells) return std::nullopt;
    bool anyAsian = false;
    for (sal_Int32 row = b.Area.StartRow; row <= b.Area.EndRow; ++row)
        for (sal_Int32 col = b.Area.StartColumn; col <= b.Area.EndColumn; ++col) {
            if (!d.Doc->InputOf(d.Sheet, col, row)) return std::nullopt;
            if (const auto text = d.Doc->TextOf(d.Sheet, col, row); text && ScriptsOf(*text).Asian)
                anyAsian = true;
        }
    if (!anyAsian) return d.Value(name);
    std::optional<Any> common;
    for (sal_Int32 row = b.Area.StartRow; row <= b.Area.EndRow; ++row)
        for (sal_Int32 col = b.Area.StartColumn; col <= b.Area.EndColumn; ++col) {
            TRangeData cell(d.Doc, d.Sheet, nullptr);
            cell.Known = table::CellRangeAddress(b.Area.Sheet, col, row, col, row);
            const std::optional<Any> v = ScriptValue(cell, name);
            if (!v || (common && *common != *v)) return std::optional<Any>();
            common = v;
        }
    return common;
}

// A script-dependent character property: Asian text answers from the Asian set, as the MS export
// writes it.
std::optional<Any> ScriptValue(TRangeData& d, const OUString& name) {
    // A single cell's input tells its scripts, unless it may be a formula; a number or no input has
    // none of Asian.
    if (const auto input = d.Input(); input && !input->startsWith("=")) {
        const TPropertyRead* west = d.Read(name);
        const TPropertyRead* asian = d.Read(name + "Asian");
        if (west && asian) {
            const auto [hasWest, hasAsian] = CellScripts(*input);
            if (!hasAsian) return west->Common();
            const auto [westState, asianState] =
                west->HasState ? std::pair(west->State, asian->State) : d.ScriptStates(name);
            const Any& a = AsianChosen(asianState, westState) ? asian->Value : west->Value;
            if (hasWest && west->Value != a) return std::nullopt;
            return a;
        }
    }
    if (auto known = CellByCell(d, name)) return *known;
    const Reference<table::XCellRange>& r = d.Range();
    Reference<sheet::XCellRangesQuery> q(r, UNO_QUERY_THROW);
    auto texts = q->queryContentCells(sheet::CellFlags::STRING);
    bool anyAsian = false;
    auto e = texts->getCells()->createEnumeration();
    while (!anyAsian && e->hasMoreElements()) {
        Reference<text::XTextRange> t(e->nextElement(), UNO_QUERY);
        if (t.is() && ScriptsOf(t->getString()).Asian) anyAsian = true;
    }
    if (!anyAsian) return d.Value(name);
    std::optional<Any> common;
    bool mixed = false;
    d.ForEachCell([&](const Reference<table::XCell>& cell, const table::CellAddress&) {
        Reference<text::XTextRange> t(cell, UNO_QUERY_THROW);
        const auto [west, asian] = CellScripts(t->getString());
        auto p = Props(cell);
        Reference<beans::XPropertyState> st(cell, UNO_QUERY_THROW);
        const bool asianChosen =
            AsianChosen(st->getPropertyState(name + "Asian"), st->getPropertyState(name));
        for (int k = 0; k < 2; ++k) {
            if ((k == 0 && !west) || (k == 1 && !asian)) continue;
            Any v = p->getPropertyValue(k == 0 || !asianChosen ? name : name + "Asian");
            if (!common)
                common = v;
            else if (*common != v)
                mixed = true;
        }
        return !mixed;
    });
    if (mixed) return std::nullopt;
    return common;
}

// The runs of a text cell (knownText: the cell is one) that hold characters other than blanks: a cell
// formatted in parts has several. None for a cell that holds no text.
std::vector<std::shared_ptr<TDocContext::TTextRun>> ReadTextRuns(const Reference<table::XCell>& cell,
                                                                 bool knownText) {
    std::vector<std::shared_ptr<TDocContext::TTextRun>> runs;
    if (!knownText && cell->getType() != table::CellContentType_TEXT) return runs;
    Reference<container::XEnumerationAccess> text(cell, UNO_QUERY);
    if (!text.is()) return runs;
    EachElement(text->createEnumeration(), [&](const Any& p) {
        Reference<container::XEnumerationAccess> paragraph(p, UNO_QUERY);
        if (!paragraph.is()) return true;
        EachElement(paragraph->createEnumeration(), [&](const Any& portion) {
            Reference<text::XTextRange> run(portion, UNO_QUERY);
            if (!run.is()) return true;
            auto r = std::make_shared<TDocContext::TTextRun>();
            r->Text = run->getString();
            if (ScriptsOf(r->Text).None()) return true;
            r->Run = run;
            runs.push_back(std::move(r));
            return true;
        });
        return true;
    });
    return runs;
}

const uno::Sequence<OUString>& FontNames() {
    static const uno::Sequence<OUString> seq(CellPropertyGroups().front().data(),
                                             static_cast<sal_Int32>(CellPropertyGroups().front().size()));
    return seq;
}

// Where a font's property stands among the properties a run reads.
sal_Int32 FontIndex(const OUString& name) {
    const auto& names = FontNames();
    return static_cast<sal_Int32>(std::find(names.begin(), names.end(), name) - names.begin());
}

// A run's font properties, all of them in one request.
const Any& RunValue(TDocContext::TTextRun& r, sal_Int32 i) {
    if (!r.Values) {
        r.Values =
            Reference<beans::XMultiPropertySet>(r.Run, UNO_QUERY_THROW)->getPropertyValues(FontNames());
        if (r.Values->getLength() != FontNames().getLength())
            throw AutomationError("a text run's font did not read");
    }
    return (*r.Values)[i];
}
beans::PropertyState RunState(TDocContext::TTextRun& r, sal_Int32 i) {
    if (!r.States) {
        r.States = Reference<beans::XPropertyState>(r.Run, UNO_QUERY_THROW)->getPropertyStates(FontNames());
        if (r.States->getLength() != FontNames().getLength())
            throw AutomationError("a text run's font did not read");
    }
    return (*r.States)[i];
}

bool SingleScript(const OUString& s) {
    const TScripts k = ScriptsOf(s);
    return int(k.Western) + int(k.Asian) + int(k.Complex) <= 1;
}

// Whether all characters of a text cell agree in the properties, their states included: a cursor
// over the whole text finds no ambiguous one. The cursor asks for all of the font's properties at
// once, kept for the run, so that each member of the cell's font costs nothing more.
bool Uniform(TRangeData& d, const table::CellAddress& at,
             const std::function<Reference<table::XCell>()>& cell, const std::vector<OUString>& names) {
    const auto& mixed = d.Doc->MixedInText.Get(
        {d.Sheet.get(), at.Column, at.Row}, [&]() -> std::optional<std::vector<OUString>> {
            Reference<text::XText> text(cell(), UNO_QUERY);
            if (!text.is()) return std::nullopt;
            // A cell's new cursor spans its whole text, as the cell's text object does when made.
            Reference<beans::XPropertyState> states(text->createTextCursor(), UNO_QUERY);
            if (!states.is()) return std::nullopt;
            const std::vector<OUString>& all = CellPropertyGroups().front();
            uno::Sequence<OUString> seq(static_cast<sal_Int32>(all.size()));
            for (std::size_t i = 0; i < all.size(); ++i) seq.getArray()[i] = all[i];
            const auto st = states->getPropertyStates(seq);
            std::vector<OUString> out;
            for (sal_Int32 i = 0; i < st.getLength() && i < seq.getLength(); ++i)
                if (st[i] == beans::PropertyState_AMBIGUOUS_VALUE) out.push_back(seq[i]);
            return out;
        });
    if (!mixed) return false;
    for (const auto& n : names)
        if (std::find(mixed->begin(), mixed->end(), n) != mixed->end()) return false;
    return true;
}

// Whether the characters of the range's text cells differ in a character property, compared in
// Excel's form: Excel gives Null for a cell formatted in parts. A script-dependent property answers
// from each run's own script, as a cell does.
bool RunsDiffer(TRangeData& d, const OUString& name, bool byScript,
                const std::function<Variant(const Any&)>& convert) {
    bool differ = false;
    d.ForEachPlace([&](const table::CellAddress& at, const auto& makeCell) {
        // Only a text cell has runs. One of a single script whose characters agree in the property
        // has no others; the export writes a text of several scripts in runs, which are read.
        const auto text = d.TextCell(at);
        if (text && !*text) return true;
        Reference<table::XCell> made;
        const auto cell = [&] {
            if (!made.is()) made = makeCell();
            return made;
        };
        // A property of any script has one value where the characters share it; so has a
        // script-dependent one in a text of a single script. A cell that holds no edit text has no
        // characters formatted apart: a plain text's all take the cell's.
        const bool rich = d.Doc->RichText(d.Sheet, at.Column, at.Row);
        if (!rich && !byScript) return true;
        if (text && (SingleScript(**text) || !byScript) &&
            (!rich ||
             Uniform(d, at, cell,
                     byScript ? std::vector<OUString>{name, name + "Asian"} : std::vector<OUString>{name})))
            return true;
        const auto& runs = d.Doc->TextRuns.Get({d.Sheet.get(), at.Column, at.Row},
                                               [&] { return ReadTextRuns(cell(), text.has_value()); });
        if (runs.size() < 2) return true;
        const sal_Int32 w = FontIndex(name), a = byScript ? FontIndex(name + "Asian") : w;
        std::optional<Variant> common;
        for (const auto& run : runs) {
            const auto [west, asian] = CellScripts(run->Text);
            const bool asianChosen = byScript && asian && AsianChosen(RunState(*run, a), RunState(*run, w));
            // A property of every script is compared on every run; a script's own on the runs of it.
            for (int k = 0; k < 2 && !differ; ++k) {
                if (byScript ? (k == 0 && !west) || (k == 1 && !asian) : k == 1) continue;
                const Variant v = convert(RunValue(*run, k == 1 && asianChosen ? a : w));
                if (!common)
                    common = v;
                else if (!(common->Raw() == v.Raw()))
                    differ = true;
            }
            if (differ) break;
        }
        return !differ;
    });
    return differ;
}

Variant TFont::Convert(const std::string& key, const Any& a) {
    if (key == "name") return Variant(AnyText(a));
    if (key == "size") return Variant(std::round(AnyReal(a) * 100) / 100);
    if (key == "bold") return Variant(AnyReal(a) > 100);
    if (key == "italic") {
        const auto s = AnyLong(a);
        return Variant(s == static_cast<int>(awt::FontSlant_ITALIC) ||
                       s == static_cast<int>(awt::FontSlant_OBLIQUE));
    }
    if (key == "color") {
        const auto c = AnyLong(a);
        return Variant(c == -1 ? kBgrBlack : RgbToBgr(c));  // automatic shows as black
    }
    if (key == "shadow") return Variant(AnyBool(a));
    const auto u = AnyLong(a);  // underline
    if (u == awt::FontUnderline::NONE) return Variant(xlUnderlineStyleNone);
    if (u == awt::FontUnderline::DOUBLE || u == awt::FontUnderline::DOUBLEWAVE)
        return Variant(xlUnderlineStyleDouble);
    return Variant(xlUnderlineStyleSingle);
}

// The cells' common value, else Null: also when a cell's characters differ.
Variant TFont::DoGet(const std::string& key, const Args&) {
    const auto convert = [&](const Any& a) { return Convert(key, a); };
    static const struct {
        const char* Key;
        const char* Name;
        bool ByScript;
    } kMembers[] = {{"name", "CharFontName", true},       {"size", "CharHeight", true},
                    {"bold", "CharWeight", true},         {"italic", "CharPosture", true},
                    {"color", "CharColor", false},        {"shadow", "CharShadowed", false},
                    {"underline", "CharUnderline", false}};
    for (const auto& m : kMembers) {
        if (key != m.Key) continue;
        const OUString name = OUString::createFromAscii(m.Name);
        const Variant v = OrMixed(m.ByScript ? ScriptValue(*FData, name) : FData->Value(name), convert);
        if (v.IsNull() || RunsDiffer(*FData, name, m.ByScript, convert)) return Variant::Null();
        return v;
    }
    Unknown(key);
}

}  // namespace

ObjectRef MakeFont(Data d) { return std::make_shared<TFont>(std::move(d)); }

}  // namespace quarnel::office::lo
