/*
 * Checks the conversion of RTF to plain text and the test that tells RTF from other text. A table
 * of documents runs through RtfText, which hands each one to RtfToPlainText with a CP936 code
 * page, used where the document names none itself. Malformed input has a test of its own, because
 * it must throw RtfError and not return partial text.
 */
#include "platform/text/Rtf.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnel::text {
namespace {

// What a Chinese rich text box writes: GB2312 font, \'hh bytes, a closing paragraph mark.
const char* const kRichEditChinese =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 5.50.99.2050;}\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs24 "
    "\\'c4\\'e3\\'ba\\'c3\\'a3\\'ac\\cf1\\'ca\\'c0\\'bd\\'e7\\cf0\\par\r\n"
    "\\'b5\\'da\\'b6\\'fe\\'b6\\'ce\\par\r\n}\r\n";

struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char* name;
    std::string rtf;
    std::string text;
};

class RtfText : public ::testing::TestWithParam<Case> {};

TEST_P(RtfText, ReadsAsPlainText) {
    Codepage cp936("CP936");
    EXPECT_EQ(RtfToPlainText(GetParam().rtf, cp936), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfText,
    ::testing::Values(
        Case{"ChineseRichEdit", kRichEditChinese, "你好，世界\n第二段"},
        Case{"UnicodeWithFallback", "{\\rtf1\\ansi\\uc1 caf\\u233?s \\u20320\\'3f!}", "cafés 你!"},
        Case{"FallbackOfTwoBytes", "{\\rtf1\\ansi\\ansicpg936\\uc2 \\u22909\\'ba\\'c3x}", "好x"},
        Case{"NegativeUnitsJoinAsSurrogates", "{\\rtf1\\uc1\\u-10179?\\u-8704?}", "\U0001F600"},
        Case{"FontCharsetOverridesDocumentCodepage",
             "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\froman\\fcharset0 Times;}{\\f1\\fnil\\fcharset134 "
             "SimSun;}}\\f0 A\\'e9\\f1\\'c4\\'e3{\\f0\\'e9}\\'ba\\'c3}",
             "Aé你é好"},
        Case{"FallbackCodepageWithoutAnsicpg", "{\\rtf1\\'d6\\'d0}", "中"},
        Case{"HiddenDestinationsGiveNoText",
             "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title Secret}{\\author X}}"
             "{\\*\\unknowndest hidden}{\\pict\\wmetafile8 0a0b}{\\header head}ok{\\*\\fldinst HYPERLINK}"
             "{\\fldrslt link}}",
             "oklink"},
        Case{"EscapesAndSymbols", "{\\rtf1 a\\\\b\\{c\\}\\tab d\\~e\\-f\\emdash\\ldblquote q\\rdblquote}",
             "a\\b{c}\td\u00A0ef\u2014\u201Cq\u201D"},
        Case{"BreaksOfEveryKind", "{\\rtf1 one\\line two\\\r\nthree\\par\\par}", "one\ntwo\nthree\n"},
        Case{"RawUtf8AsStoredInTheDatabase", "{\\rtf1\\ansi\\ansicpg936 中文\\par}", "中文"},
        Case{"SymbolOfARawUtf8CharacterIsWhole", "{\\rtf1 a\\\u040Db\\\u4E2D}", "ab"},
        Case{"RawCodepageBytes", std::string("{\\rtf1\\ansi\\ansicpg936 \xd6\xd0\xce\xc4}"), "中文"},
        Case{"BinaryDataIsSkipped", "{\\rtf1 a{\\*\\blipuid x}\\bin4 }{\\\\b}", "ab"},
        Case{"LeadingBlanksAndTextAfterTheDocument", "  \r\n{\\rtf1 x}}\r\nnot part of it", "x"},
        Case{"GroupsInheritAndRestoreState", "{\\rtf1\\uc2{\\uc1\\u20320?}\\u22909??}", "你好"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(Rtf, MalformedDocumentsAreErrors) {
    Codepage cp("CP936");
    // Among them, \bin99 claims 99 bytes where three are left, and "\'4" ends before its second
    // hex digit.
    for (const char* bad : {
             "{\\rtf1 never closed",
             "{\\rtf1 \\'zz}",
             "{\\rtf1 \\'4",
             "{\\rtf1 \\bin99 ab}",
             "{\\rtf1 x\\",
             "plain text",
         }) {
        EXPECT_THROW(RtfToPlainText(bad, cp), RtfError) << bad;
    }
}

TEST(Rtf, TellsRtfFromPlainText) {
    EXPECT_TRUE(IsRtf("{\\rtf1 x}"));
    EXPECT_TRUE(IsRtf(" \r\n{\\rtf1\\ansi x}"));
    EXPECT_FALSE(IsRtf("你好 {\\rtf1"));
    // Too short to hold the whole "{\rtf" mark.
    EXPECT_FALSE(IsRtf("{\\rt"));
    EXPECT_FALSE(IsRtf(""));
}

}  // namespace
}  // namespace quarnel::text
