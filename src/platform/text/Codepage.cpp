/*
 * Converts whole strings between UTF-8 and a named code page through iconv. Both directions share
 * one loop that puts '?' in place of input it cannot convert and goes on, so bad text alters the
 * result but raises no error. Each call opens its own converter, so no shift state passes between
 * calls.
 */
#include "platform/text/Codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

namespace quarnel::text {

namespace {

struct IconvHandle {
    iconv_t h;
    IconvHandle(const std::string& to, const std::string& from) : h(iconv_open(to.c_str(), from.c_str())) {
        // iconv_open reports failure as -1, not null. Throwing here keeps the destructor from
        // running on that value.
        if (h == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("unknown code page conversion " + from + " -> " + to);
    }
    ~IconvHandle() { iconv_close(h); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
};

// From the lead byte alone: E2 of the euro sign (E2 82 AC) gives 3, so the character becomes one
// '?', not three. Stray continuation bytes give 1.
std::size_t Utf8SeqLen(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 1;
}

// Converts in, replacing every unconvertible unit (as measured by skip) with '?'.
template <typename Skip>
std::string Convert(const std::string& to, const std::string& from, std::string_view in,
                    const char* replacement, Skip skip) {
    IconvHandle cd(to, from);
    std::string out;
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buf[4096];
    while (left > 0) {
        char* dst = buf;
        std::size_t room = sizeof buf;
        std::size_t r = iconv(cd.h, &src, &left, &dst, &room);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (r != static_cast<std::size_t>(-1)) break;
        // buf is full; src and left already stand past the converted part.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: one unit cannot be converted; replace it and go on after it.
        out.append(replacement);
        // A sequence cut off at the end, such as E2 82, has left 2 and skip 3; min stops at the
        // end.
        std::size_t n = std::min(left, skip(static_cast<unsigned char>(*src)));
        src += n;
        left -= n;
        iconv(cd.h, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    std::size_t room = sizeof buf;
    // Writes the closing shift sequence a stateful encoding may still owe.
    iconv(cd.h, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    return out;
}

}  // namespace

Codepage::Codepage(std::string name) : FName(std::move(name)) {
    IconvHandle probe("UTF-8", FName);  // fails early on an unknown name
}

std::string Codepage::FromUtf8(std::string_view utf8) const {
    return Convert(FName, "UTF-8", utf8, "?", Utf8SeqLen);
}

std::string Codepage::ToUtf8(std::string_view bytes) const {
    return Convert("UTF-8", FName, bytes, "?", [](unsigned char) { return std::size_t{1}; });
}

}  // namespace quarnel::text
