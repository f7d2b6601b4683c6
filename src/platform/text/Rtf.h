// Reading Rich Text Format documents as plain text.
#pragma once

#include "platform/text/Codepage.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace quarnel::text {

// A document that is not well-formed RTF (unbalanced groups, a broken \'hh escape).
class RtfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// True when the data is an RTF document: "{\rtf" after optional blanks.
bool IsRtf(std::string_view data);

// The document's text as UTF-8. Paragraph and line breaks become "\n", a tab "\t"; formatting, tables of
// fonts, colours and styles, pictures and other hidden destinations give no text. One break at the very
// end is the document's closing paragraph mark, as rich text boxes treat it, and gives no text.
// \'hh bytes are read in the code page of the current font's character set, else of \ansicpg, else in
// `fallback`. Characters outside ASCII written raw are UTF-8 when the whole document is valid UTF-8
// (what our databases store), else bytes of that code page. \uN gives the character N (negative N
// counts from 65536, surrogate pairs join), and the \ucN fallback characters after it are skipped.
std::string RtfToPlainText(std::string_view rtf, const Codepage& fallback);

}  // namespace quarnel::text
