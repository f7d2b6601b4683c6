// Grade points and score lines with their one-line text forms.
#pragma once

#include "common/Errors.h"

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

// Decimal integer with an optional minus sign, nothing else (no blanks, no plus sign);
// anything else raises ConversionError.
std::int32_t StrToIntStrict(const std::string& text);

}  // namespace quarnel
