// The file system as the exam's Windows-born data expects it: stored paths use backslashes and
// ignore letter case, and never reach outside the folder they are relative to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::shell {

namespace fs = std::filesystem;

class ShellError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A stored relative path that is absolute, names a drive, or climbs out of its base folder.
class UnsafePathError : public ShellError {
  public:
    using ShellError::ShellError;
};

// DOS attribute bits.
constexpr std::uint32_t kAttrReadOnly = 1;
constexpr std::uint32_t kAttrHidden = 2;
constexpr std::uint32_t kAttrSystem = 4;
constexpr std::uint32_t kAttrDirectory = 16;
constexpr std::uint32_t kAttrArchive = 32;
constexpr std::uint32_t kAttrNormal = 128;

// Deletes a folder (or a file) with everything in it, without asking. Every step below the parent goes
// through folder descriptors: symbolic links are removed, never followed, even one planted during the
// deletion. Raises ShellError when anything is left, so a caller never works on stale contents.
void DeleteTree(const fs::path& path);

// Makes one folder level. True when a folder is there afterwards; a missing parent gives false.
bool MakeFolder(const fs::path& path);

// Creates the file (0644), or replaces an existing one by a new file; a link at the name is refused
// (UnsafePathError), never followed. ShellError when it cannot be written.
void WriteFile(const fs::path& path, std::string_view bytes);
// The whole file; nothing when it cannot be read.
std::optional<std::string> ReadFile(const fs::path& path);

// The first bytes of a file, and whether they are all it holds.
struct FileHead {
    std::string Bytes;
    bool Whole = true;
};
// At most maxBytes of the regular file at path, which must lie inside base once every link is followed.
// The check is made on the file as opened, so a link changed in between cannot lead out. Nothing when
// the file is elsewhere, is not a regular file, or cannot be read.
std::optional<FileHead> ReadFileHead(const fs::path& base, const fs::path& path, std::size_t maxBytes);

// Follow symbolic links, as a Windows program sees a shortcut's target.
bool FileExists(const fs::path& path);
bool FolderExists(const fs::path& path);
// Anything at the path, a dangling link included.
bool EntryExists(const fs::path& path);

// A stored relative path ("文件夹\文件.txt", "/" accepted too) resolved below base as Windows takes it:
// a leading backslash starts at base ("\Sub\a.txt"), "." and ".." are resolved, trailing dots and
// blanks of every name are dropped, each existing component is matched ignoring letter case (an exact
// match first), the rest is kept as written. Raises UnsafePathError for a network path ("\\server"),
// a drive or stream name (a colon), a ".." above base, or a path that a symbolic link leads out of base.
fs::path ResolveBelow(const fs::path& base, std::string_view stored);
// The names of a stored relative path as ResolveBelow reads them, before any is looked up; raises
// UnsafePathError for what ResolveBelow refuses by its text alone.
std::vector<std::string> StoredParts(std::string_view stored);

// A stored path's file written below base (0600, a file there replaced by a new one), or its folder
// made (one level), as ResolveBelow would find the names, but each step taken from base by descriptor:
// a symbolic link anywhere on the way raises UnsafePathError and nothing is written. WriteBelow raises
// ShellError when a folder on the way is missing; MakeFolderBelow is true when a folder is there after.
void WriteBelow(const fs::path& base, std::string_view stored, std::string_view bytes);
bool MakeFolderBelow(const fs::path& base, std::string_view stored);
// Whether folder (not a link) holds a regular file (not a link) of that name.
bool RegularFileIn(const fs::path& folder, const std::string& name);

// The same; nothing where ResolveBelow refuses.
std::optional<fs::path> TryResolveBelow(const fs::path& base, std::string_view stored);

// A single folder name: not empty, no separator, not "." or "..", no control character.
bool IsPlainFolderName(std::string_view name);

// The DOS attribute number of a file or folder (links followed), the way a Linux desktop shows it:
// read-only when the owner may not write it, hidden for a dot name or a name listed in the folder's
// ".hidden" file, archive for every regular file, directory for a folder. Nothing when absent.
std::optional<std::uint32_t> DosAttributes(const fs::path& path);

}  // namespace quarnel::shell
