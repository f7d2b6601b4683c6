// The command lines of make-key and check-key, registered on the tool's parser.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace quarnel::admin {

class TKeyCli {
  public:
    explicit TKeyCli(CLI::App& app);
    // Runs the chosen command and gives its exit status; nothing when neither was chosen. Errors that
    // end the command are thrown (nothing is written then).
    std::optional<int> Run(const std::string& configFile);

  private:
    CLI::App* FMake;
    CLI::App* FCheck;
    std::string FKind, FModel, FTask, FLines, FOutput;
    bool FKeepGoing = false, FCsv = false;
};

}  // namespace quarnel::admin
