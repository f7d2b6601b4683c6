// What a fuzz target asserts: a broken property prints its input's story and aborts, which libFuzzer
// reports as a crash and saves the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quarnel::fuzz {

// Control bytes shown as \xHH, so a NUL or a CR in the input is seen in the log.
[[noreturn]] inline void Fail(const char* what, std::string_view detail) {
    std::string shown;
    for (char c : detail) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            shown += buf;
        } else {
            shown += c;
        }
    }
    std::fprintf(stderr, "property broken: %s\n  %s\n", what, shown.c_str());
    std::abort();
}

inline void Check(bool ok, const char* what, std::string_view detail = {}) {
    if (!ok) Fail(what, detail);
}

inline std::string Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace quarnel::fuzz
