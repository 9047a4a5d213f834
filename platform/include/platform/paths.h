#pragma once
// Where the programs keep their files on this system.

#include <filesystem>
#include <string_view>

namespace platform {

/// The folder of a program's own settings: $XDG_CONFIG_HOME/<program>, or
/// ~/.config/<program> when XDG_CONFIG_HOME is unset or empty.
std::filesystem::path ConfigFolder(std::string_view program);

/// The folder of a program's state such as logs: $XDG_STATE_HOME/<program>,
/// or ~/.local/state/<program>.
std::filesystem::path StateFolder(std::string_view program);

/// The folder of a program's files that last as long as the user's session,
/// such as locks: $XDG_RUNTIME_DIR/<program>, or its state folder when
/// XDG_RUNTIME_DIR is unset or empty.
std::filesystem::path RuntimeFolder(std::string_view program);

/// The full path of the running program, or empty when it cannot be found.
std::filesystem::path OwnProgramPath();

}  // namespace platform
