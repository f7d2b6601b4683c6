// An open folder, and every step below it through its descriptor. The candidate owns its working
// folder and may plant a link or swap an entry at any moment; a step that named a path would follow
// what was planted with the group's rights. Here nothing is checked by name and then opened by name:
// folders are opened O_DIRECTORY|O_NOFOLLOW, files created O_EXCL|O_NOFOLLOW, entries removed by
// unlinkat on the folder's descriptor.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::shell {

namespace fs = std::filesystem;

class DirHandle {
  public:
    // The folder at path itself; ShellError when it is absent, no folder, or a link.
    static DirHandle Open(const fs::path& path);

    DirHandle(DirHandle&& other) noexcept;
    DirHandle& operator=(DirHandle&& other) noexcept;
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    ~DirHandle();

    int Fd() const { return FFd; }
    // For messages only: no step goes through it.
    const fs::path& Path() const { return FPath; }

    // The type of the entry itself (a link is a link); nothing when there is none.
    std::optional<fs::file_type> TypeOf(const std::string& name) const;
    // The names the folder holds, without "." and "..".
    std::vector<std::string> Names() const;

    // The folder below; ShellError when it is absent, UnsafePathError when it is a link.
    DirHandle Child(const std::string& name) const;
    // Makes the folder below with mode (exactly, whatever the umask) and opens it; ShellError when
    // anything is at the name already.
    DirHandle MakeChild(const std::string& name, mode_t mode) const;
    // Creates a new file with mode and writes bytes into it; ShellError when anything is at the name.
    void CreateFile(const std::string& name, std::string_view bytes, mode_t mode) const;
    // Opens an existing regular file for reading, never a link, a pipe or a device; -1 when it cannot.
    int OpenFile(const std::string& name) const;
    // Removes the entry, a folder with everything in it; a link is removed, never followed. Nothing
    // when absent; ShellError when anything is left.
    void Remove(const std::string& name) const;

  private:
    DirHandle(int fd, fs::path path) : FFd(fd), FPath(std::move(path)) {}
    int FFd = -1;
    fs::path FPath;
};

}  // namespace quarnel::shell
