// Number format codes: a key's code as the document holds it, in English keywords, and that code in
// Excel's form.
#include "platform/office/calc/CalcRangeData.h"

#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <cctype>
#include <string>

namespace quarnel::office::lo {

std::string TDocContext::FormatCode(sal_Int32 key) {
    return FFormatCodes.Get(key, [&] {
        const auto& formats = FFormats.Get([&] {
            return Reference<util::XNumberFormatsSupplier>(Doc, UNO_QUERY_THROW)->getNumberFormats();
        });
        auto format = formats->getByKey(key);
        const Any code = format->getPropertyValue("FormatString");
        lang::Locale locale;
        format->getPropertyValue("Locale") >>= locale;
        // Keywords follow the format's locale ("常规", "JJJJ"); Excel names them in English.
        if (locale.Language != "en" || locale.Country != "US") {
            try {
                OUString text;
                code >>= text;
                const sal_Int32 english =
                    formats->addNewConverted(text, locale, lang::Locale("en", "US", ""));
                return AnyText(formats->getByKey(english)->getPropertyValue("FormatString"));
            } catch (const uno::Exception&) {
                // a code the office cannot convert is given as it stands
            }
        }
        return AnyText(code);
    });
}

// A format code (in English keywords) in Excel's form: only what the office's reading changed is put
// back. Calc writes date and time codes in upper case, colours in capitals and other-script literals
// escaped one by one (\年), where the file holds y m d h s, [Red] and "年"; a currency [$symbol-locale]
// is the file's own form, which Excel reports as it stands.
std::string ExcelFormatCode(const std::string& code) {
    std::string out;
    const auto utf8Length = [](unsigned char lead) {
        return lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : lead >= 0xC0 ? 2u : 1u;
    };
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == '"') {
            const auto close = code.find('"', i + 1);
            const auto end = close == std::string::npos ? code.size() : close + 1;
            out += code.substr(i, end - i);
            i = end;
        } else if (c == '\\' && i + 1 < code.size() && static_cast<unsigned char>(code[i + 1]) >= 0x80) {
            // A run of escaped characters of another script, quoted as one.
            std::string literal;
            while (i + 1 < code.size() && code[i] == '\\' &&
                   static_cast<unsigned char>(code[i + 1]) >= 0x80) {
                const std::size_t n = utf8Length(static_cast<unsigned char>(code[i + 1]));
                literal += code.substr(i + 1, n);
                i += 1 + n;
            }
            out += '"' + literal + '"';
        } else if (c == '\\' && i + 1 < code.size()) {
            out += code.substr(i, 2);
            i += 2;
        } else if (c == '[') {
            const auto close = code.find(']', i);
            const auto end = close == std::string::npos ? code.size() : close + 1;
            std::string inner =
                code.substr(i + 1, (close == std::string::npos ? code.size() : close) - i - 1);
            static const char* const colours[] = {"BLACK",   "BLUE", "CYAN",  "GREEN",
                                                  "MAGENTA", "RED",  "WHITE", "YELLOW"};
            bool colour = false;
            for (const char* name : colours) colour = colour || inner == name;
            if (colour) {
                for (std::size_t k = 1; k < inner.size(); ++k)
                    inner[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(inner[k])));
                out += "[" + inner + "]";
            } else {
                out += code.substr(i, end - i);
            }
            i = end;
        } else if (code.compare(i, 5, "AM/PM") == 0 || code.compare(i, 5, "am/pm") == 0) {
            out += code.substr(i, 5);
            i += 5;
        } else {
            out += (c == 'Y' || c == 'M' || c == 'D' || c == 'H' || c == 'S')
                       ? static_cast<char>(c - 'A' + 'a')
                       : c;
            ++i;
        }
    }
    return out;
}

}  // namespace quarnel::office::lo
