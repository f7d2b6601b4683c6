/*
 * Checks that a document file on disk is present and whole, and sorts import filter names by
 * document kind. CheckDocumentFile leads a path through stat, open, a second look at the open
 * descriptor and a full read into memory, then lets the leading bytes choose the completeness test
 * for compound files or zip packages. Content with neither signature passes once it has been read
 * whole. Failed checks surface as AutomationError with the path in the text. LockNote and
 * IsDocumentFilter work independently of that sequence, and no state is kept between calls.
 */
#include "platform/office/DocumentFile.h"

#include "platform/office/Automation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace quarnel::office {

namespace {

// Little-endian reads that tolerate offsets past the end: U16 then gives 0 and U32 gives
// 0xFFFFFFFF. The latter equals kFree and fails the sector range test, so CompoundComplete can
// read a truncated table without bounds checks of its own.
std::uint32_t U16(const std::vector<unsigned char>& b, std::size_t at) {
    return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0;
}
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
    return at + 4 <= b.size() ? U16(b, at) | U16(b, at + 2) << 16 : 0xFFFFFFFFu;
}

// Reads the whole file; the descriptor was opened without blocking and checked to be a regular file.
std::vector<unsigned char> ReadAll(int fd, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        // End of file and read errors both stop the loop; the caller notices either by comparing
        // the returned length with the expected size.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// A compound file whose allocation table names sectors beyond its end was cut short.
bool CompoundComplete(const std::vector<unsigned char>& b) {
    const std::uint32_t shift = U16(b, 0x1E);
    if (shift != 9 && shift != 12) return false;
    const std::size_t sector = std::size_t{1} << shift;
    const std::size_t header = shift == 12 ? sector : 512;
    if (b.size() < header + sector) return false;
    // Rounds up, so a partly filled last sector counts: 1000 bytes after the header make 2 sectors
    // of 512.
    const std::size_t sectors = (b.size() - header + sector - 1) / sector;
    constexpr std::uint32_t kFree = 0xFFFFFFFFu, kLastSpecial = 0xFFFFFFFAu;
    const auto within = [&](std::uint32_t s) { return s < sectors; };
    const std::uint32_t fatCount = U32(b, 0x2C);
    // Bounding the count by the sectors present also limits how much the loops below can collect
    // from a corrupt header.
    if (fatCount == 0 || fatCount > sectors) return false;
    std::vector<std::uint32_t> fatSectors;
    // The header itself holds the first 109 allocation table locations; longer lists continue in a
    // chain of extra sectors.
    for (std::size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(U32(b, 0x4C + 4 * i));
    std::uint32_t difat = U32(b, 0x44);
    // Each chained sector holds locations in all but its last word, which names the next one: 127
    // plus a link for 512-byte sectors. The guard ends a chain that loops back on itself.
    for (std::size_t guard = 0; difat < kLastSpecial && fatSectors.size() < fatCount; ++guard) {
        if (!within(difat) || guard > sectors) return false;
        const std::size_t base = header + difat * sector;
        for (std::size_t i = 0; i + 1 < sector / 4 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(U32(b, base + 4 * i));
        difat = U32(b, base + sector - 4);
    }
    if (fatSectors.size() < fatCount || !within(U32(b, 0x30))) return false;
    for (std::size_t k = 0; k < fatSectors.size(); ++k) {
        if (!within(fatSectors[k])) return false;
        const std::size_t base = header + fatSectors[k] * sector;
        // Entry i of table sector k describes sector k * (sector / 4) + i; with 512-byte sectors,
        // k = 1 and i = 3 stand for sector 131. Entries past the file's end are normal as long as
        // they are marked free.
        for (std::size_t i = 0; i < sector / 4; ++i) {
            const std::uint32_t next = U32(b, base + 4 * i);
            if (next == kFree) continue;
            // A sector in use, or a chain's next sector, beyond the end: the file was cut.
            if (k * (sector / 4) + i >= sectors) return false;
            if (next <= kLastSpecial && !within(next)) return false;
        }
    }
    return true;
}

// A zip package ends with its central directory's end record.
bool ZipComplete(const std::vector<unsigned char>& b) {
    const std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
    // The end record is 22 bytes plus a comment of up to 65535, so it must start within the last
    // 65557 bytes and only that tail is searched.
    const std::size_t from = s.size() > 65557 ? s.size() - 65557 : 0;
    return s.find(std::string_view("PK\x05\x06", 4), from) != std::string_view::npos;
}

}  // namespace

void CheckDocumentFile(const std::string& path) {
    const std::string what = "the document " + path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw AutomationError(what + (errno == ENOENT ? " does not exist" : " cannot be read: ") +
                              (errno == ENOENT ? "" : std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) throw AutomationError(what + " is not a regular file");
    // Without blocking: what stood there may have been swapped for a pipe since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw AutomationError(what + " cannot be read: " + std::strerror(errno));
    std::vector<unsigned char> bytes;
    // This refills st from the open descriptor, so the type and size used from here on belong to
    // the file being read, not to whatever the path named earlier.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) bytes = ReadAll(fd, static_cast<std::size_t>(st.st_size));
    ::close(fd);
    // These checks wait until the descriptor is closed, so their exceptions do not leave it open.
    if (!regular) throw AutomationError(what + " is not a regular file");
    if (bytes.empty()) throw AutomationError(what + " is empty");
    if (bytes.size() < static_cast<std::size_t>(st.st_size))
        throw AutomationError(what + " cannot be read whole");
    static constexpr unsigned char kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kCompound, 8) == 0 && !CompoundComplete(bytes))
        throw AutomationError(what + " is damaged: the file was cut short");
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "PK\x03\x04", 4) == 0 && !ZipComplete(bytes))
        throw AutomationError(what + " is damaged: the file was cut short");
}

// Returns a suffix to append to a message, or an empty string when no lock entry is found. For
// "/a/b.xlsx" it looks for "/a/.~lock.b.xlsx#"; a path without a slash is looked up in the current
// directory.
std::string LockNote(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st {};
    if (::lstat((dir + "/.~lock." + name + "#").c_str(), &st) == 0)
        return " (it is locked: another office holds .~lock." + name + "#)";
    return {};
}

bool IsDocumentFilter(DocKind kind, const std::string& filter) {
    static constexpr std::string_view text[] = {"MS Word", "MS WinWord", "Office Open XML Text", "writer",
                                                "Rich Text"};
    static constexpr std::string_view sheet[] = {"MS Excel", "Calc MS Excel", "Calc Office Open XML", "calc"};
    static constexpr std::string_view show[] = {"MS PowerPoint", "Impress MS PowerPoint",
                                                "Impress Office Open XML", "impress"};
    const auto any = [&](const auto& names) {
        for (std::string_view n : names)
            if (filter.rfind(n, 0) == 0) return true;
        return false;
    };
    // Text and web imports read any bytes; they are never an exam document.
    if (filter.find("Text - txt") != std::string::npos || filter.find("HTML") != std::string::npos ||
        filter.find("Text (encoded)") != std::string::npos || filter.find("_Text") != std::string::npos)
        return false;
    switch (kind) {
        case DocKind::Text:
            return any(text);
        case DocKind::Spreadsheet:
            return any(sheet);
        case DocKind::Presentation:
            return any(show);
    }
    return false;
}

}  // namespace quarnel::office
