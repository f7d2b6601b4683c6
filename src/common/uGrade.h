// Grade points and score lines with their one-line text forms.
#pragma once

#include "common/Errors.h"
#include "platform/office/Variant.h"

#include <cstdint>
#include <string>

namespace quarnel {

// One grade point. IsRight -1 means right; every other value is not right.
struct TGradeInfo {
    std::int32_t ID = 0;
    std::string ObjStr;
    std::string StandardValue;
    std::string EQText;
    std::int32_t Points = 0;
    std::string ExamineValue;
    std::int32_t IsRight = 0;
    bool operator==(const TGradeInfo&) const = default;
};

// One stored score line.
struct TScoreInfo {
    std::string EQID;
    std::int32_t GIID = 0;
    std::string EQText;
    std::int32_t Points = 0;
    std::string ExamineValue;
    std::int32_t IsRight = 0;
    bool operator==(const TScoreInfo&) const = default;
};

constexpr char kDefaultSeparator = ',';
constexpr char kExcelSeparator = '~';
constexpr std::int32_t kRight = -1;

TGradeInfo ParseGradeInfo(const std::string& line, char separator = kDefaultSeparator);
std::string FormatGradeInfo(const TGradeInfo& info, char separator = kDefaultSeparator);
TScoreInfo ParseScoreInfo(const std::string& line, char separator = kDefaultSeparator);
std::string FormatScoreInfo(const TScoreInfo& info, char separator = kDefaultSeparator);

// Question-number prefix of a section kind 0..6 ("A", "X", "C", "D", "E", "F", "G"); empty otherwise.
std::string SectionPrefix(int kind);

// Sets IsRight in examine mode: -1 when the texts are equal exactly, else wrongValue
// (1 in the file-system grader, 0 in the office graders).
void ApplyVerdict(TGradeInfo& info, std::int32_t wrongValue);
// Stores a value read for a grade point: the key in mode -1, the examined value and verdict in mode 1.
void StoreGradeValue(TGradeInfo& info, const std::string& value, int aMode, std::int32_t wrongValue);

// Decimal integer with an optional minus sign, nothing else (no blanks, no plus sign);
// anything else raises ConversionError.
std::int32_t StrToIntStrict(const std::string& text);

// Text forms of automation values: empty and Null give "", Booleans "True"/"False",
// floating point at most 15 significant digits with "." as the decimal separator.
std::string ValueToText(const office::Variant& value);
// The same, but a Null value is an error.
std::string ValueToTextStrict(const office::Variant& value);
// The floating-point form used by ValueToText.
std::string FloatToText(double value);

}  // namespace quarnel
