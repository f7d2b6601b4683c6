// The typing test's comparison and colouring, without widgets: positions in, ranges and colours out.
// Positions and lengths count UTF-16 code units, as the text boxes do; a paragraph break is one
// position ("\n") in the source, the typed text and the caret alike.
#pragma once

#include "platform/text/Codepage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

enum class TMarkColour { WindowText, Blue, Red };
enum class TMarkStyle { None, Underline };

// Characters Start .. Start + Length - 1 of a box get this colour and style.
struct TMarkRange {
    std::int32_t Start = 0;
    std::int32_t Length = 0;
    TMarkStyle Style = TMarkStyle::None;
    TMarkColour Colour = TMarkColour::WindowText;
    bool operator==(const TMarkRange&) const = default;
};

// What one change of the typing box asks of the two boxes.
struct TTypingStep {
    std::vector<TMarkRange> Target;  // colours of the typing box, applied in order
    std::vector<TMarkRange> Source;  // underline of the source box, applied in order
    bool Advanced = false;           // text was added after the coloured part: both carets go to Caret
    std::int32_t Caret = 0;
};

class TTypingPlan {
  public:
    explicit TTypingPlan(std::u16string source = {});

    const std::u16string& Source() const { return FSource; }
    std::int32_t SourceLength() const { return static_cast<std::int32_t>(FSource.size()); }

    // The typed text is coloured up to here.
    std::int32_t CurrentPos() const { return FCurrentPos; }
    // Backspace, Delete or an arrow left the caret here: text typed from it on is coloured again.
    void CaretMoved(std::int32_t caret);
    // A key reached the window itself: the next change colours from the start.
    void Reset() { FCurrentPos = 0; }

    // One change of the typing box: its caret, the length of its text, and its characters from CurrentPos()
    // up to the caret (read only when the caret is past CurrentPos()). A right character is blue; a wrong
    // one, or one beyond the source, is red together with the character after it. The source stays
    // underlined over as many characters as the typing box holds. Costs what the change added, never
    // the length of the texts.
    TTypingStep Change(std::int32_t caret, std::int32_t typedLength, std::u16string_view added);

    // Source characters underlined now (the box starts with none).
    std::int32_t Underlined() const { return FUnderlined; }

    // Positions at which the typed text has the source's character; those beyond the source never count.
    static std::int32_t CountRight(std::u16string_view typed, std::u16string_view source);
    // 10 × right / sourceLength to the nearest integer, an exact half to the even one; 0 for no source.
    static std::int32_t Score(std::int32_t right, std::int32_t sourceLength);
    std::int32_t Score(std::u16string_view typed) const {
        return Score(CountRight(typed, FSource), SourceLength());
    }

  private:
    std::u16string FSource;
    std::int32_t FCurrentPos = 0;
    std::int32_t FUnderlined = 0;
};

// The typing section's score line: question, "1", "type", the score, no examined value, counted right.
std::string TypingScoreLine(const std::string& stno, std::int32_t score);

// The remaining budget as the window shows it: "还剩 mm 分 ss 秒", each number with at least two digits,
// minutes and seconds truncated toward zero (-1 shows "还剩 00 分 -01 秒").
std::string BudgetText(std::int32_t seconds);

// Every line break form (CR LF, CR, LF, and the boxes' paragraph and line separators) as one "\n".
std::u16string NormaliseBreaks(std::u16string_view text);

// The source of a typing question as plain text: an RTF document is read as its text, anything else
// is taken as it is. Malformed RTF raises text::RtfError.
std::u16string TypingSourceText(const std::string& stLr, const text::Codepage& codepage);

}  // namespace quarnel
