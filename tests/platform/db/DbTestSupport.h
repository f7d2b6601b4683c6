// What the database suites share: the list of backends they run on, and file helpers.
#pragma once

#include "platform/db/Database.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quarnel::db::test {

using quarnel::test::TempDir;

// One backend the suites run on. Params names a database that need not exist yet.
struct Backend {
    std::string Name;
    std::function<ConnectionParams(const std::filesystem::path& dir, const std::string& db,
                                   const std::string& password)>
        Params;
};

std::vector<Backend> Backends();
inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.Name; }

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quarnel::db::test
