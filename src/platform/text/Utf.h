#pragma once

#include <string>
#include <string_view>

namespace quarnel::text {

bool IsValidUtf8(std::string_view s);
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// Number of Unicode characters of a UTF-8 text.
std::size_t Utf8Length(std::string_view s);

}  // namespace quarnel::text
