// The RTF reader: any document gives valid UTF-8 text or is refused with RtfError.
#include "platform/text/Rtf.h"
#include "Check.h"
#include "platform/text/Utf.h"

using namespace quarnel;
using quarnel::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const text::Codepage fallback("CP936");
    const std::string doc = fuzz::Bytes(data, size);
    try {
        const std::string plain = text::RtfToPlainText(doc, fallback);
        Check(text::IsValidUtf8(plain), "the RTF reader gives valid UTF-8", doc);
    } catch (const text::RtfError&) {
    }
    return 0;
}
