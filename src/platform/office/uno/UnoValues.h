// Values as the office gives them turned into Office's forms: UNO Any to numbers and text, colours,
// lengths, a property over a range that may be mixed, and the script-dependent character sets.
#pragma once

#include "platform/office/uno/UnoBridge.h"

#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/uno/Any.hxx>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::office::lo {

using css::uno::Any;

// Integer value of a numeric, Boolean or enum Any; anything else raises AutomationError.
std::int64_t AnyLong(const Any& a);
double AnyReal(const Any& a);
bool AnyBool(const Any& a);
// A string Any as UTF-8; "" for anything else.
std::string AnyText(const Any& a);

// util::Color is 0xRRGGBB; Office's Color and RGB are 0xBBGGRR. The swap is its own inverse.
std::int64_t RgbToBgr(std::int64_t rgb);
inline std::int64_t BgrToRgb(std::int64_t bgr) { return RgbToBgr(bgr); }

// Lengths come in 1/100 mm; Word and Excel keep twips (1/20 pt).
double HmmToPoints(double hmm);
std::int64_t HmmToTwips(double hmm);
// A length as Word and Excel show it: the nearest twip, in points.
double HmmToTwipPoints(double hmm);
// Points rounded to Word's twips.
double RoundToTwips(double points);
std::int64_t PointsToHmm(double points);

Reference<css::beans::XPropertySet> Props(const Reference<css::uno::XInterface>& x);

// The elements of an enumeration in turn while f gives true. Only nextElement is asked, its
// NoSuchElementException being the end: that spares a hasMoreElements round trip for each element.
void EachElement(const Reference<css::container::XEnumeration>& e, const std::function<bool(const Any&)>& f);

// One property over a range of cells, characters or shapes: nullopt when mixed (the property state
// is ambiguous, or the value void, as Writer gives it for a mix).
std::optional<Any> CommonValue(const Reference<css::uno::XInterface>& range, const OUString& name);
// Several properties of one object in one request, each with its state (XTolerantMultiPropertySet);
// a name the object does not know comes back unknown. Without states (XMultiPropertySet, cheaper
// for the office) a void value counts as unknown: for objects that cannot be mixed, a single cell.
// Objects without these interfaces are read one property at a time.
struct TPropertyRead {
    Any Value;
    css::beans::PropertyState State = css::beans::PropertyState_DIRECT_VALUE;
    bool Known = false;
    bool HasState = false;
    // The value, or nullopt when unknown or mixed (ambiguous, or void as Writer gives a mix).
    std::optional<Any> Common() const;
};
using TPropertyReads = std::map<OUString, TPropertyRead>;
TPropertyReads ReadProperties(const Reference<css::uno::XInterface>& object, std::vector<OUString> names,
                              bool withStates = true);

// A common value converted, or the Office's mixed sentinel (Excel Null, Word wdUndefined,
// PowerPoint msoTriStateMixed).
Variant OrMixed(const std::optional<Any>& value, const std::function<Variant(const Any&)>& convert,
                const Variant& mixed = Variant::Null());

// The character scripts of the office: each script-dependent character property has a Western,
// an Asian and a Complex name.
enum class Script { Western, Asian, Complex };
// The scripts a text holds; blanks and ASCII punctuation (weak characters) belong to none.
struct TScripts {
    bool Western = false;
    bool Asian = false;
    bool Complex = false;
    bool None() const { return !Western && !Asian && !Complex; }
};
TScripts ScriptsOf(const OUString& text);
std::optional<Script> ScriptOf(sal_uInt32 codePoint);  // nullopt: a weak character
// The Western names of the script-dependent character properties ("CharFontName", "CharHeight", ...).
const std::vector<OUString>& ScriptProperties();
bool IsScriptProperty(const OUString& westernName);
// "CharHeight" for Western, "CharHeightAsian", "CharHeightComplex"; other names stay as they are.
OUString ScriptProperty(const OUString& westernName, Script script);

}  // namespace quarnel::office::lo
