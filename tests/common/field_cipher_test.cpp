#include "common/Errors.h"
#include "common/FieldCipher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace quarnel {
namespace {

const std::string kKey = "Kq7#pZ2";
const text::Codepage& Cp() {
    static const text::Codepage cp("CP936");
    return cp;
}

TEST(FieldCipher, RoundTripsAsciiAndChinese) {
    for (const std::string plain : {"1", "-3", "9999", "NULL", "C0,1,type,0,,-1,\r\nC1,1,type,8,,-1,\r\n",
                                    "模拟考试", "客户端", "正式考试 mixed 文本 123"}) {
        const std::string c = EncodeField(plain, kKey, Cp());
        EXPECT_EQ(DecodeField(c, kKey, Cp()), plain);
        EXPECT_EQ(c.size(), 2 * Cp().FromUtf8(plain).size() + 2) << plain;
        EXPECT_EQ(c.find_first_not_of("0123456789ABCDEF"), std::string::npos) << c;
    }
    EXPECT_EQ(EncodeField("模", kKey, Cp()).size(),
              6u);  // one Chinese character: four digits after the start
}

TEST(FieldCipher, EmptyTextsStayEmpty) {
    EXPECT_EQ(EncodeField("", kKey, Cp()), "");
    EXPECT_EQ(DecodeField("", kKey, Cp()), "");
    EXPECT_EQ(DecodeField("7F", kKey, Cp()), "");
    EXPECT_EQ(DecodeField("7F3", kKey, Cp()), "");
}

TEST(FieldCipher, MatchesAVectorWorkedByHand) {
    // Key "ABCDEFG", start 0x10, text "1" (0x31): c = ((0x10 + 0x31) mod 255) xor 'A' = 0x41 xor 0x41 = 0.
    // Then "12": second byte 0x32: c2 = ((0x00 + 0x32) mod 255) xor 'B' (0x42) = 0x70.
    EXPECT_EQ(EncodeFieldWithStart("1", "ABCDEFG", Cp(), 0x10), "1000");
    EXPECT_EQ(EncodeFieldWithStart("12", "ABCDEFG", Cp(), 0x10), "100070");
    // The modulus is 255: start 0xFF and byte 0x31 give (0xFF + 0x31) mod 255 = 0x31, xor 'A' = 0x70.
    EXPECT_EQ(EncodeFieldWithStart("1", "ABCDEFG", Cp(), 0xFF), "FF70");
    EXPECT_EQ(DecodeField("100070", "ABCDEFG", Cp()), "12");
    EXPECT_EQ(DecodeField("ff70", "ABCDEFG", Cp()), "1");  // lower-case digits are accepted
}

TEST(FieldCipher, KeyPositionsCycleThroughAllSeven) {
    const std::string plain = "abcdefghijklmnop";  // longer than two turns of the key
    for (unsigned start : {0u, 1u, 128u, 254u, 255u})
        EXPECT_EQ(DecodeField(EncodeFieldWithStart(plain, kKey, Cp(), start), kKey, Cp()), plain);
}

TEST(FieldCipher, EveryByteBelow255SurvivesAndAZeroByteEndsTheText) {
    // Bytes round-trip through a single-byte code page so that every value is a character of its own.
    const text::Codepage latin("ISO-8859-1");
    std::string bytes;
    for (int b = 1; b <= 254; ++b) bytes.push_back(static_cast<char>(b));
    const std::string plain = latin.ToUtf8(bytes);
    for (unsigned start = 0; start < 256; start += 51)
        EXPECT_EQ(DecodeField(EncodeFieldWithStart(plain, kKey, latin, start), kKey, latin), plain);

    // A stored text whose third pair deciphers to byte 0 (e = p xor key) ends after "ab".
    std::string cipher = EncodeFieldWithStart("abZcd", kKey, latin, 77);
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", std::stoi(cipher.substr(4, 2), nullptr, 16) ^ kKey[2]);
    cipher.replace(6, 2, pair);
    EXPECT_EQ(DecodeField(cipher, kKey, latin), "ab");
}

TEST(FieldCipher, RefusesTextsWhoseByteFormHoldsByte0Or255) {
    // Byte 255 enciphers like byte 0, which ends the deciphered text: such a text would come back cut.
    const text::Codepage latin("CP1252");
    for (const std::string& plain : {latin.ToUtf8("ab\xFF"
                                                  "cd"),
                                     std::string("ab\0cd", 5)})
        EXPECT_THROW(EncodeField(plain, kKey, latin), ConversionError) << plain;
    EXPECT_THROW(EncodeField(std::string("1\0", 2), kKey, Cp()), ConversionError);
}

TEST(FieldCipher, StartValuesAreDrawnIndependently) {
    std::set<std::string> starts;
    for (int i = 0; i < 200; ++i) {
        const std::string c = EncodeField("1", kKey, Cp());
        EXPECT_EQ(DecodeField(c, kKey, Cp()), "1");
        starts.insert(c.substr(0, 2));
    }
    EXPECT_GT(starts.size(), 100u);  // 200 uniform draws of 256 values hit far more than 100
}

TEST(FieldCipher, RejectsPairsThatAreNotHexadecimal) {
    EXPECT_THROW(DecodeField("1G00", kKey, Cp()), ConversionError);
    EXPECT_THROW(DecodeField("zz", kKey, Cp()), ConversionError);
    EXPECT_THROW(DecodeField(" 100", kKey, Cp()), ConversionError);
    EXPECT_EQ(DecodeField(EncodeField("12", kKey, Cp()) + "X", kKey, Cp()),
              "12");  // odd last character ignored
}

TEST(FieldCipher, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(DecodeField(EncodeField("a😀b", kKey, Cp()), kKey, Cp()), "a?b");
}

}  // namespace
}  // namespace quarnel
