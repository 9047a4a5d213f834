#pragma once
// Where the programs keep their files on this system.

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace platform {

/// The folder of a program's own settings: $XDG_CONFIG_HOME/<program>, or
/// ~/.config/<program> when XDG_CONFIG_HOME is unset or empty.
std::filesystem::path ConfigFolder(std::string_view program);

/// The folder of a program's state such as logs: $XDG_STATE_HOME/<program>,
/// or ~/.local/state/<program>.
std::filesystem::path StateFolder(std::string_view program);

/// Where a program keeps its lock files, best first: "locks" in its runtime
/// folder, then "locks" in its state folder, which is the only place when
/// XDG_RUNTIME_DIR is unset and the fallback when the first cannot be used.
/// The runtime folder is the session's: it is never made here.
std::vector<OwnFolder> LockFolders(std::string_view program);

/// The folders that hold the desktop's shared data, most important first:
/// $XDG_DATA_HOME (or ~/.local/share), then each folder of $XDG_DATA_DIRS
/// (or /usr/local/share and /usr/share), read now. Empty parts are skipped.
std::vector<std::filesystem::path> DataFolders();

/// The full path of the running program, or empty when it cannot be found.
std::filesystem::path OwnProgramPath();

/// The path the program was started by, when it names the running program
/// `ownPath`: `argv0` itself when it holds a "/" (made absolute, links not
/// followed), else the first folder of `searchPath` (as PATH) holding it. So a
/// program started through a symbolic link is known by the link's name.
/// Anything else, or an empty `ownPath`, gives `ownPath`.
std::filesystem::path StartedProgramPath(std::string_view argv0,
                                         const std::filesystem::path& ownPath,
                                         std::string_view searchPath);

}  // namespace platform
