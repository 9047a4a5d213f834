#pragma once
// Starting a file with the desktop session: an XDG autostart entry (a desktop
// entry in $XDG_CONFIG_HOME/autostart, ~/.config/autostart when that is unset)
// that opens one file with a program each time the user logs in. Each file has
// an entry of its own, named after the file's full name, so that several
// files can start with the session. The program started that way finds
// kStartedBySession in its environment.
//
// What it does not do: start anything itself (the session does), or find
// entries written by hand under other names.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

/// Set to "1" by the entries for the program they start.
inline constexpr const char* kStartedBySession = "SCHEDULE_STARTED_BY_SESSION";

class SessionStart {
  public:
    /// `folder`: where the session looks for entries; `program`: the program
    /// the entries start, with the file as its one argument.
    SessionStart(std::filesystem::path folder, std::filesystem::path program);

    /// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
    static std::filesystem::path DefaultFolder();

    /// The entry that starts `file` (whether it exists or not).
    std::filesystem::path EntryFor(const std::filesystem::path& file) const;
    /// True when that entry exists.
    bool Has(const std::filesystem::path& file) const;
    /// Writes the entry, named `name` in the session's list, making the
    /// folder when needed. False, with errno set, when it cannot be written.
    bool Add(const std::filesystem::path& file, std::string_view name) const;
    /// Removes the entry. False, with errno set, when it is there and stays.
    bool Remove(const std::filesystem::path& file) const;

  private:
    std::filesystem::path m_folder;
    std::filesystem::path m_program;
};

/// `argument` as a desktop entry's Exec key holds one: in double quotes,
/// with '"', '`', '$' and '\' escaped inside them and '%' doubled, then
/// escaped as a string value ('\' doubled, line ends as "\n").
std::string ExecArgument(std::string_view argument);

/// True when an entry of SessionStart started this process; says so once:
/// the variable is taken out of the environment, so that the programs this
/// one starts do not inherit it.
bool TakeStartedBySession();

}  // namespace platform
