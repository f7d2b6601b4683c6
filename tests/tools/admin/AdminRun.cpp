/*
 * Runs the admin binary through the shell, with its input, output and error redirected to files in
 * a temporary folder that goes away on return.
 */
#include "AdminRun.h"

#include "support/TempDir.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace quarnel::test {

namespace {
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

AdminRun Admin(const std::string& args, const std::string& input) {
    TempDir scratch;
    const std::string in = scratch.Path() + "/in.txt", out = scratch.Path() + "/out.txt",
                      err = scratch.Path() + "/err.txt";
    // The unnamed stream closes at the end of this statement, so the input is complete before the
    // shell opens it.
    std::ofstream(in, std::ios::binary) << input;
    const std::string cmd =
        std::string(QUARNEL_ADMIN_BIN) + " " + args + " < '" + in + "' > '" + out + "' 2> '" + err + "'";
    const int st = std::system(cmd.c_str());
    AdminRun r;
    // -1 means that the shell did not exit normally.
    r.Status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.Out = Slurp(out);
    r.Err = Slurp(err);
    return r;
}

std::string ConfigArg(const std::string& settingsFile) { return "--config '" + settingsFile + "'"; }

}  // namespace quarnel::test
