/*
 * Walks, lists, fills and empties folders with the *at system calls, each taking an entry name
 * relative to a descriptor already held. A path is opened as such just once; from there Child and
 * MakeChild yield further handles, and a removal opens one per level as it recurses. Each handle
 * owns its descriptor and closes it when destroyed, while the path beside it only serves error
 * texts. Failures become ShellError with the system's reason, apart from the lookups that answer
 * with an empty value or -1.
 */
#include "platform/shell/DirHandle.h"

#include "platform/shell/Shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarnel::shell {

namespace {

// O_NOFOLLOW guards just the last component, so a name passed to openat with these flags must be a
// single entry without a separator.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Why(int err) { return std::strerror(err); }

std::string Named(const fs::path& dir, const std::string& name) { return (dir / name).string(); }

// A removal that meets a swapped entry (a folder become a file or a link, or back) tries again; a
// planter cannot win this many times in a row without a folder left to show for it.
constexpr int kRemoveTries = 16;

}  // namespace

DirHandle DirHandle::Open(const fs::path& path) {
    const int fd = ::open(path.c_str(), kDirFlags);
    if (fd < 0) {
        // Saved first, because building the message may allocate and change errno.
        const int err = errno;
        if (err == ELOOP) throw UnsafePathError("the folder " + path.string() + " is a link");
        throw ShellError("cannot open the folder " + path.string() + ": " + Why(err));
    }
    return DirHandle(fd, path);
}

DirHandle::DirHandle(DirHandle&& other) noexcept : FFd(other.FFd), FPath(std::move(other.FPath)) {
    // -1 marks a handle without a descriptor; otherwise both destructors would close the same
    // number.
    other.FFd = -1;
}

DirHandle& DirHandle::operator=(DirHandle&& other) noexcept {
    if (this != &other) {
        // The right side is complete by now: in dir = dir.Child(name) the child was opened through
        // the old descriptor before that one is closed here.
        if (FFd >= 0) ::close(FFd);
        FFd = other.FFd;
        FPath = std::move(other.FPath);
        other.FFd = -1;
    }
    return *this;
}

DirHandle::~DirHandle() {
    if (FFd >= 0) ::close(FFd);
}

std::optional<fs::file_type> DirHandle::TypeOf(const std::string& name) const {
    struct stat st {};
    // Empty for a failed lookup of whatever cause. A pipe, socket or device gives unknown, so it
    // still counts as an entry.
    if (::fstatat(FFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return fs::file_type::directory;
    if (S_ISREG(st.st_mode)) return fs::file_type::regular;
    if (S_ISLNK(st.st_mode)) return fs::file_type::symlink;
    return fs::file_type::unknown;
}

std::vector<std::string> DirHandle::Names() const {
    // A description of its own: the listing must not move this descriptor's offset.
    const int fd = ::openat(FFd, ".", kDirFlags);
    if (fd < 0) throw ShellError("cannot list " + FPath.string() + ": " + Why(errno));
    // On success the stream owns fd and closedir closes it; fd is closed by hand only when this
    // fails.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        throw ShellError("cannot list " + FPath.string() + ": " + Why(err));
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; errno, cleared beforehand, tells the
    // two apart.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) throw ShellError("cannot list " + FPath.string() + ": " + Why(err));
    return names;
}

DirHandle DirHandle::Child(const std::string& name) const {
    const int fd = ::openat(FFd, name.c_str(), kDirFlags);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP) throw UnsafePathError(Named(FPath, name) + " is a link");
        throw ShellError("cannot open the folder " + Named(FPath, name) + ": " + Why(err));
    }
    return DirHandle(fd, FPath / name);
}

