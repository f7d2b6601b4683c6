// Runs quarnel-admin as an administrator would, and reads what it printed.
#pragma once

#include <string>

namespace quarnel::test {

struct AdminRun {
    int Status = -1;
    std::string Out;  // standard output
    std::string Err;  // standard error
};

// args is the command tail, passed through the shell: temporary paths hold no character it would read.
AdminRun Admin(const std::string& args, const std::string& input = {});

// The settings option of an installation.
std::string ConfigArg(const std::string& settingsFile);

}  // namespace quarnel::test
