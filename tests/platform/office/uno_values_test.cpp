// The value helpers that every office object builds on: colours, lengths, scripts.
#include "platform/office/uno/UnoValues.h"

#include <gtest/gtest.h>

using namespace quarnel::office::lo;

// Checks the plain value conversions by direct calls, without starting an office: colour byte
// order, lengths in 1/100 mm against twips and points, the scripts found in a text and the
// property names per script.
TEST(UnoValues, ColoursSwapToBgrAndBack) {
    EXPECT_EQ(RgbToBgr(0x112233), 0x332211);
    EXPECT_EQ(RgbToBgr(0xFF0000), 0x0000FF);
    EXPECT_EQ(BgrToRgb(RgbToBgr(0x123456)), 0x123456);
    EXPECT_EQ(RgbToBgr(-1), 0xFFFFFF);  // automatic keeps to 24 bits
}

TEST(UnoValues, LengthsAsWordAndExcelKeepThem) {
    // An inch is 2540 hundredths of a millimetre, 1440 twips or 72 points. Points follow from
    // whole twips: 452 gives 256.25 twips, rounded to 256, and 256 / 20 is 12.8.
    const struct {
        double Hmm;
        std::int64_t Twips;
        double Points;
    } cases[] = {{0, 0, 0},      {2540, 1440, 72}, {1, 1, 0.05},
                 {423, 240, 12}, {452, 256, 12.8}, {-2540, -1440, -72}};
    for (const auto& c : cases) {
        EXPECT_EQ(HmmToTwips(c.Hmm), c.Twips) << c.Hmm;
        EXPECT_DOUBLE_EQ(HmmToTwipPoints(c.Hmm), c.Points) << c.Hmm;
    }
    // 10.0333 * 20 is 200.67 twips, rounded to 201, hence 10.05; 10.02 gives 200.4, hence 200 and
    // 10.0.
    EXPECT_DOUBLE_EQ(RoundToTwips(10.0333), 10.05);
    EXPECT_DOUBLE_EQ(RoundToTwips(10.02), 10.0);
    EXPECT_EQ(PointsToHmm(72), 2540);
}

TEST(UnoValues, ScriptsOfATextAndTheirPropertyNames) {
    // Spaces and ASCII punctuation alone give no script, while their ideographic forms count as
    // Asian and the Arabic comma as Complex.
    const struct {
        const char* Text;
        bool Western, Asian, Complex;
    } cases[] = {{"Hello 1", true, false, false}, {"标题", false, true, false},
                 {"A标", true, true, false},      {"\u3000，", false, true, false},
                 {"، . ", false, false, true},    {" ,.!", false, false, false},
                 {"é", true, false, false},       {"שלום", false, false, true}};
    for (const auto& c : cases) {
        const TScripts s = ScriptsOf(FromUtf8(c.Text));
        EXPECT_EQ(s.Western, c.Western) << c.Text;
        EXPECT_EQ(s.Asian, c.Asian) << c.Text;
        EXPECT_EQ(s.Complex, c.Complex) << c.Text;
    }
    EXPECT_EQ(ScriptProperty("CharHeight", Script::Asian), OUString("CharHeightAsian"));
    EXPECT_EQ(ScriptProperty("CharWeight", Script::Complex), OUString("CharWeightComplex"));
    EXPECT_EQ(ScriptProperty("CharFontName", Script::Western), OUString("CharFontName"));
    EXPECT_EQ(ScriptProperty("CharColor", Script::Asian), OUString("CharColor"));  // one for all scripts
}
