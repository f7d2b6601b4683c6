/*
 * Reads a file or standard input whole, as bytes, and gives it back as UTF-8 whatever of the
 * supported encodings it came in.
 */
#include "admin/TextInput.h"

#include "admin/AdminOps.h"
#include "platform/text/Codepage.h"
#include "platform/text/Utf.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace quarnel::admin {

std::string ReadInputText(const std::string& path, const std::string& codepage) {
    std::string bytes;
    if (path == "-") {
        std::ostringstream o;
        o << std::cin.rdbuf();
        bytes = o.str();
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw AdminError("file " + path + " cannot be read");
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reading through stream iterators does not throw; a read error merely looks like the end
        // of the file, so bad() tells the two apart.
        if (in.bad()) throw AdminError("file " + path + " cannot be read");
    }
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
    if (text::IsValidUtf8(bytes)) return bytes;
    return text::Codepage(codepage).ToUtf8(bytes);
}

}  // namespace quarnel::admin
