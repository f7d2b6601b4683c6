// The client installed set-group-ID to the group that owns the installation's secrets: what it keeps of
// the environment it was started with, and what the programs it starts for the candidate lose.
#pragma once

#include <string>
#include <vector>

namespace quarnel::privilege {

// True when the process runs with a group that its user was not given (set-group-ID).
bool RunsWithGroup();

// Whether a NAME=VALUE entry survives the start with the group: the display, the locale, the input method
// and the session's basics. Library and plugin paths, the settings override and all else go.
bool KeptVariable(const std::string& entry);

// Reduces the environment to the kept variables and a fixed PATH of the system's own folders.
void ReduceEnvironment();

// In a child between fork and exec: the real group back as effective and saved group, so that the
// program started keeps none of the group. Async-signal-safe; false when it could not be done.
bool DropGroupInChild() noexcept;

}  // namespace quarnel::privilege