DirHandle DirHandle::MakeChild(const std::string& name, mode_t mode) const {
    if (::mkdirat(FFd, name.c_str(), mode) != 0)
        throw ShellError("cannot make the folder " + Named(FPath, name) + ": " + Why(errno));
    // Example: 0770 under umask 022 is made as 0750, and the fchmod below restores 0770. A failure
    // from here on leaves the new folder in place.
    DirHandle made = Child(name);
    // The umask may have taken bits away; what was asked is what the folder gets.
    if (::fchmod(made.FFd, mode) != 0)
        throw ShellError("cannot set the mode of " + Named(FPath, name) + ": " + Why(errno));
    return made;
}

void DirHandle::CreateFile(const std::string& name, std::string_view bytes, mode_t mode) const {
    const int fd = ::openat(FFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) throw ShellError("cannot create " + Named(FPath, name) + ": " + Why(errno));
    // A failed fchmod is kept in err, which skips the writing but still reaches the close.
    int err = ::fchmod(fd, mode) == 0 ? 0 : errno;
    for (std::size_t done = 0; err == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // close can report a late write error; an earlier error takes precedence. After a failure the
    // file stays at the name, perhaps partly written.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) throw ShellError("cannot write " + Named(FPath, name) + ": " + Why(err));
}

int DirHandle::OpenFile(const std::string& name) const {
    // Non-blocking, so that a pipe planted under the name cannot stall the open.
    const int fd = ::openat(FFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // Asked of the descriptor, so the answer holds for the very file that was opened. The caller
    // must close the descriptor returned.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void DirHandle::Remove(const std::string& name) const {
    for (int attempt = 0; attempt < kRemoveTries; ++attempt) {
        struct stat st {};
        if (::fstatat(FFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return;
            throw ShellError("cannot delete " + Named(FPath, name) + ": " + Why(errno));
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(FFd, name.c_str(), 0) == 0 || errno == ENOENT) return;
            // Linux answers EISDIR for unlinking a folder, POSIX names EPERM; the next pass looks
            // at the entry anew.
            if (errno == EISDIR || errno == EPERM) continue;  // swapped for a folder meanwhile
            throw ShellError("cannot delete " + Named(FPath, name) + ": " + Why(errno));
        }
        const int fd = ::openat(FFd, name.c_str(), kDirFlags);
        if (fd < 0) {
            if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) continue;  // swapped meanwhile
            // A folder the owner may not enter could not be emptied; deleting it is what was asked.
            if (errno == EACCES) {
                // O_PATH needs no permission on the folder itself, but fchmod refuses such a
                // descriptor, hence the way through /proc.
                const int path = ::openat(FFd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (path >= 0) {
                    // Through the descriptor: a name could have become a link meanwhile.
                    const std::string self = "/proc/self/fd/" + std::to_string(path);
                    const bool opened = ::chmod(self.c_str(), (st.st_mode & 07777) | S_IRWXU) == 0;
                    ::close(path);
                    // The next pass can open the folder: a mode of 0050, say, has become 0750.
                    if (opened) continue;
                }
            }
            throw ShellError("cannot delete " + Named(FPath, name) + ": " + Why(errno));
        }
        // Takes over fd, so it is closed on each way out, also when a nested Remove throws.
        const DirHandle child(fd, FPath / name);
        struct stat opened {};
        // Reading was enough to open it, but removing entries needs write and search too: 0500
        // becomes 0700.
        if (::fstat(fd, &opened) == 0 && (opened.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(fd, opened.st_mode | S_IRWXU);
        // Names has read the whole list before the first removal, so the folder does not change
        // under its own listing.
        for (const std::string& n : child.Names()) child.Remove(n);
        if (::unlinkat(FFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return;
        // Entries added after the listing, or a folder swapped for something else: start over with
        // a fresh look.
        if (errno == ENOTDIR || errno == ENOTEMPTY || errno == EEXIST) continue;
        throw ShellError("cannot delete " + Named(FPath, name) + ": " + Why(errno));
    }
    throw ShellError("cannot delete " + Named(FPath, name) + ": it changed under the deletion each time");
}

}  // namespace quarnel::shell
