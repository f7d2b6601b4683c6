// The field cipher. Any stored text deciphers to valid UTF-8 or is refused with ConversionError; a text
// that the code page holds enciphers to 2n + 2 upper-case hexadecimal digits and deciphers to itself, or
// the cipher refuses it clearly.
#include "Check.h"
#include "common/Errors.h"
#include "common/FieldCipher.h"
#include "platform/text/Utf.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quarnel;
using quarnel::fuzz::Check;

namespace {

const Codepage& PickCodepage(FuzzedDataProvider& in) {
    // The Chinese code page of the exam, and single-byte ones, where every byte value is a character.
    static const Codepage pages[] = {Codepage("CP936"), Codepage("CP1252"), Codepage("ISO-8859-1")};
    return pages[in.ConsumeIntegralInRange<std::size_t>(0, 2)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Codepage& cp = PickCodepage(in);
    std::string key = in.ConsumeBytesAsString(7);
    if (key.empty()) key = "k";
    const auto start = in.ConsumeIntegral<std::uint8_t>();
    const std::string text = in.ConsumeRemainingBytesAsString();

    try {
        const std::string plain = DecodeField(text, key, cp);
        Check(text::IsValidUtf8(plain), "a deciphered text is valid UTF-8", text);
    } catch (const ConversionError&) {
    }

    // The texts that the code page holds: those that come back unchanged from their byte form.
    if (!text::IsValidUtf8(text) || cp.ToUtf8(cp.FromUtf8(text)) != text) return 0;
    std::string cipher;
    try {
        cipher = EncodeFieldWithStart(text, key, cp, start);
    } catch (const ConversionError&) {
        return 0;  // refused clearly
    }
    Check(cipher.size() == (text.empty() ? 0 : 2 * cp.FromUtf8(text).size() + 2),
          "a text of n bytes enciphers to 2n + 2 digits", text);
    Check(cipher.find_first_not_of("0123456789ABCDEF") == std::string::npos,
          "an enciphered text is upper-case hexadecimal", cipher);
    Check(DecodeField(cipher, key, cp) == text, "an enciphered text deciphers to itself", text);
    return 0;
}
