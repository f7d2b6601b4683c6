/*
 * Checks how TTypingPlan judges typed text against a source position by position and turns the
 * result into colour and underline ranges, with blue for a match and red for a mismatch. The Boxes
 * struct plays the two text boxes: Type and Backspace edit its text, pass the change to the plan
 * and apply the step that comes back, so a wrong range shows up as a wrong colour or underline.
 * Where the exact ranges matter, the tests call the plan directly. The last tests cover the score,
 * the score line, the remaining-time text and the reading of a source from RTF or plain text.
 */
#include "common/GradeLines.h"
#include "exam/TypingPlan.h"
#include "platform/text/Rtf.h"
#include "platform/text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarnel {
namespace {

// What the two boxes show, built only from the ranges the plan hands out.
struct Boxes {
    // typed and colour must stay the same length, one colour for each UTF-16 unit; Type and
    // Backspace change both before they call the plan.
    std::u16string typed;
    std::vector<TMarkColour> colour;  // of each typed character
    std::vector<bool> underline;      // of each source character
    std::int32_t caret = 0;
    TTypingPlan plan;

    // Members are initialised in the order they are declared, so underline takes the size before
    // plan moves the source away. With plan declared above it, the size would be that of a
    // moved-from string.
    explicit Boxes(std::u16string source) : underline(source.size(), false), plan(std::move(source)) {}

