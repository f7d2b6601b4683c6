#pragma once

#include <stdexcept>

namespace quarnel {

// A text that does not convert to what it must hold (a hexadecimal pair, a decimal integer).
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A stored line that cannot be read into its record.
class ParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace quarnel
