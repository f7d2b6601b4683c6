// quarnel-checkref [FILE]: writes the grade-check reference to FILE, or to standard output.
#include "checkref/CheckPage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    const std::string page = quarnel::CheckPage(quarnel::GraderReferences());
    if (argc == 1) {
        std::cout << page;
        return std::cout ? 0 : 3;
    }
    if (argc != 2 || std::string(argv[1]).starts_with("-")) {
        std::cerr << "usage: quarnel-checkref [FILE]\n"
                     "writes the reference of the grade checks to FILE, or to standard output\n";
        return 2;
    }
    // Written beside the page and renamed over it, so that a failed write leaves the old page whole.
    const std::filesystem::path target = argv[1];
    std::filesystem::path temporary = target;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << page;
        out.close();
        if (!out) {
            std::cerr << "quarnel-checkref: cannot write " << temporary.string() << "\n";
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return 3;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::cerr << "quarnel-checkref: cannot replace " << target.string() << ": " << ec.message() << "\n";
        std::filesystem::remove(temporary, ec);
        return 3;
    }
    std::cout << "wrote " << target.string() << "\n";
    return 0;
}
