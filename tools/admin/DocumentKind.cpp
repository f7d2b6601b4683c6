/*
 * Tells an office document's kind from its content, and separately from a name's extension, so
 * that a caller can compare the two. The leading bytes pick the reader: compound file, zip
 * package, RTF, or else a search for a flat OpenDocument attribute. The compound reader follows
 * sector chains to the directory and looks for a known stream name; the package reader looks at
 * the first entry and then at the central directory. Numbers go through U16 and U32, whose results
 * for reads past the end are chosen to stop these walks.
 */
#include "admin/DocumentKind.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <vector>

namespace quarnel::admin {

namespace {

// Little-endian; past the end it gives 0, so a length or count that is not there reads as nothing.
std::uint32_t U16(std::string_view b, std::size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// Past the end it gives all ones, not 0: as a sector number that ends a chain, as a directory
// entry it lies out of range, whereas 0 would name a real sector or entry.
std::uint32_t U32(std::string_view b, std::size_t at) {
    if (at + 4 > b.size()) return 0xFFFFFFFFu;
    return U16(b, at) | U16(b, at + 2) << 16;
}

DocumentKind FromOdfMime(std::string_view mime) {
    constexpr std::string_view base = "application/vnd.oasis.opendocument.";
    if (!mime.starts_with(base)) return DocumentKind::Unknown;
    mime.remove_prefix(base.size());
    // Only the start is compared, so variants such as text-template count as their base kind.
    if (mime.starts_with("text")) return DocumentKind::Text;
    if (mime.starts_with("spreadsheet")) return DocumentKind::Spreadsheet;
    if (mime.starts_with("presentation")) return DocumentKind::Presentation;
    return DocumentKind::Unknown;
}

DocumentKind FromStreamName(const std::string& name) {
    if (name == "WordDocument") return DocumentKind::Text;
    if (name == "Workbook" || name == "Book") return DocumentKind::Spreadsheet;
    if (name == "PowerPoint Document") return DocumentKind::Presentation;
    return DocumentKind::Unknown;
}

// The binary formats: a compound file whose root storage holds the format's main stream. Only the
// root's own entries count; an embedded object's streams lie in storages below it.
DocumentKind CompoundKind(std::string_view b) {
    const std::uint32_t shift = U16(b, 0x1E);
    if (shift != 9 && shift != 12) return DocumentKind::Unknown;
    const std::size_t sector = std::size_t{1} << shift;
    const std::size_t sectors = b.size() / sector;  // an upper bound on every chain's length
    // The header takes the place of one sector, so sector 0 starts one sector in: with 512-byte
    // sectors, sector 2 starts at 1536.
    auto at = [&](std::uint32_t s) { return (static_cast<std::size_t>(s) + 1) * sector; };
    constexpr std::uint32_t kEnd = 0xFFFFFFFEu;

    std::vector<std::uint32_t> fatSectors;
    // More allocation sectors than the file has sectors name nothing more.
    const std::size_t fatCount = std::min<std::size_t>(U32(b, 0x2C), sectors);
    // The header itself has room for 109 allocation sector numbers; a larger file continues the
    // list in the chain read next.
    for (std::size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(U32(b, 0x4C + 4 * i));
    std::uint32_t difat = U32(b, 0x44);
    // The guard ends a chain that loops back on itself, which would otherwise never reach an end
    // mark.
    for (std::size_t guard = 0; difat < kEnd && fatSectors.size() < fatCount && guard < sectors; ++guard) {
        const std::size_t base = at(difat);
        // The last four bytes of the sector hold the number of the next one, so a 512-byte sector
        // lists 127 numbers, not 128.
        for (std::size_t i = 0; i + 1 < sector / 4 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(U32(b, base + 4 * i));
        difat = U32(b, base + sector - 4);
    }
    std::vector<std::uint32_t> fat;
    // The tables are joined in list order, so that fat[s] is the sector after s. A table sector
    // beyond the file still adds its full share of entries, all ones, which keeps later indexes in
    // place.
    for (std::uint32_t s : fatSectors)
        for (std::size_t i = 0; i < sector / 4; ++i) fat.push_back(U32(b, at(s) + 4 * i));

    std::string dir;
    std::uint32_t s = U32(b, 0x30);
    // Gathers the directory's sectors into one run of bytes, so that an entry is found by its
    // number alone, even when its sectors lie scattered in the file.
    for (std::size_t guard = 0; s < kEnd && guard < sectors; ++guard) {
        if (at(s) + sector > b.size()) return DocumentKind::Unknown;
        dir.append(b.substr(at(s), sector));
        s = s < fat.size() ? fat[s] : kEnd;
    }
    const std::size_t entries = dir.size() / 128;
    if (entries == 0) return DocumentKind::Unknown;
    auto name = [&](std::uint32_t e) {
        const std::size_t base = e * std::size_t{128};
        // The stored length is in bytes and includes the closing zero: Workbook has 18, so 9
        // units, of which the loop takes 8. The cap of 32 keeps the read inside the name's own 64
        // bytes.
        const std::size_t units = std::min<std::size_t>(U16(dir, base + 0x40) / 2, 32);
        std::string out;
        for (std::size_t i = 0; i + 1 < units; ++i) {
            const std::uint32_t c = U16(dir, base + 2 * i);
            // The names looked for are plain ASCII, so any other name becomes empty and matches
            // none.
            if (c == 0 || c > 0x7E) return std::string();
            out.push_back(static_cast<char>(c));
        }
        return out;
    };
    // The root's children form a tree through their left and right siblings.
    std::vector<std::uint32_t> todo{U32(dir, 0x4C)};
    // Each entry is visited once, so sibling links that form a circle still come to an end.
    std::set<std::uint32_t> seen;
    while (!todo.empty()) {
        const std::uint32_t e = todo.back();
        todo.pop_back();
        if (e >= entries || !seen.insert(e).second) continue;
        if (const DocumentKind k = FromStreamName(name(e)); k != DocumentKind::Unknown) return k;
        // Only the two sibling links are followed, never an entry's own child link; that keeps the
        // search at the root's level.
        todo.push_back(U32(dir, e * std::size_t{128} + 0x44));
        todo.push_back(U32(dir, e * std::size_t{128} + 0x48));
    }
    return DocumentKind::Unknown;
}

// A zip package: OpenDocument names its kind in the stored "mimetype" entry, Office Open XML by its
// main part.
DocumentKind PackageKind(std::string_view b) {
    const std::uint32_t nameLen = U16(b, 26), extraLen = U16(b, 28);
    // The text can be read straight from the file only when it is stored uncompressed, which
    // method 0 says.
    if (U16(b, 8) == 0 && b.substr(30, nameLen) == "mimetype") {
        const std::uint32_t size = U32(b, 18);
        const std::size_t from = 30 + nameLen + extraLen;
        if (from < b.size()) return FromOdfMime(b.substr(from, size));
    }
    // The central directory, found from its end record.
    const std::size_t end = b.rfind(std::string_view("PK\x05\x06", 4));
    if (end == std::string_view::npos) return DocumentKind::Unknown;
    std::size_t p = U32(b, end + 16);
    // The count bounds the walk, and p must leave room for a record's 46 fixed bytes before they
    // are read.
    for (std::uint32_t n = U16(b, end + 10); n > 0 && p + 46 <= b.size(); --n) {
        if (b.substr(p, 4) != std::string_view("PK\x01\x02", 4)) break;
        const std::uint32_t len = U16(b, p + 28);
        const std::string_view part = b.substr(p + 46, len);
        if (part == "word/document.xml") return DocumentKind::Text;
        if (part == "xl/workbook.xml") return DocumentKind::Spreadsheet;
        if (part == "ppt/presentation.xml") return DocumentKind::Presentation;
        if (part == "mimetype") return DocumentKind::Unknown;  // an OpenDocument package not stored first
        // Name, extra field and comment follow the fixed part: a 15-byte name with neither of the
        // others puts the next record 61 bytes on.
        p += 46 + len + U16(b, p + 30) + U16(b, p + 32);
    }
    return DocumentKind::Unknown;
}

// Flat OpenDocument XML: the root element carries office:mimetype.
DocumentKind FlatKind(std::string_view b) {
    // The root element stands near the start, so a large file of another kind is not searched to
    // its end.
    const std::string_view head = b.substr(0, 64 * 1024);
    constexpr std::string_view attr = "office:mimetype=\"";
    const std::size_t p = head.find(attr);
    if (p == std::string_view::npos) return DocumentKind::Unknown;
    const std::size_t from = p + attr.size();
    const std::size_t to = head.find('"', from);
    if (to == std::string_view::npos) return DocumentKind::Unknown;
    return FromOdfMime(head.substr(from, to - from));
}

}  // namespace

DocumentKind DocumentKindOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return DocumentKind::Unknown;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return DocumentKindOfBytes(bytes);
}

DocumentKind DocumentKindOfBytes(std::string_view b) {
    if (b.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return CompoundKind(b);
    if (b.starts_with(std::string_view("PK\x03\x04", 4))) return PackageKind(b);
    if (b.starts_with("{\\rtf")) return DocumentKind::Text;
    return FlatKind(b);
}

DocumentKind DocumentKindOfName(const std::string& name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos) return DocumentKind::Unknown;
    std::string ext = name.substr(dot + 1);
    // The cast to unsigned char matters: tolower is undefined for the negative values that
    // non-ASCII bytes can have as char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : {"doc", "docx", "odt", "rtf", "fodt"})
        if (ext == e) return DocumentKind::Text;
    for (const char* e : {"xls", "xlsx", "ods", "fods"})
        if (ext == e) return DocumentKind::Spreadsheet;
    for (const char* e : {"ppt", "pptx", "odp", "fodp"})
        if (ext == e) return DocumentKind::Presentation;
    return DocumentKind::Unknown;
}

std::string DocumentKindName(DocumentKind kind) {
    switch (kind) {
        case DocumentKind::Text:
            return "word processor document";
        case DocumentKind::Spreadsheet:
            return "spreadsheet";
        case DocumentKind::Presentation:
            return "presentation";
        case DocumentKind::Unknown:
            break;
    }
    return "file of no known office format";
}

}  // namespace quarnel::admin
