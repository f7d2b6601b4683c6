/*
 * Pins down the text form of grade lines and score lines and the splitting and joining of line
 * lists. Table cases go through parse and then format, so a field that is lost or altered in
 * either direction shows up. Malformed lines must raise ParseError rather than give a partly
 * filled record.
 */
#include "common/GradeLines.h"
#include "common/Lines.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(GradeLine, ParsesAndFormatsATableOfLines) {
    struct Case {
        std::string line;
        char sep;
        TGradeInfo info;
        std::string formatted;  // empty: same as line
    };
    // Spaces in text fields are kept, as in " a ". With the separator '~' a comma is plain text,
    // so "a,b" is one field. Whatever follows the seventh separator is dropped, which is why the
    // two lines with a tail name their formatted form.
    const Case cases[] = {
        {"1,考生\\A,,建立文件夹,20,,0,", ',', {1, "考生\\A", "", "建立文件夹", 20, "", 0}, ""},
        {"3, a ,b ,  ,-5, x,-1,", ',', {3, " a ", "b ", "  ", -5, " x", -1}, ""},
        {"12~A2:E8-7~1~边框~15~~0~", '~', {12, "A2:E8-7", "1", "边框", 15, "", 0}, ""},
        {"1,a,b,c,2,d,-1,extra,", ',', {1, "a", "b", "c", 2, "d", -1}, "1,a,b,c,2,d,-1,"},
        {"1,a,b,c,2,d,-1,trailing", ',', {1, "a", "b", "c", 2, "d", -1}, "1,a,b,c,2,d,-1,"},
        {"1~a,b~c~d~2~e,f~1~", '~', {1, "a,b", "c", "d", 2, "e,f", 1}, ""},
    };
    for (const auto& c : cases) {
        const TGradeInfo g = ParseGradeInfo(c.line, c.sep);
        EXPECT_EQ(g, c.info) << c.line;
        EXPECT_EQ(FormatGradeInfo(g, c.sep), c.formatted.empty() ? c.line : c.formatted);
    }
}

// The first line fails only for its missing final separator. Numbers allow no plus sign, leading
// space or empty text, and 99999999999 is beyond a 32-bit integer.
TEST(GradeLine, RejectsMalformedLines) {
    for (const std::string bad : {"1,a,b,c,2,d,-1", "", "1,a,b", "x,a,b,c,2,d,-1,", "1,a,b,c,,d,-1,",
                                  "1,a,b,c,2,d,+1,", "1,a,b,c, 2,d,-1,", "1,a,b,c,2,d,99999999999,"}) {
        EXPECT_THROW(ParseGradeInfo(bad), ParseError) << bad;
    }
    EXPECT_THROW(ParseGradeInfo("1,a,b,c,2,d,-1,", '~'), ParseError);  // wrong separator for the line
}

TEST(ScoreLine, ParsesTheInitialTypingLineAndObjectiveLines) {
    EXPECT_EQ(ParseScoreInfo("C0,1,type,0,,-1,"), (TScoreInfo{"C0", 1, "type", 0, "", -1}));
    EXPECT_EQ(ParseScoreInfo("A00012,0,,0,3,1,"), (TScoreInfo{"A00012", 0, "", 0, "3", 1}));
    EXPECT_EQ(ParseScoreInfo(std::string("F001~5~字体~20~宋体~-1~"), '~'),
              (TScoreInfo{"F001", 5, "字体", 20, "宋体", -1}));
    EXPECT_EQ(FormatScoreInfo({"C0", 1, "type", 0, "", -1}), "C0,1,type,0,,-1,");
    // As with grade lines, the last field must be closed by a separator.
    EXPECT_THROW(ParseScoreInfo("C0,1,type,0,,-1"), ParseError);
}

TEST(LinesOfText, SplitAtEveryKindOfBreakAndJoinWithCrLf) {
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (TStrings{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), (TStrings{"a"}));
    EXPECT_EQ(SplitLines("a\n\nb\n"), (TStrings{"a", "", "b"}));
    EXPECT_EQ(SplitLines("\r\n"), (TStrings{""}));
    EXPECT_EQ(SplitLines(""), TStrings{});
    // The first CR is a break of its own and the following CR LF is one more, so an empty second
    // line appears; the spaces around x stay.
    EXPECT_EQ(SplitLines(" x \r\r\n"), (TStrings{" x ", ""}));
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines({}), "");
    // Joining ends the last line with a break too, and splitting adds no empty line for it, so the
    // round trip gives the same list.
    EXPECT_EQ(SplitLines(JoinLines({"1,a,", "2,b,"})), (TStrings{"1,a,", "2,b,"}));
}

}  // namespace
}  // namespace quarnel
