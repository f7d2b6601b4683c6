// Text forms of the values that the office graders read. Every grade point's value is one of these,
// written exactly as the key writes it.
#pragma once

#include "platform/office/Variant.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace quarnel {

// printf's "%.*e" / "%.*f" forms with "." as the decimal separator, whatever the process's locale.
std::string CFormat(double value, std::chars_format format, int precision);

// An automation value as text: empty and Null give "", Booleans "True"/"False", integers in decimal,
// floating point with at most 15 significant digits and "." as the decimal separator, texts unchanged,
// an object its default value.
std::string ValueToText(const office::Variant& value);
// The same, but a Null value (or a missing object) is an error, which fails the check that read it.
std::string ValueToTextStrict(const office::Variant& value);
// The floating-point form used by ValueToText.
std::string FloatToText(double value);

// The forms of the word-processor and presentation checks.
enum class ValueForm {
    Float3,  // single precision, three decimals: 12 gives "12.000"
    Int,     // 32-bit signed decimal; a Boolean gives -1 or 0
    Enum,    // unsigned 32-bit decimal: -1 gives "4294967295", -2 "4294967294"
    Text,    // the characters as they come
};

// Fixed notation with exactly three decimals after rounding the single-precision value to 8
// significant digits; beyond 8 digits before the point, scientific notation.
std::string Float3Text(float value);
std::string IntText(std::int32_t value);
// The value taken as a 32-bit integer and written unsigned, so negative constants wrap.
std::string EnumText(std::int64_t value);

// A value read through automation, in the given form. A value that has no such form (a text where a
// number belongs, an empty value) raises ConversionError.
std::string FormText(ValueForm form, const office::Variant& value);

}  // namespace quarnel
