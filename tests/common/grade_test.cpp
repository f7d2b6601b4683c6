/*
 * Checks the grading helpers: grade and score lines as text, the verdict stored for an examined
 * value, the section prefixes, line lists, and the conversion of automation values to text. Most
 * tests walk a table of inputs and expected results. FakeObject supplies the one case the
 * conversion can't get from a plain Variant, an object that must be asked for its default value.
 */
#include "common/Lines.h"
#include "common/uGrade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quarnel {
namespace {

TEST(GradeLine, ParsesAndFormatsATableOfLines) {
    struct Case {
        std::string line;
        char sep;
        TGradeInfo info;
        std::string formatted;  // empty: same as line
    };
    // An empty last member means the line must format back to itself; only lines with text after
    // the seventh separator differ, since that text is dropped.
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

// Too few fields, an empty line and a non-numeric first or fifth field are all refused; nothing is
// filled in by default.
TEST(GradeLine, RejectsMalformedLines) {
    for (const std::string bad : {"1,a,b,c,2,d,-1", "", "1,a,b", "x,a,b,c,2,d,-1,", "1,a,b,c,,d,-1,",
                                  "1,a,b,c,2,d,+1,", "1,a,b,c, 2,d,-1,", "1,a,b,c,2,d,99999999999,"}) {
        EXPECT_THROW(ParseGradeInfo(bad), ParseError) << bad;
    }
    // Split at '~' this line is a single unclosed field, so it fails although it is valid with a
    // comma.
    EXPECT_THROW(ParseGradeInfo("1,a,b,c,2,d,-1,", '~'), ParseError);  // wrong separator for the line
}

TEST(ScoreLine, ParsesTheInitialTypingLineAndObjectiveLines) {
    EXPECT_EQ(ParseScoreInfo("C0,1,type,0,,-1,"), (TScoreInfo{"C0", 1, "type", 0, "", -1}));
    EXPECT_EQ(ParseScoreInfo("A00012,0,,0,3,1,"), (TScoreInfo{"A00012", 0, "", 0, "3", 1}));
    EXPECT_EQ(ParseScoreInfo(std::string("F001~5~字体~20~宋体~-1~"), '~'), (TScoreInfo{"F001", 5, "字体", 20, "宋体", -1}));
    EXPECT_EQ(FormatScoreInfo({"C0", 1, "type", 0, "", -1}), "C0,1,type,0,,-1,");
    EXPECT_THROW(ParseScoreInfo("C0,1,type,0,,-1"), ParseError);
}

// A match stores -1, and a mismatch stores the value the caller passed as wrong: "12" against
// "12.0" with 1 gives 1, and "Arial" against "arial" with 0 gives 0. Case and trailing spaces
// count, and two empty texts match.
TEST(Verdict, OnlyExactTextIsRight) {
    struct Case {
        std::string standard, examined;
        int wrong;
        int expected;
    } cases[] = {
        {"宋体", "宋体", 0, -1}, {"Arial", "arial", 0, 0}, {"12", "12.0", 1, 1}, {"a ", "a", 0, 0}, {"", "", 1, -1},
    };
    for (const auto& c : cases) {
        // The record starts with "old" and 7, values no case expects, so a call that leaves either
        // field unwritten is caught.
        TGradeInfo g{1, "x", c.standard, "d", 10, "old", 7};
        StoreGradeValue(g, c.examined, 1, c.wrong);
        EXPECT_EQ(g.ExamineValue, c.examined);
        EXPECT_EQ(g.IsRight, c.expected) << c.standard << " vs " << c.examined;
        EXPECT_EQ(g.StandardValue, c.standard);
    }
    TGradeInfo key{1, "x", "", "d", 10, "e", 7};
    // With -1 in place of 1 the value goes to the standard field, while the examined value "e" and
    // the verdict 7 stay as they were.
    StoreGradeValue(key, "value", -1, 0);  // key mode fills the standard value only
    EXPECT_EQ(key, (TGradeInfo{1, "x", "value", "d", 10, "e", 7}));
}

TEST(SectionPrefixes, CoverTheSevenKinds) {
    const char* expected[] = {"A", "X", "C", "D", "E", "F", "G"};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(SectionPrefix(k), expected[k]);
    // Kinds just outside 0 to 6 on either side give an empty prefix instead of reading past the
    // table's ends.
    EXPECT_EQ(SectionPrefix(7), "");
    EXPECT_EQ(SectionPrefix(-1), "");
}

// CR LF counts as one break, while a lone CR or LF is a break by itself. A final break closes the
// last line and adds no empty one, yet a text of just one break is one empty line.
TEST(LinesOfText, SplitAtEveryKindOfBreakAndJoinWithCrLf) {
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (TStrings{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), (TStrings{"a"}));
    EXPECT_EQ(SplitLines("a\n\nb\n"), (TStrings{"a", "", "b"}));
    EXPECT_EQ(SplitLines("\r\n"), (TStrings{""}));
    EXPECT_EQ(SplitLines(""), TStrings{});
    EXPECT_EQ(SplitLines(" x \r\r\n"), (TStrings{" x ", ""}));
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(SplitLines(JoinLines({"1,a,", "2,b,"})), (TStrings{"1,a,", "2,b,"}));
}

// An automation object whose only meaningful answer is its default value; property reads and calls
// give an empty Variant, and writes are ignored.
class FakeObject : public office::AutomationObject {
public:
    explicit FakeObject(office::Variant v) : FValue(std::move(v)) {}
    office::Variant DefaultValue() override { return FValue; }
    office::Variant Get(const std::string&, const office::Args&) override { return {}; }
    void Set(const std::string&, const office::Args&, const office::Variant&) override {}
    office::Variant Call(const std::string&, const office::Args&) override { return {}; }
    void Release() override {}

private:
    office::Variant FValue;
};

// Numbers carry at most 15 significant digits, so 0.1 + 0.2 reads 0.3. The 15-digit
// 123456789012345 stays plain, while a 16-digit value turns to exponent form. Rounding comes
// before that choice: 999999999999999.9 rounds up to 1E15. On the small side 0.00001 is still
// plain and 0.000001 becomes 1E-6. Empty and Null both give an empty text, and an object gives the
// text of its default value.
TEST(ValueText, ConvertsEveryKindOfValue) {
    using office::Variant;
    struct Case {
        Variant v;
        std::string text;
    } cases[] = {
        {Variant(), ""},
        {Variant::Null(), ""},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(std::int64_t{-42}), "-42"},
        {Variant(11.0), "11"},
        {Variant(8.38), "8.38"},
        {Variant(16777215.0), "16777215"},
        {Variant(-0.5), "-0.5"},
        {Variant(0.1 + 0.2), "0.3"},
        {Variant(1.0 / 3), "0.333333333333333"},
        {Variant(123456789012345.0), "123456789012345"},
        {Variant(1234567890123456.0), "1.23456789012346E15"},
        {Variant(0.00001), "0.00001"},
        {Variant(0.000001), "1E-6"},
        {Variant(-1.5e-7), "-1.5E-7"},
        {Variant(1e20), "1E20"},
        {Variant(0.0), "0"},
        {Variant(999999999999999.9), "1E15"},
        {Variant(std::string("宋体 ")), "宋体 "},
        {Variant(office::ObjectRef(std::make_shared<FakeObject>(Variant(12.5)))), "12.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueToText(c.v), c.text) << c.text;
}

// Only Null is refused; an empty Variant still gives an empty text. The object case shows that the
// default value is fetched first and then held to the same rule.
TEST(ValueText, StrictRefusesNull) {
    using office::Variant;
    EXPECT_THROW(ValueToTextStrict(Variant::Null()), ConversionError);
    EXPECT_EQ(ValueToTextStrict(Variant()), "");
    EXPECT_EQ(ValueToTextStrict(Variant(std::int64_t{3})), "3");
    EXPECT_THROW(ValueToTextStrict(Variant(office::ObjectRef(std::make_shared<FakeObject>(Variant::Null())))),
                 ConversionError);
}

}  // namespace
}  // namespace quarnel
