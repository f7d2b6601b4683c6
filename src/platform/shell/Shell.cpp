#include "Shell.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace quarnel::shell {

namespace {

bool Present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// A folder the owner may not write or enter could not be emptied; deleting it is what was asked.
void OpenUp(const fs::path& dir, const fs::file_status& st) {
    constexpr auto need = fs::perms::owner_all;
    if ((st.permissions() & need) != need) {
        std::error_code ec;
        fs::permissions(dir, need, fs::perm_options::add | fs::perm_options::nofollow, ec);
    }
}

void Remove(const fs::path& p) {
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    if (!fs::exists(st)) {
        if (ec && ec != std::errc::no_such_file_or_directory)
            throw ShellError("cannot delete " + p.string() + ": " + ec.message());
        return;
    }
    if (st.type() == fs::file_type::directory) {
        OpenUp(p, st);
        std::vector<fs::path> children;
        for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(it->path());
        if (ec) throw ShellError("cannot list " + p.string() + ": " + ec.message());
        for (const auto& c : children) Remove(c);
    }
    if (!fs::remove(p, ec) && ec) throw ShellError("cannot delete " + p.string() + ": " + ec.message());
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

bool ListedInHiddenFile(const fs::path& path) {
    const auto content = ReadFile(path.parent_path() / ".hidden");
    if (!content) return false;
    const std::string name = path.filename().string();
    std::istringstream in(*content);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == name) return true;
    }
    return false;
}

}  // namespace

void DeleteTree(const fs::path& path) { Remove(path); }

bool MakeFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directory(path, ec);
    return FolderExists(path);
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw ShellError("cannot create " + path.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw ShellError("cannot write " + path.string());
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

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool FolderExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool EntryExists(const fs::path& path) { return Present(path); }

fs::path ResolveBelow(const fs::path& base, std::string_view stored) {
    const std::string text(stored);
    if (!text.empty() && (text.front() == '\\' || text.front() == '/'))
        throw UnsafePathError("absolute path \"" + text + "\"");
    if (text.find(':') != std::string::npos) throw UnsafePathError("drive or stream in \"" + text + "\"");
    // The file system ends a name at a NUL, so "..\0" would climb out after the check.
    if (text.find('\0') != std::string::npos) throw UnsafePathError("a NUL in path \"" + text + "\"");

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\\/", start), text.size());
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) throw UnsafePathError("path \"" + text + "\" leaves its folder");
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }

    fs::path out = base;
    bool onDisk = true;
    for (const auto& part : parts) {
        if (onDisk) {
            if (auto match = MatchEntry(out, part)) {
                out /= *match;
                continue;
            }
            onDisk = false;
        }
        out /= part;
    }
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
