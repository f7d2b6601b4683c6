/*
 * Gives the suites one factory per backend, so that the same test body can build connection
 * parameters for an embedded database file or for the shared server. It also reads and writes
 * whole files in binary mode, so bytes are compared unchanged.
 */
#include "DbTestSupport.h"

#include "support/PgServer.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarnel::db::test {

std::vector<Backend> Backends() {
    return {
        {"sqlcipher",
         [](const std::filesystem::path& dir, const std::string& db, const std::string& password) {
             ConnectionParams p;
             p.Provider = "sqlcipher";
             p.DataSource = (dir / (db + ".db")).string();
             p.Password = password;
             return p;
         }},
        {"postgresql",
         [](const std::filesystem::path& dir, const std::string& db, const std::string& password) {
             return quarnel::test::SharedServerParams(dir.string(), db, password);
         }},
    };
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string out;
    char buf[65536];
    // The last, short block makes read() fail but still counts its bytes in gcount(), so the
    // second test keeps the tail. A file that does not open gives an empty string.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        out.append(buf, static_cast<std::size_t>(in.gcount()));
    return out;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace quarnel::db::test
