/*
 * Converts grade points and score lines between records and one-line text. Parsing cuts the line
 * into a fixed number of fields and fills the record by position, with the number fields read
 * strictly; formatting writes the fields in the same order, each followed by the separator, so
 * that its output parses again. Texts are written unescaped, so the chosen separator must not
 * occur in them.
 */
#include "common/GradeLines.h"

#include <charconv>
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
        // The last field needs its separator too: "a,b" with a count of 2 stops here with 1 of its
        // 2 fields.
        if (next == std::string::npos)
            throw ParseError(std::string(what) + " has " + std::to_string(fields.size()) + " of its " +
                             std::to_string(count) + " fields: \"" + line + "\"");
        fields.push_back(line.substr(pos, next - pos));
        pos = next + 1;
    }
    return fields;
}

// Neither error class derives from the other, so the conversion failure is rethrown as ParseError:
// callers catch one type for a short line and a bad number alike.
std::int32_t IntField(const std::string& text, const char* field, const std::string& line) {
    try {
        return StrToIntStrict(text);
    } catch (const ConversionError&) {
        throw ParseError(std::string("field ") + field + " is not a decimal integer: \"" + line + "\"");
    }
}

}  // namespace

std::int32_t StrToIntStrict(const std::string& text) {
    std::int32_t v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // from_chars stops at the first character that does not fit, so "12a" fails on p != e, while a
    // value beyond 32 bits fails on ec.
    if (text.empty() || ec != std::errc() || p != e)
        throw ConversionError("'" + text + "' is not a valid integer value");
    return v;
}

TGradeInfo ParseGradeInfo(const std::string& line, char separator) {
    // Exactly 7 fields come back or an exception leaves, so the fixed indices hold:
    // "11,x,,t,5,,0," gives ID 11, an empty StandardValue and Points 5.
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

std::string FormatGradeInfo(const TGradeInfo& g, char separator) {
    std::string out;
    // This order must match the indices in ParseGradeInfo.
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
    // EQID stays text, so it may hold letters or leading zeros; GIID must be an integer.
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

}  // namespace quarnel
