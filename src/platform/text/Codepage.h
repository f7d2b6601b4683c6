// Conversion between UTF-8 and a legacy code page (the byte form of enciphered texts, text files
// without a byte-order mark).
#pragma once

#include <string>
#include <string_view>

namespace quarnel::text {

class Codepage {
  public:
    // An unknown code page name is an error.
    explicit Codepage(std::string name = "CP936");

    const std::string& Name() const { return FName; }

    // A character the code page cannot hold becomes "?", as the Windows conversion does.
    std::string FromUtf8(std::string_view utf8) const;
    // A byte sequence the code page does not define becomes "?".
    std::string ToUtf8(std::string_view bytes) const;

  private:
    std::string FName;
};

}  // namespace quarnel::text
