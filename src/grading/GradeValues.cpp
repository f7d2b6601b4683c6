/*
 * Turns automation values into the texts that grade records hold. ValueToText and
 * ValueToTextStrict go through ToText, which writes a value by its own type; FormText serves
 * values whose form is fixed in advance and, except for Text, first converts them with RealOf or
 * IntegerOf. A change to rounding or notation here changes how new values compare with keys
 * already stored.
 */
#include "grading/GradeValues.h"

#include "common/Errors.h"
#include "common/GradeLines.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quarnel {

// The decimal sign is a point in every locale, as to_chars ignores it. The result must fit into
// 128 bytes: the callers use short scientific forms, and fixed notation only below 10^8.
std::string CFormat(double value, std::chars_format format, int precision) {
    char buf[128];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, format, precision);
    return std::string(buf, r.ptr);
}

std::string FloatToText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    // Round to 15 significant digits first; the exponent of the rounded value decides the notation.
    std::string s = CFormat(value, std::chars_format::scientific, 14);
    const std::size_t ePos = s.find('e');
    const int exponent = std::stoi(s.substr(ePos + 1));
    const bool negative = s[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (s[i] != '.') digits.push_back(s[i]);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // Exponents from -5 to 14 are written out, others with E. 20.25 has digits 2025 and exponent
    // 1, so two digits stand before the point; 1200 has digits 12 and exponent 3 and gets two
    // zeros; 0.1 + 0.2 rounds to the single digit 3 and gives 0.3; 10^15 gives 1E15.
    if (exponent < 15 && exponent >= -5) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto intLen = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out += digits.substr(0, intLen);
                out += '.';
                out += digits.substr(intLen);
            }
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

namespace {
std::string ToText(const office::Variant& v, bool strict) {
    if (v.IsEmpty()) return {};
    if (v.IsNull()) {
        if (strict) throw ConversionError("a Null value has no text form here");
        return {};
    }
    if (v.IsBool()) return v.AsBool() ? "True" : "False";
    if (v.IsInteger()) return std::to_string(v.AsInteger());
    if (v.IsReal()) return FloatToText(v.AsReal());
    if (v.IsText()) return v.AsText();
    const auto& obj = v.AsObject();
    if (!obj) {
        if (strict) throw ConversionError("a missing object has no text form");
        return {};
    }
    return ToText(obj->DefaultValue(), strict);
}
}  // namespace

std::string ValueToText(const office::Variant& value) { return ToText(value, false); }
std::string ValueToTextStrict(const office::Variant& value) { return ToText(value, true); }

namespace {

bool AllZeroDigits(const std::string& s) {
    for (char c : s)
        if (c >= '1' && c <= '9') return false;
    return true;
}

// An automation value as an integer: Empty is 0, Booleans -1 and 0, reals rounded to the nearest (a
// half to even), texts read strictly.
std::int64_t IntegerOf(const office::Variant& v) {
    if (v.IsEmpty()) return 0;
    if (v.IsBool()) return v.AsBool() ? -1 : 0;
    if (v.IsInteger()) return v.AsInteger();
    if (v.IsReal()) {
        const double r = std::nearbyint(v.AsReal());
        // NaN and infinities pass through nearbyint and have no integer. The bound lies a little
        // below 2^63, so the cast that follows cannot overflow.
        if (!std::isfinite(r) || std::fabs(r) > 9.2e18) throw ConversionError("a number out of range");
        return static_cast<std::int64_t>(r);
    }
    if (v.IsText()) return StrToIntStrict(v.AsText());
    if (v.IsObject() && v.AsObject()) return IntegerOf(v.AsObject()->DefaultValue());
    throw ConversionError("a Null value has no number form");
}

// Reals are taken before IntegerOf could round them, and texts are refused here, although
// IntegerOf would read them. Empty gives 0, and Booleans -1 or 0, by way of IntegerOf.
double RealOf(const office::Variant& v) {
    if (v.IsReal()) return v.AsReal();
    if (v.IsObject() && v.AsObject()) return RealOf(v.AsObject()->DefaultValue());
    if (v.IsText()) throw ConversionError("the text \"" + v.AsText() + "\" is no number");
    return static_cast<double>(IntegerOf(v));
}

}  // namespace

std::string Float3Text(float value) {
    const double d = value;
    if (!std::isfinite(d)) return FloatToText(d);
    if (d == 0) return "0.000";
    const std::string s =
        CFormat(d, std::chars_format::scientific, 7);  // 8 significant digits decide the notation
    const int exponent = std::stoi(s.substr(s.find('e') + 1));
    // From 10^8 on, eight digits leave no decimals: the rounded text is read back as a number, so
    // 123456789 held as a float gives 123456790.
    if (exponent >= 8) {
        double rounded = 0;
        std::from_chars(s.data(), s.data() + s.size(), rounded);
        return FloatToText(rounded);
    }
    // One rounding, at whichever comes first: the 8th significant digit or the 3rd decimal.
    const int decimals = std::min(3, 7 - exponent);
    // 123456.789 has exponent 5 and keeps 7 - 5 = 2 decimals, giving 123456.79, which is then
    // padded to 123456.790.
    std::string out = CFormat(d, std::chars_format::fixed, decimals);
    if (decimals < 3) {
        if (decimals == 0) out += '.';
        out.append(static_cast<std::size_t>(3 - decimals), '0');
    }
    // A small negative such as -0.0001 rounds to -0.000; without the sign it equals the text of
    // zero.
    if (out[0] == '-' && AllZeroDigits(out)) out.erase(0, 1);
    return out;
}

std::string IntText(std::int32_t value) { return std::to_string(value); }

std::string EnumText(std::int64_t value) {
    // The low 32 bits are read as an unsigned number: -4108 gives 4294963188. Higher bits are cut
    // off, where the Int form throws.
    return std::to_string(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}

std::string FormText(ValueForm form, const office::Variant& value) {
    switch (form) {
        case ValueForm::Float3:
            return Float3Text(static_cast<float>(RealOf(value)));
        case ValueForm::Int: {
            const std::int64_t i = IntegerOf(value);
            if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
                throw ConversionError(std::to_string(i) + " is no 32-bit integer");
            return IntText(static_cast<std::int32_t>(i));
        }
        case ValueForm::Enum:
            return EnumText(IntegerOf(value));
        case ValueForm::Text:
            return ValueToText(value);
    }
    throw ConversionError("unknown value form");
}

}  // namespace quarnel
