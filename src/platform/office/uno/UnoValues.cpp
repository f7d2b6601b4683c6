/*
 * Turns what the office hands over into plain C++ values and back: strings and file URLs, numbers
 * held in an Any, colours, lengths, and properties that may differ over a range. AnyReal and
 * AnyBool fall back on AnyLong, which raises for what it cannot convert, while AnyText gives an
 * empty string instead. Property reads go through Query and QueryThrow, so an open read run
 * answers repeated interface queries from what it keeps. A nullopt from CommonValue or
 * TPropertyRead::Common marks a mixed or absent value, which OrMixed replaces with the sentinel
 * its caller passes.
 */
#include "platform/office/uno/UnoValues.h"

#include "platform/office/uno/UnoObject.h"

#include <com/sun/star/beans/TolerantPropertySetResultType.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/beans/XTolerantMultiPropertySet.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <osl/file.hxx>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quarnel::office::lo {

using namespace css;
using css::uno::UNO_QUERY_THROW;

std::string ToUtf8(const OUString& s) {
    // The length travels with the pointer, so a NUL inside the text does not cut it short.
    const OString u = OUStringToOString(s, RTL_TEXTENCODING_UTF8);
    return std::string(u.getStr(), static_cast<std::size_t>(u.getLength()));
}
OUString FromUtf8(const std::string& s) {
    return OUString(s.data(), static_cast<sal_Int32>(s.size()), RTL_TEXTENCODING_UTF8);
}
OUString ToUrl(const std::string& path) {
    // A relative path is refused rather than resolved against some current directory.
    if (path.empty() || path.front() != '/') throw AutomationError("not an absolute path: " + path);
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(FromUtf8(path), url) != osl::FileBase::E_None)
        throw AutomationError("not a valid path: " + path);
    return url;
}
std::string FromUrl(const OUString& url) {
    // An empty URL and one without a system path both end as an empty string; nothing is raised
    // here, unlike in ToUrl.
    if (url.isEmpty()) return {};
    OUString path;
    if (osl::FileBase::getSystemPathFromFileURL(url, path) != osl::FileBase::E_None) return {};
    return ToUtf8(path);
}

std::int64_t AnyLong(const Any& a) {
    // An enum does not extract into an integer with >>=, so its 32-bit value is read straight from
    // the Any's storage.
    if (a.getValueTypeClass() == uno::TypeClass_ENUM) return *static_cast<const sal_Int32*>(a.getValue());
    sal_Int64 v = 0;
    if (a >>= v) return v;
    double d = 0;
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (a >>= d) return static_cast<std::int64_t>(d);
    bool b = false;
    if (a >>= b) return b ? 1 : 0;
    throw AutomationError("not a number");
}
double AnyReal(const Any& a) {
    double d = 0;
    if (a >>= d) return d;
    return static_cast<double>(AnyLong(a));
}
bool AnyBool(const Any& a) {
    bool b = false;
    if (a >>= b) return b;
    // Any number but 0 counts as true, so both 1 and Office's -1 do; what is not a number raises
    // in AnyLong.
    return AnyLong(a) != 0;
}
std::string AnyText(const Any& a) {
    OUString s;
    a >>= s;
    return ToUtf8(s);
}