    // Target ranges set only colours and Source ranges only underlines. A failed ASSERT leaves
    // just this function; the calling test goes on.
    void Apply(const TTypingStep& step) {
        for (const TMarkRange& r : step.Target)
            for (std::int32_t i = r.Start; i < r.Start + r.Length; ++i) {
                ASSERT_LT(i, static_cast<std::int32_t>(typed.size())) << "colour past the typed text";
                colour[static_cast<std::size_t>(i)] = r.Colour;
            }
        for (const TMarkRange& r : step.Source)
            for (std::int32_t i = r.Start; i < r.Start + r.Length; ++i) {
                ASSERT_LT(i, plan.SourceLength()) << "underline past the source";
                underline[static_cast<std::size_t>(i)] = r.Style == TMarkStyle::Underline;
            }
        if (step.Advanced) caret = step.Caret;
    }
    void Change() {
        // The new text runs from the position the plan has reached to the caret. After a deletion
        // the caret lies before that position, and the minimum keeps the length at zero: position
        // 2 and caret 1 give substr(1, 0).
        const auto from = static_cast<std::size_t>(std::min(plan.CurrentPos(), caret));
        Apply(plan.Change(caret, static_cast<std::int32_t>(typed.size()),
                          std::u16string_view(typed).substr(from, static_cast<std::size_t>(caret) - from)));
    }
    // Typing (or committing from an input method) inserts at the caret; new characters take the format of
    // the one before them, as a rich text box does.
    void Type(std::u16string_view s) {
        const auto at = static_cast<std::size_t>(caret);
        const TMarkColour inherited = at > 0 ? colour[at - 1] : TMarkColour::WindowText;
        typed.insert(at, s);
        colour.insert(colour.begin() + static_cast<std::ptrdiff_t>(at), s.size(), inherited);
        caret += static_cast<std::int32_t>(s.size());
        Change();
    }
    // Needs a caret above 0, or erase gets a position past the end and throws. The closing
    // CaretMoved takes the plan back to the caret. Without it, after "ax" loses its x the position
    // stays 2, and a letter typed in its place would reach the plan as empty text and keep the
    // colour it inherited.
    void Backspace() {
        --caret;
        typed.erase(static_cast<std::size_t>(caret), 1);
        colour.erase(colour.begin() + caret);
        Change();
        plan.CaretMoved(caret);  // the key's release
    }
    std::int32_t UnderlinedCount() const {
        std::int32_t n = 0;
        for (bool u : underline) n += u ? 1 : 0;
        return n;
    }
};

constexpr TMarkColour B = TMarkColour::Blue;
constexpr TMarkColour R = TMarkColour::Red;
using Colours = std::vector<TMarkColour>;

TEST(TypingPlan, ColoursEachCharacterAndUnderlinesTheCoveredSource) {
    Boxes b(u"春眠不觉晓");
    b.Type(u"春");
    b.Type(u"眼");  // wrong
    EXPECT_EQ(b.colour, (Colours{B, R}));
    b.Type(u"不");  // right after a wrong one
    EXPECT_EQ(b.colour, (Colours{B, R, B}));
    // The underline goes by how many characters are typed, not by whether they match: three typed,
    // the wrong one included, cover three of five.
    EXPECT_EQ(b.UnderlinedCount(), 3);
    EXPECT_EQ(b.underline, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(b.plan.CurrentPos(), 3);
}

TEST(TypingPlan, BackspaceOverAWrongCharacterShrinksTheUnderlineAndRecoloursFromThere) {
    Boxes b(u"abcd");
    b.Type(u"a");
    b.Type(u"x");
    EXPECT_EQ(b.colour, (Colours{B, R}));
    b.Backspace();
    EXPECT_EQ(b.plan.CurrentPos(), 1);
    EXPECT_EQ(b.underline, (std::vector<bool>{true, false, false, false}));
    b.Type(u"b");  // inherits blue from "a", but is judged anew
    b.Type(u"c");
    EXPECT_EQ(b.colour, (Colours{B, B, B}));
    // Two steps back leave only "a", so the z typed next is compared with the b at position 1.
    b.Backspace();
    b.Backspace();
    b.Type(u"z");  // would inherit blue: must turn red
    EXPECT_EQ(b.colour, (Colours{B, R}));
    EXPECT_EQ(b.UnderlinedCount(), 2);
}

TEST(TypingPlan, CommittedInputMethodTextColoursEachCharacter) {
    Boxes b(u"你们好吗\n再见");
    // The same character is judged twice in one change with different results: 好 is wrong at
    // position 1 against 们 and right at position 2.
    b.Type(u"你好好");  // one commit of three characters
    EXPECT_EQ(b.colour, (Colours{B, R, B}));
    b.Type(u"吗\n再");  // a paragraph break is one position and compares like a character
    EXPECT_EQ(b.colour, (Colours{B, R, B, B, B, B}));
    EXPECT_EQ(b.UnderlinedCount(), 6);
}

TEST(TypingPlan, CharactersBeyondTheSourceAreRedAndTheUnderlineStopsAtItsEnd) {
    Boxes b(u"ab");
    b.Type(u"ab");
    b.Type(u"ab");
    EXPECT_EQ(b.colour, (Colours{B, B, R, R}));
    EXPECT_EQ(b.UnderlinedCount(), 2);
    // Both source characters are matched, 2 of 2, and the two extra ones take nothing off.
    EXPECT_EQ(b.plan.Score(b.typed), 10);
}

TEST(TypingPlan, AWrongCharacterInsertedInsideTheTextAlsoReddensTheOneAfterIt) {
    Boxes b(u"abcd");
    b.Type(u"abcd");
    // The caret is set by hand and typed stays "abcd", because the plan is called directly below
    // with the caret, length and inserted text of "aXbcd".
    b.caret = 1;
    b.plan.CaretMoved(1);  // Left arrow released three times
    EXPECT_EQ(b.plan.CurrentPos(), 1);
    TTypingStep step = b.plan.Change(2, 5, u"X");  // "aXbcd"
    // One range of length 2 covers X and the b pushed to position 2; c and d have shifted too but
    // get no range in this step.
    EXPECT_EQ(step.Target, (std::vector<TMarkRange>{{1, 2, TMarkStyle::None, TMarkColour::Red}}));
    EXPECT_TRUE(step.Advanced);
    EXPECT_EQ(step.Caret, 2);
    EXPECT_EQ(step.Source, (std::vector<TMarkRange>{}));  // all four already underlined
}

TEST(TypingPlan, AChangeWithoutNewTextOnlyMovesTheUnderline) {
    TTypingPlan plan(u"abcdef");
    plan.Change(4, 4, u"abcd");
    TTypingStep step = plan.Change(4, 4, u"");  // an input method's preedit, a format change
    EXPECT_TRUE(step.Target.empty());
    EXPECT_TRUE(step.Source.empty());
    EXPECT_FALSE(step.Advanced);
    step = plan.Change(1, 1, u"");  // three characters selected and deleted
    // The underline follows the typed length, not the caret: with one character left of four it
    // comes off positions 1 to 3, while caret 2 with length 5 in the test above took nothing off.
    EXPECT_EQ(step.Source, (std::vector<TMarkRange>{{1, 3, TMarkStyle::None, TMarkColour::WindowText}}));
    EXPECT_EQ(plan.CurrentPos(), 4);  // only the keys move it back
    plan.Reset();
    step = plan.Change(2, 2, u"aX");  // after a reset the whole text up to the caret is judged again
    EXPECT_EQ(step.Target, (std::vector<TMarkRange>{{0, 1, TMarkStyle::None, TMarkColour::Blue},
                                                    {1, 1, TMarkStyle::None, TMarkColour::Red}}));
    // Reset starts the judging over but not the underline: one source character is still
    // underlined, so only position 1 is added.
    EXPECT_EQ(step.Source, (std::vector<TMarkRange>{{1, 1, TMarkStyle::Underline, TMarkColour::WindowText}}));
}

TEST(TypingPlan, ScoreRoundsHalvesToEven) {
    const std::u16string source = u"abcdefghijklmnopqrst";  // 20 characters
    // Keeps the given number of leading characters and overwrites the rest with a question mark,
    // which the source does not contain, so exactly that many match.
    auto withRight = [&](int right) {
        std::u16string t = source;
        for (int i = right; i < 20; ++i) t[static_cast<std::size_t>(i)] = u'?';
        return t;
    };
    struct Row {
        std::u16string typed;
        std::int32_t score;
    };
    // The score is matches over source length, times 10, with halves going to the even neighbour:
    // 15 of 20 is 7.5 and gives 8, 5 of 20 is 2.5 and gives 2, 1 of 20 is 0.5 and gives 0.
    // Characters past the source do not count, as the last two rows show.
    for (const Row& r : {Row{source, 10}, Row{u"", 0}, Row{withRight(15), 8}, Row{withRight(5), 2},
                         Row{withRight(3), 2}, Row{withRight(1), 0}, Row{withRight(19), 10},
                         Row{source + u"extra", 10}, Row{withRight(15) + u"abcdefghij", 8}})
        EXPECT_EQ(TTypingPlan(source).Score(r.typed), r.score) << text::Utf16ToUtf8(r.typed);
    EXPECT_EQ(TTypingPlan::Score(3, 4), 8);  // 7.5
    EXPECT_EQ(TTypingPlan::Score(1, 4), 2);  // 2.5
    // A source of length zero must give 0 instead of a division by zero, even when something was
    // typed.
    EXPECT_EQ(TTypingPlan::Score(0, 0), 0);
    EXPECT_EQ(TTypingPlan(u"").Score(u"abc"), 0);
}

TEST(TypingPlan, ScoreLineAndBudgetText) {
    const std::string line = TypingScoreLine("C00012", 8);
    EXPECT_EQ(line, "C00012,1,type,8,,-1,");
    EXPECT_EQ(ParseScoreInfo(line), (TScoreInfo{"C00012", 1, "type", 8, "", -1}));
    // Seconds are split by 60, so 899 is 14 and 59. Below zero, -1 gives 0 minutes and -1 seconds,
    // and the digits are padded behind the sign to -01; a width of two that counts the sign would
    // give -1.
    for (auto [seconds, text] : std::vector<std::pair<int, std::string>>{{900, "还剩 15 分 00 秒"},
                                                                         {899, "还剩 14 分 59 秒"},
                                                                         {61, "还剩 01 分 01 秒"},
                                                                         {0, "还剩 00 分 00 秒"},
                                                                         {-1, "还剩 00 分 -01 秒"}})
        EXPECT_EQ(BudgetText(seconds), text) << seconds;
}

TEST(TypingPlan, SourceTextFromRtfOrPlainText) {
    const text::Codepage cp("CP936");
    // The font table adds nothing to the text, two escaped bytes make one character, and the \par
    // between the paragraphs becomes one line break. The closing \par leaves no break at the end,
    // unlike the final newline of the plain text in the next check.
    EXPECT_EQ(
        TypingSourceText("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                         "\\f0\\fs32 \\'b4\\'ba\\'c3\\'df\\par \\'b2\\'bb\\'be\\'f5\\'cf\\'fe\\par}",
                         cp),
        u"春眠\n不觉晓");
    EXPECT_EQ(TypingSourceText("第一行\r\n第二行\r第三行\n", cp), u"第一行\n第二行\n第三行\n");
    EXPECT_EQ(TypingSourceText("", cp), u"");
    // The Unicode paragraph and line separators count as breaks too, and CR LF is one break, not
    // two.
    EXPECT_EQ(NormaliseBreaks(u"a\u2029b\u2028c\r\n"), u"a\nb\nc\n");
    // Text that opens as RTF but is malformed must throw and not be taken as plain text.
    EXPECT_THROW(TypingSourceText("{\\rtf1 {unclosed", cp), text::RtfError);
}

}  // namespace
}  // namespace quarnel
