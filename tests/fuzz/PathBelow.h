// The working folder of the path targets: a real folder (existing entries are matched ignoring letter case),
// made once per run, with a few entries for the resolution to match.
#pragma once

#include "Check.h"
#include "platform/shell/Shell.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quarnel::fuzz {

inline const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path base = [] {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "quarnel-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) Fail("a temporary folder", tmpl);
        static const std::string made = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        const fs::path b = fs::path(tmpl) / "K" / "01010000001";
        fs::create_directories(b / "练习" / "Sub");
        fs::create_directories(b / "Docs");
        shell::WriteFile(b / "练习" / "说明.txt", "abc");
        return b;
    }();
    return base;
}

// A resolved path is the base or lies below it, lexically and with every existing part followed.
inline void CheckResolvesBelow(const std::string& stored) {
    namespace fs = std::filesystem;
    const fs::path& base = WorkFolder();
    const auto resolved = shell::TryResolveBelow(base, stored);
    if (!resolved) return;
    const fs::path rel = resolved->lexically_relative(base);
    Check(!rel.empty(), "a resolved path has a relation to its base", resolved->string());
    for (const fs::path& part : rel)
        Check(part != "..", "a resolved path stays below its base", stored + " -> " + resolved->string());
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(*resolved, ec);
    if (!ec) {
        const fs::path realRel = real.lexically_relative(fs::canonical(base));
        Check(!realRel.empty() && *realRel.begin() != "..", "a resolved path stays below its base on disk",
              stored + " -> " + real.string());
    }
}

}  // namespace quarnel::fuzz
