#include "platform/shell/Shell.h"

#include "platform/shell/DirHandle.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

namespace quarnel::shell {

namespace {

bool Present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

QString Folded(const std::string& name) {
    return QString::fromUtf8(name.data(), qsizetype(name.size())).toCaseFolded();
}

// The name of the entry of dir that Windows would open for `name`: the exact one, else the first
// (in name order) that differs only in letter case.
std::optional<std::string> MatchEntry(const fs::path& dir, const std::string& name) {
    if (Present(dir / name)) return name;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    const QString want = Folded(name);
    std::optional<std::string> best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (Folded(candidate) == want && (!best || candidate < *best)) best = std::move(candidate);
    }
    return best;
}

// The same on an open folder.
std::optional<std::string> MatchEntry(const DirHandle& dir, const std::string& name) {
    if (dir.TypeOf(name)) return name;
    const QString want = Folded(name);
    std::optional<std::string> best;
    for (std::string candidate : dir.Names())
        if (Folded(candidate) == want && (!best || candidate < *best)) best = std::move(candidate);
    return best;
}

// The folder that holds the last part of a stored path, reached by descriptor from base without
// following a link, and the last part's name as found there (or as written when absent). ShellError
// when a folder on the way is missing, UnsafePathError when one is a link.
struct Placed {
    DirHandle Dir;
    std::string Name;
};
Placed PlaceBelow(const fs::path& base, std::string_view stored) {
    const std::vector<std::string> parts = StoredParts(stored);
    if (parts.empty()) throw ShellError("the path \"" + std::string(stored) + "\" names the folder itself");
    DirHandle dir = DirHandle::Open(base);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto match = MatchEntry(dir, parts[i]);
        if (!match) throw ShellError("no folder " + (dir.Path() / parts[i]).string());
        dir = dir.Child(*match);
    }
    std::string last = MatchEntry(dir, parts.back()).value_or(parts.back());
    return {std::move(dir), std::move(last)};
}

// Whether real (a path with its links resolved) lies in base or below it.
bool Within(const fs::path& base, const fs::path& real) {
    std::error_code ec;
    const fs::path b = fs::weakly_canonical(base, ec);
    if (ec) return false;
    const auto [bi, ri] = std::mismatch(b.begin(), b.end(), real.begin(), real.end());
    return bi == b.end() || (std::next(bi) == b.end() && bi->empty());  // a trailing separator of base
}

bool StaysInside(const fs::path& base, const fs::path& p) {
    fs::path at = p;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(at, ec);
        if (ec) return false;
        // weakly_canonical keeps a dangling link as written; where it points counts too.
        if (!fs::is_symlink(real, ec)) return Within(base, real);
        const fs::path target = fs::read_symlink(real, ec);
        if (ec) return false;
        at = target.is_absolute() ? target : real.parent_path() / target;
    }
    return false;  // a loop of links
}

class Fd {
  public:
    explicit Fd(int fd) : FFd(fd) {}
    ~Fd() {
        if (FFd >= 0) ::close(FFd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return FFd; }

  private:
    int FFd;
};

// Up to maxBytes of an opened regular file.
std::optional<FileHead> ReadHead(const Fd& fd, std::size_t maxBytes) {
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileHead head;
    // One byte more than wanted tells whether the file goes on.
    const std::size_t want = maxBytes + 1;
    head.Bytes.resize(std::min<std::size_t>(want, 65536));
    std::size_t got = 0;
    while (got < want) {
        if (got == head.Bytes.size()) head.Bytes.resize(std::min(want, head.Bytes.size() * 2));
        const ssize_t n = ::read(fd.Get(), head.Bytes.data() + got, head.Bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    head.Whole = got <= maxBytes;
    head.Bytes.resize(std::min(got, maxBytes));
    return head;
}

// The desktop's list of hidden names is small; a huge or linked one is not read.
constexpr std::size_t kHiddenListLimit = 1 << 20;

bool ListedInHiddenFile(const fs::path& path) {
    const Fd fd(
        ::open((path.parent_path() / ".hidden").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    const auto head = ReadHead(fd, kHiddenListLimit);
    if (!head) return false;
    const std::string name = path.filename().string();
    std::istringstream in(head->Bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == name) return true;
    }
    return false;
}

}  // namespace

void DeleteTree(const fs::path& path) {
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") throw ShellError("cannot delete " + path.string());
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(parent, ec))) return;
    DirHandle::Open(parent).Remove(name.string());
}

bool MakeFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directory(path, ec);
    return FolderExists(path);
}

namespace {

// An existing regular file is replaced by a new one; a folder or a link at the name is refused.
void Replace(const DirHandle& dir, const std::string& name, std::string_view bytes, mode_t mode) {
    const auto type = dir.TypeOf(name);
    if (type == fs::file_type::symlink) throw UnsafePathError((dir.Path() / name).string() + " is a link");
    if (type == fs::file_type::regular && ::unlinkat(dir.Fd(), name.c_str(), 0) != 0 && errno != ENOENT)
        throw ShellError("cannot replace " + (dir.Path() / name).string());
    dir.CreateFile(name, bytes, mode);
}

}  // namespace