std::int64_t RgbToBgr(std::int64_t rgb) {
    // 0x112233 becomes 0x332211. The mask also turns a negative value into a colour (-1 becomes
    // 0xFFFFFF), so a caller whose property uses a negative for "automatic" must test for it
    // first.
    const auto c = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    return static_cast<std::int64_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

double HmmToPoints(double hmm) { return hmm * 72.0 / 2540.0; }
std::int64_t HmmToTwips(double hmm) { return static_cast<std::int64_t>(std::round(hmm * 1440.0 / 2540.0)); }
// 1000 (1 cm) is 566.93 twips, rounded to 567, so 28.35 pt, where HmmToPoints gives 28.346.
double HmmToTwipPoints(double hmm) { return static_cast<double>(HmmToTwips(hmm)) / 20.0; }
double RoundToTwips(double points) { return std::round(points * 20.0) / 20.0; }
// 12 pt is 423.33, stored as 423; HmmToTwipPoints brings that back to 240 twips, 12 pt again.
std::int64_t PointsToHmm(double points) {
    return static_cast<std::int64_t>(std::round(points * 2540.0 / 72.0));
}

Reference<beans::XPropertySet> Props(const Reference<uno::XInterface>& x) {
    return QueryThrow<beans::XPropertySet>(x);
}

void EachElement(const Reference<container::XEnumeration>& e, const std::function<bool(const Any&)>& f) {
    while (true) {
        Any element;
        // Only nextElement stands inside the try: an exception thrown by f reaches the caller and
        // is not mistaken for the end.
        try {
            element = e->nextElement();
        } catch (const container::NoSuchElementException&) {
            return;
        }
        if (!f(element)) return;
    }
}

std::optional<Any> CommonValue(const Reference<uno::XInterface>& range, const OUString& name) {
    auto st = QueryThrow<beans::XPropertyState>(range);
    // The state is asked first, so an ambiguous property costs no read of its value.
    if (st->getPropertyState(name) == beans::PropertyState_AMBIGUOUS_VALUE) return std::nullopt;
    Any v = Props(range)->getPropertyValue(name);
    if (!v.hasValue()) return std::nullopt;
    return v;
}

std::optional<Any> TPropertyRead::Common() const {
    if (!Known || (HasState && State == beans::PropertyState_AMBIGUOUS_VALUE) || !Value.hasValue())
        return std::nullopt;
    return Value;
}

TPropertyReads ReadProperties(const Reference<uno::XInterface>& object, std::vector<OUString> names,
                              bool withStates) {
    TPropertyReads out;
    // The interfaces want the names in ascending order.
    std::sort(names.begin(), names.end());
    // Values come back by position, so from here on names and seq must stay in step. Callers look
    // results up by name and need not care about the sorting or about duplicates, which share one
    // entry.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const uno::Sequence<OUString> seq(names.data(), static_cast<sal_Int32>(names.size()));
    if (!withStates) {
        // Query gives null instead of raising, so an object without this interface falls through
        // to the ways below; those fill in the states even though none were asked for.
        auto multi = Query<beans::XMultiPropertySet>(object);
        if (multi.is()) {
            const auto values = multi->getPropertyValues(seq);
            for (sal_Int32 i = 0; i < values.getLength() && i < seq.getLength(); ++i) {
                TPropertyRead& read = out[names[static_cast<std::size_t>(i)]];
                read.Value = values[i];
                read.Known = read.Value.hasValue();
            }
            return out;
        }
    }
    auto tolerant = Query<beans::XTolerantMultiPropertySet>(object);
    if (tolerant.is()) {
        const auto results = tolerant->getPropertyValuesTolerant(seq);
        for (sal_Int32 i = 0; i < results.getLength() && i < static_cast<sal_Int32>(names.size()); ++i) {
            const auto& r = results[i];
            TPropertyRead& read = out[names[static_cast<std::size_t>(i)]];
            // A name that failed is only marked unknown; the others in the same request keep their
            // values.
            read.Known = r.Result == beans::TolerantPropertySetResultType::SUCCESS;
            read.Value = r.Value;
            read.State = r.State;
            read.HasState = true;
        }
        return out;
    }
    auto st = QueryThrow<beans::XPropertyState>(object);
    auto props = Props(object);
    auto info = props->getPropertySetInfo();
    for (const auto& n : names) {
        TPropertyRead& read = out[n];
        // Asking an unknown name for its state or value would raise and lose the remaining names,
        // so it is tested first.
        read.Known = info->hasPropertyByName(n);
        if (!read.Known) continue;
        read.State = st->getPropertyState(n);
        read.HasState = true;
        read.Value = props->getPropertyValue(n);
    }
    return out;
}

Variant OrMixed(const std::optional<Any>& value, const std::function<Variant(const Any&)>& convert,
                const Variant& mixed) {
    return value ? convert(*value) : mixed;
}

std::optional<Script> ScriptOf(sal_uInt32 c) {
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
        (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x20000 && c <= 0x2FFFF))
        return Script::Asian;
    // Hebrew to NKo and Arabic, the Indic scripts, Thai, Lao, Tibetan, Myanmar, Khmer, Arabic forms
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) ||
        (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return Script::Complex;
    // Punctuation is told apart only below 0x80: a digit is Western, and so is every character
    // above that which falls in none of the ranges before.
    if (c <= 0x20 || (c < 0x80 && !std::isalnum(static_cast<int>(c)))) return std::nullopt;
    return Script::Western;
}

TScripts ScriptsOf(const OUString& text) {
    TScripts s;
    for (sal_Int32 i = 0; i < text.getLength();) {
        // The call moves i on by one or two code units, which is why the loop has no step of its
        // own; a surrogate pair arrives as one code point and can match the range from 0x20000.
        const auto script = ScriptOf(text.iterateCodePoints(&i));
        if (!script) continue;
        switch (*script) {
            case Script::Western:
                s.Western = true;
                break;
            case Script::Asian:
                s.Asian = true;
                break;
            case Script::Complex:
                s.Complex = true;
                break;
        }
    }
    return s;
}

const std::vector<OUString>& ScriptProperties() {
    static const std::vector<OUString> names = {"CharFontName",    "CharFontStyleName", "CharFontFamily",
                                                "CharFontCharSet", "CharFontPitch",     "CharHeight",
                                                "CharWeight",      "CharPosture",       "CharLocale"};
    return names;
}

bool IsScriptProperty(const OUString& westernName) {
    const auto& names = ScriptProperties();
    return std::find(names.begin(), names.end(), westernName) != names.end();
}

OUString ScriptProperty(const OUString& westernName, Script script) {
    // A name without script variants comes back unchanged, since adding a suffix would make a
    // property name the office does not have.
    if (script == Script::Western || !IsScriptProperty(westernName)) return westernName;
    return westernName + (script == Script::Asian ? OUString("Asian") : OUString("Complex"));
}

}  // namespace quarnel::office::lo
