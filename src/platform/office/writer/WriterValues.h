// Word's values of Writer's: the 16-colour table, paragraph alignment, underline and border lines.
// Shared by every Word object over Writer (the text, table, section and shape sides).
#pragma once

#include "platform/office/uno/UnoBridge.h"

#include <com/sun/star/table/BorderLine2.hpp>

#include <cstdint>

namespace quarnel::office::lo {

// The WdColorIndex of an RGB colour: automatic (-1) is wdAuto, a colour of the table its index, any
// other colour the nearest of the table (Word's .doc keeps the nearest index beside the exact colour).
std::int64_t WdColorIndex(std::int64_t rgb);
// The table's RGB colour of an index; -1 for wdAuto and indexes outside the table.
std::int64_t WdColorRgb(std::int64_t index);

// WdParagraphAlignment of ParaAdjust and ParaLastLineAdjust (style::ParagraphAdjust values).
std::int64_t WdAlignment(std::int64_t paraAdjust, std::int64_t lastLineAdjust);
// WdUnderline of awt::FontUnderline; word mode underlines words only.
std::int64_t WdUnderline(std::int64_t fontUnderline, bool wordMode);

// A border line in Word's terms. An absent line is wdLineStyleNone with width 0.
bool IsNoBorder(const css::table::BorderLine2& line);
std::int64_t WdLineStyle(const css::table::BorderLine2& line);
// WdLineWidth, eighths of a point, snapped to Word's widths; 0 for no line.
std::int64_t WdLineWidth(const css::table::BorderLine2& line);
// The colour index of a line (wdAuto for no line).
std::int64_t WdLineColorIndex(const css::table::BorderLine2& line);

}  // namespace quarnel::office::lo
