// The code page conversion: any bytes read in the code page give valid UTF-8, and that text is one the code
// page holds: to bytes and back it stays as it is. Any text, valid UTF-8 or not, converts to bytes that
// read back as valid UTF-8.
#include "platform/text/Codepage.h"
#include "Check.h"
#include "platform/text/Utf.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quarnel;
using quarnel::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    static const text::Codepage pages[] = {text::Codepage("CP936"), text::Codepage("GB18030"),
                                           text::Codepage("CP1252"), text::Codepage("BIG5")};
    const text::Codepage& cp = pages[in.ConsumeIntegralInRange<std::size_t>(0, 3)];
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    const std::string utf8 = cp.ToUtf8(bytes);
    Check(text::IsValidUtf8(utf8), "bytes read in the code page give valid UTF-8", bytes);
    Check(cp.ToUtf8(cp.FromUtf8(utf8)) == utf8, "a text read from the code page survives its byte form",
          bytes);

    const std::string back = cp.ToUtf8(cp.FromUtf8(bytes));
    Check(text::IsValidUtf8(back), "any text converts to bytes that read as valid UTF-8", bytes);
    Check(text::Utf16ToUtf8(text::Utf8ToUtf16(utf8)) == utf8, "valid UTF-8 survives UTF-16", utf8);
    return 0;
}
