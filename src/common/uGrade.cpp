/*
 * Carries grading results between structs and single text lines, sets verdicts, and renders office
 * values as text. Each format function writes its fields in the order that the matching parse
 * function reads them, so the two must change together. A verdict is an exact comparison of texts;
 * where the compared texts were rendered here, a change to the number format can change results.
 */
#include "uGrade.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quarnel {

namespace {

// Reads `count` fields, each closed by the separator; what follows the last one is ignored.
std::vector<std::string> SplitFields(const std::string& line, char separator, std::size_t count,
                                     const char* what) {
    std::vector<std::string> fields;
    fields.reserve(count);
    std::size_t pos = 0;
    while (fields.size() < count) {
        const std::size_t next = line.find(separator, pos);
        // The last field needs its closing separator too: with ';' and a count of 2, "a;b" has
        // only one field and is refused.
        if (next == std::string::npos)
            throw ParseError(std::string(what) + " has " + std::to_string(fields.size()) + " of its " +
                             std::to_string(count) + " fields: \"" + line + "\"");
        fields.push_back(line.substr(pos, next - pos));
        pos = next + 1;
    }
    return fields;
}

// Rethrows as ParseError so that the message names the field and quotes the whole line.
std::int32_t IntField(const std::string& text, const char* field, const std::string& line) {
    try {
        return StrToIntStrict(text);
    } catch (const ConversionError&) {
        throw ParseError(std::string("field ") + field + " is not a decimal integer: \"" + line + "\"");
    }
}

}  // namespace

// from_chars skips no blanks and takes no '+', and comparing p with e refuses trailing characters:
// " 5", "+5" and "5x" all fail, as does a number beyond 32 bits.
std::int32_t StrToIntStrict(const std::string& text) {
    std::int32_t v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    if (text.empty() || ec != std::errc() || p != e)
        throw ConversionError("'" + text + "' is not a valid integer value");
    return v;
}

TGradeInfo ParseGradeInfo(const std::string& line, char separator) {
    const auto f = SplitFields(line, separator, 7, "grade line");
    TGradeInfo g;
    g.ID = IntField(f[0], "ID", line);
    g.ObjStr = f[1];
    g.StandardValue = f[2];
    g.EQText = f[3];
    g.Points = IntField(f[4], "Points", line);
    g.ExamineValue = f[5];
    g.IsRight = IntField(f[6], "IsRight", line);
    return g;
}

// Nothing is escaped, so a text field that contains the separator would shift the fields after it
// when the line is read back.
std::string FormatGradeInfo(const TGradeInfo& g, char separator) {
    std::string out;
    for (const std::string& s : {std::to_string(g.ID), g.ObjStr, g.StandardValue, g.EQText,
                                 std::to_string(g.Points), g.ExamineValue, std::to_string(g.IsRight)}) {
        out += s;
        out += separator;
    }
    return out;
}

TScoreInfo ParseScoreInfo(const std::string& line, char separator) {
    const auto f = SplitFields(line, separator, 6, "score line");
    TScoreInfo s;
    s.EQID = f[0];
    s.GIID = IntField(f[1], "GIID", line);
    s.EQText = f[2];
    s.Points = IntField(f[3], "Points", line);
    s.ExamineValue = f[4];
    s.IsRight = IntField(f[5], "IsRight", line);
    return s;
}

std::string FormatScoreInfo(const TScoreInfo& s, char separator) {
    std::string out;
    for (const std::string& f : {s.EQID, std::to_string(s.GIID), s.EQText, std::to_string(s.Points),
                                 s.ExamineValue, std::to_string(s.IsRight)}) {
        out += f;
        out += separator;
    }
    return out;
}

// Kinds 0 to 6 have a prefix, 0 giving "A" and 1 giving "X"; any other kind gives "".
std::string SectionPrefix(int kind) {
    static const char* const kPrefixes[] = {"A", "X", "C", "D", "E", "F", "G"};
    if (kind < 0 || kind > 6) return {};
    return kPrefixes[kind];
}

// Case and blanks count: "12" and "12.0" differ.
void ApplyVerdict(TGradeInfo& info, std::int32_t wrongValue) {
    info.IsRight = info.ExamineValue == info.StandardValue ? kRight : wrongValue;
}

// Mode -1 records the expected value and mode 1 the examined one, which is judged at once, so the
// expected value must already be in place. Other modes change nothing.
void StoreGradeValue(TGradeInfo& info, const std::string& value, int aMode, std::int32_t wrongValue) {
    if (aMode == -1) {
        info.StandardValue = value;
    } else if (aMode == 1) {
        info.ExamineValue = value;
        ApplyVerdict(info, wrongValue);
    }
}

std::string FloatToText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    // Round to 15 significant digits first; the exponent of the rounded value decides the notation.
    char buf[40];
    // One digit before the point and 14 after make 15: 0.1 + 0.2 prints as 3.00000000000000e-01
    // and ends as "0.3".
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string s(buf);
    const std::size_t ePos = s.find('e');
    // Taken after rounding: 999999999999999.9 becomes 1.00000000000000e+15, so its exponent is 15
    // and the result "1E15".
    const int exponent = std::stoi(s.substr(ePos + 1));
    const bool negative = s[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (s[i] != '.') digits.push_back(s[i]);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent < 15 && exponent >= -5) {
        if (exponent < 0) {
            out += "0.";
            // For 0.00001234 the exponent is -5, so four zeros go before the digits 1234.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto intLen = static_cast<std::size_t>(exponent) + 1;
            // Puts back the zeros stripped above: 1200 has digits "12" and four integer places, so
            // two are added.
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
// The strict flag matters only for Null and a missing object; an empty value gives "" either way.
// An object is rendered through its default value, with the flag passed on, so a Null found there
// is treated the same.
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

}  // namespace quarnel
