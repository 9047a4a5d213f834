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

/// The full path of the running program, or empty when it cannot be found.
std::filesystem::path OwnProgramPath();

}  // namespace platform
