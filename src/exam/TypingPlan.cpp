/*
 * Compares typed text with the source by position and works out the colours, the underline and the
 * score. FCurrentPos marks how far the typing is coloured: Change moves it forward, CaretMoved and
 * Reset move it back. FUnderlined remembers the source underline, so a change yields only the
 * difference. Both texts need their breaks in the one-character form of NormaliseBreaks, or the
 * positions after a break drift apart.
 */
#include "exam/TypingPlan.h"

#include "common/GradeLines.h"
#include "platform/text/Rtf.h"
#include "platform/text/Utf.h"

#include <algorithm>
#include <cstdio>

namespace quarnel {

TTypingPlan::TTypingPlan(std::u16string source) : FSource(std::move(source)) {}

void TTypingPlan::CaretMoved(std::int32_t caret) {
    // The mark only moves back: a caret beyond the coloured part changes nothing, and a negative
    // one counts as 0.
    if (caret < FCurrentPos) FCurrentPos = std::max<std::int32_t>(caret, 0);
}

// For the source "abcd" and "axc" typed from the start, the ranges are 0 blue, 1 red and 2 blue,
// one character long each, and the first three source characters are underlined.
TTypingStep TTypingPlan::Change(std::int32_t caret, std::int32_t typedLength, std::u16string_view added) {
    TTypingStep step;
    step.Caret = caret;
    if (FCurrentPos < caret) {
        const std::int32_t from = FCurrentPos;
        // Each added character right or wrong; a wrong one also reddens its successor, which the next
        // position recolours when it belongs to this change. Runs of one verdict become one range.
        bool lastRight = true;
        for (std::int32_t q = from; q < caret; ++q) {
            // added begins at the old FCurrentPos, so its index is q less from, while the source
            // is indexed by q itself.
            const auto i = static_cast<std::size_t>(q - from);
            const bool right =
                i < added.size() && q < SourceLength() && added[i] == FSource[static_cast<std::size_t>(q)];
            const TMarkColour colour = right ? TMarkColour::Blue : TMarkColour::Red;
            if (!step.Target.empty() && step.Target.back().Colour == colour)
                ++step.Target.back().Length;
            else
                step.Target.push_back({q, 1, TMarkStyle::None, colour});
            lastRight = right;
        }
        // Only a wrong last character needs this, and only when text follows the caret: with caret
        // 2 and three characters in the box, a red range at 1 grows to length 2. Target can't be
        // empty here, since the loop has run at least once.
        if (!lastRight && caret < typedLength) ++step.Target.back().Length;
        step.Advanced = true;
        FCurrentPos = caret;
    }
    // Underline exactly the first typedLength source characters, changing only the difference.
    const std::int32_t want = std::clamp<std::int32_t>(typedLength, 0, SourceLength());
    if (want > FUnderlined)
        step.Source.push_back(
            {FUnderlined, want - FUnderlined, TMarkStyle::Underline, TMarkColour::WindowText});
    else if (want < FUnderlined)
        step.Source.push_back({want, FUnderlined - want, TMarkStyle::None, TMarkColour::WindowText});
    FUnderlined = want;
    return step;
}

// Nothing is realigned after a slip: "acd" typed for "abcd" has one right character, the first.
std::int32_t TTypingPlan::CountRight(std::u16string_view typed, std::u16string_view source) {
    const std::size_t n = std::min(typed.size(), source.size());
    std::int32_t right = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (typed[i] == source[i]) ++right;
    return right;
}

std::int32_t TTypingPlan::Score(std::int32_t right, std::int32_t sourceLength) {
    if (sourceLength <= 0) return 0;
    // Integer arithmetic, so the halves are exact.
    const std::int64_t num = std::int64_t{10} * right;
    std::int64_t score = num / sourceLength;
    const std::int64_t twice = 2 * (num % sourceLength);
    // Twice the remainder against the length shows which side of a half the rest lies on. With
    // length 4, 1 right gives 10 / 4, an exact half that stays at the even 2, while 3 right gives
    // 30 / 4, where the odd 7 goes up to 8.
    if (twice > sourceLength || (twice == sourceLength && score % 2 != 0)) ++score;
    return static_cast<std::int32_t>(score);
}

std::string TypingScoreLine(const std::string& stno, std::int32_t score) {
    // The verdict is kRight whatever the score, even 0; the result is carried by Points.
    return FormatScoreInfo(TScoreInfo{stno, 1, "type", score, "", kRight});
}

std::string BudgetText(std::int32_t seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "还剩 %.2d 分 %.2d 秒", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
    return buf;
}

std::u16string NormaliseBreaks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            out.push_back(u'\n');
            // Skips the LF of a CR LF pair, so that the pair takes one position and not two.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\u2029' || c == u'\u2028') {
            out.push_back(u'\n');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string TypingSourceText(const std::string& stLr, const text::Codepage& codepage) {
    // Breaks are normalised last, so those produced by the RTF reader are covered too. The
    // codepage matters for RTF only.
    if (text::IsRtf(stLr)) return NormaliseBreaks(text::Utf8ToUtf16(text::RtfToPlainText(stLr, codepage)));
    return NormaliseBreaks(text::Utf8ToUtf16(stLr));
}

}  // namespace quarnel
