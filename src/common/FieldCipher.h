// The field cipher of the enciphered columns, shared with the exam's other tools.
#pragma once

#include <string>

#include "platform/text/Codepage.h"

namespace quarnel {

using text::Codepage;

// Plain UTF-8 text to its enciphered hexadecimal form; the start value is drawn anew on every call.
// A text whose byte form holds byte 0 or 255 would not decipher to itself: ConversionError.
std::string EncodeField(const std::string& plain, const std::string& key, const Codepage& cp);
// Enciphered text back to UTF-8. A pair that is not hexadecimal raises ConversionError.
std::string DecodeField(const std::string& cipher, const std::string& key, const Codepage& cp);

// Deterministic variant for tests: the start value is given.
std::string EncodeFieldWithStart(const std::string& plain, const std::string& key, const Codepage& cp,
                                 unsigned start);

}  // namespace quarnel
