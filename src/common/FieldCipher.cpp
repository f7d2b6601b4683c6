/*
 * Turns text into a chained hexadecimal cipher and back. Encoding converts the UTF-8 text to
 * codepage bytes, writes a start value as the first hex pair, then one pair per byte, mixing in
 * the previous cipher value and the next key byte. Decoding walks the pairs with the same key and
 * codepage and undoes this. Empty input gives empty output both ways, before the key is looked at.
 */
#include "common/FieldCipher.h"

#include "common/Errors.h"

#include <random>

namespace quarnel {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void PutHex(std::string& out, unsigned v) {
    out.push_back(kHex[(v >> 4) & 0xF]);
    out.push_back(kHex[v & 0xF]);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Needs a character at both at and at + 1. The -1 of HexDigit is caught before the sum, where it
// would pass as a number.
unsigned HexPair(const std::string& s, std::size_t at) {
    int hi = HexDigit(s[at]);
    int lo = HexDigit(s[at + 1]);
    if (hi < 0 || lo < 0) throw ConversionError("'" + s.substr(at, 2) + "' is not a valid hexadecimal pair");
    return static_cast<unsigned>(hi * 16 + lo);
}

// Key positions run 1..len, then start at 1 again.
std::size_t AdvanceKey(std::size_t k, std::size_t len) { return k < len ? k + 1 : 1; }

// Each thread seeds its own generator once, so calls share no state and need no lock.
unsigned DrawStart() {
    thread_local std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<unsigned>(0, 255)(gen);
}

}  // namespace

std::string EncodeFieldWithStart(const std::string& plain, const std::string& key, const Codepage& cp,
                                 unsigned start) {
    if (plain.empty()) return {};
    if (key.empty()) throw ConversionError("the field key is empty");
    const std::string bytes = cp.FromUtf8(plain);
    // Byte 255 enciphers like byte 0, and the decoder ends the text at a zero byte: refused, not cut.
    if (bytes.find_first_of(std::string_view("\0\xFF", 2)) != std::string::npos)
        throw ConversionError("the text cannot be enciphered: its byte form in " + cp.Name() +
                              " holds byte 0 or 255");
    std::string out;
    out.reserve(2 * bytes.size() + 2);
    unsigned p = start & 0xFF;
    PutHex(out, p);
    std::size_t k = 0;
    for (char ch : bytes) {
        k = AdvanceKey(k, key.size());
        const unsigned b = static_cast<unsigned char>(ch);
        // With p = 10, byte 97 and key byte 65: (10 + 97) % 255 = 107, and 107 ^ 65 = 42, written
        // as 2A. That 42 is the next p.
        const unsigned c = ((p + b) % 255) ^ static_cast<unsigned char>(key[k - 1]);
        PutHex(out, c);
        p = c;
    }
    return out;
}

std::string EncodeField(const std::string& plain, const std::string& key, const Codepage& cp) {
    return EncodeFieldWithStart(plain, key, cp, DrawStart());
}

std::string DecodeField(const std::string& cipher, const std::string& key, const Codepage& cp) {
    if (cipher.empty()) return {};
    if (key.empty()) throw ConversionError("the field key is empty");
    // A lone digit is checked but gives empty text; past this branch the start pair is complete.
    if (cipher.size() == 1) {
        if (HexDigit(cipher[0]) < 0)
            throw ConversionError("'" + cipher + "' is not a valid hexadecimal pair");
        return {};
    }
    unsigned p = HexPair(cipher, 0);
    std::string bytes;
    bool ended = false;  // every pair is still checked after the first zero byte
    std::size_t k = 0;
    for (std::size_t i = 2; i + 1 < cipher.size(); i += 2) {
        k = AdvanceKey(k, key.size());
        const unsigned e = HexPair(cipher, i);
        unsigned t = e ^ static_cast<unsigned char>(key[k - 1]);
        // A value below p means the sum wrapped at 255: p = 200 and byte 97 gave 42, and 42 + 255
        // - 200 is 97 again.
        if (t < p) t += 255;
        const auto b = static_cast<unsigned char>((t - p) & 0xFF);
        if (b == 0) ended = true;  // the first zero byte ends the text
        if (!ended) bytes.push_back(static_cast<char>(b));
        p = e;
    }
    return cp.ToUtf8(bytes);
}

}  // namespace quarnel