void WriteFile(const fs::path& path, std::string_view bytes) {
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    Replace(DirHandle::Open(parent), path.filename().string(), bytes, 0644);
}

void WriteBelow(const fs::path& base, std::string_view stored, std::string_view bytes) {
    const Placed at = PlaceBelow(base, stored);
    Replace(at.Dir, at.Name, bytes, 0600);
}

bool MakeFolderBelow(const fs::path& base, std::string_view stored) {
    try {
        const Placed at = PlaceBelow(base, stored);
        const auto type = at.Dir.TypeOf(at.Name);
        if (type == fs::file_type::symlink)
            throw UnsafePathError((at.Dir.Path() / at.Name).string() + " is a link");
        if (!type) ::mkdirat(at.Dir.Fd(), at.Name.c_str(), 0700);
        return at.Dir.TypeOf(at.Name) == fs::file_type::directory;
    } catch (const UnsafePathError&) {
        throw;
    } catch (const ShellError&) {
        return false;  // a folder on the way is missing
    }
}

bool RegularFileIn(const fs::path& folder, const std::string& name) {
    try {
        return DirHandle::Open(folder).TypeOf(name) == fs::file_type::regular;
    } catch (const ShellError&) {
        return false;
    }
}

std::optional<std::string> ReadFile(const fs::path& path) {
    if (!FileExists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        content.append(buf, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return content;
}

std::optional<FileHead> ReadFileHead(const fs::path& base, const fs::path& path, std::size_t maxBytes) {
    // Non-blocking, so that a pipe planted under the name cannot stall the reader.
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) return std::nullopt;
    std::error_code ec;
    const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(fd.Get()), ec);
    if (ec || !Within(base, opened)) return std::nullopt;
    return ReadHead(fd, maxBytes);
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool FolderExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool EntryExists(const fs::path& path) { return Present(path); }

std::vector<std::string> StoredParts(std::string_view stored) {
    const std::string text(stored);
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    // One leading separator starts at the working folder, as Windows keys write it; two name a server.
    if (text.size() >= 2 && separator(text[0]) && separator(text[1]))
        throw UnsafePathError("network path \"" + text + "\"");
    if (text.find(':') != std::string::npos) throw UnsafePathError("drive or stream in \"" + text + "\"");
    // The file system ends a name at a NUL, so "..\0" would climb out after the check.
    if (text.find('\0') != std::string::npos) throw UnsafePathError("a NUL in path \"" + text + "\"");

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\\/", start), text.size());
        std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part == "..") {
            if (parts.empty()) throw UnsafePathError("path \"" + text + "\" leaves its folder");
            parts.pop_back();
            continue;
        }
        // Windows drops trailing dots and blanks of a name: "a.txt. " opens "a.txt".
        part.erase(part.find_last_not_of(". ") + 1);
        if (!part.empty()) parts.push_back(std::move(part));
    }

    return parts;
}

fs::path ResolveBelow(const fs::path& base, std::string_view stored) {
    const std::string text(stored);
    const std::vector<std::string> parts = StoredParts(stored);
    auto leadsOut = [&] {
        return UnsafePathError("path \"" + text + "\" leads out of its folder through a link");
    };
    fs::path out = base;
    bool onDisk = true;
    for (const auto& part : parts) {
        if (onDisk) {
            if (auto match = MatchEntry(out, part)) {
                out /= *match;
                // Checked at each step, so that no folder outside is even listed.
                std::error_code ec;
                if (fs::is_symlink(out, ec) && !StaysInside(base, out)) throw leadsOut();
                continue;
            }
            onDisk = false;
        }
        out /= part;
    }
    if (!StaysInside(base, out)) throw leadsOut();
    return out;
}

std::optional<fs::path> TryResolveBelow(const fs::path& base, std::string_view stored) {
    try {
        return ResolveBelow(base, stored);
    } catch (const UnsafePathError&) {
        return std::nullopt;
    }
}

bool IsPlainFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 32 || u == 127;
    });
}

std::optional<std::uint32_t> DosAttributes(const fs::path& path) {
    std::error_code ec;
    const auto st = fs::status(path, ec);
    if (!fs::exists(st)) return std::nullopt;
    std::uint32_t attrs = 0;
    if (st.type() == fs::file_type::directory)
        attrs |= kAttrDirectory;
    else if (st.type() == fs::file_type::regular)
        attrs |= kAttrArchive;
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) attrs |= kAttrReadOnly;
    const std::string name = path.filename().string();
    if ((!name.empty() && name.front() == '.' && name != "." && name != "..") || ListedInHiddenFile(path))
        attrs |= kAttrHidden;
    return attrs == 0 ? kAttrNormal : attrs;
}

}  // namespace quarnel::shell
