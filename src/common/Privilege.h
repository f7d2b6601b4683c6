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

// The folder that the client takes for its home, configuration, cache and data when it runs with the
// group: the installation's, root's, empty. The candidate's own (fonts.conf, qtlogging.ini, font files)
// would otherwise be read with the group's rights.
constexpr const char* kClientHome = "/var/lib/quarnel/client";

// Reduces the environment to the kept variables and a fixed PATH of the system's own folders, and points
// HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME, FONTCONFIG_FILE and QT_LOGGING_CONF at the
// installation's; the candidate's own values of these are kept for CandidateEnvironment.
void ReduceEnvironment();

// The environment for a program started for the candidate (the office, the file manager), which runs
// without the group: this process's, with the candidate's own home and configuration variables given
// back (or removed where the candidate had none) and none of this system's QUARNEL_ settings.
std::vector<std::string> CandidateEnvironment();

// In a child between fork and exec: the real group back as effective and saved group, so that the
// program started keeps none of the group. Async-signal-safe; false when it could not be done.
bool DropGroupInChild() noexcept;

}  // namespace quarnel::privilege
