#pragma once
// linefall's settings: which file holds them, what it says (sections
// "Settings" and "Strings") and where the log goes.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/dialup.h"

namespace linefall {

/// Read once at start-up from the settings file, then changed by the switches.
struct Settings {
    int nTimeTotal = 0;         ///< "TimeTotal": seconds to count down
    bool bExitWhenDone = true;  ///< "ExitWhenDone": end after the first hang-up attempt
    int nUpdate = 1;            ///< "Update": seconds between ticks
    std::string szConnectedTo = "Connected to";  ///< [Strings] "Connected to"
    std::string szDisconnect = "Dis&connect";    ///< [Strings] "Disconnect"
    std::string szLogFile;  ///< "LogFile": the log's path; empty for the default
    std::string szConnectionTypes{platform::kDialUpConnectionTypes};  ///< "ConnectionTypes"
    std::filesystem::path settingsFile;  ///< the file these were read from
};

/// The settings file of the program at `program`: the path cut where ".EXE"
/// first occurs (in any case) with ".INI" added, or, with no ".EXE" in it, the
/// path with ".ini" added. Nothing for an empty path.
std::optional<std::filesystem::path> SettingsFileName(const std::filesystem::path& program);

/// The settings file to read: `beside` (the file named after the program)
/// when it exists, else linefall.ini in the user's settings folder
/// ($XDG_CONFIG_HOME/linefall), which need not exist.
std::filesystem::path SettingsFileToRead(const std::filesystem::path& beside);

/// Reads sections "Settings" and "Strings"; missing file or keys give the
/// defaults. The two strings are cut to 39 characters. settingsFile is
/// `iniFile`.
Settings ReadSettings(const std::filesystem::path& iniFile);

/// The log file: "LogFile" of the settings (a relative name is taken from the
/// folder of `iniFile`, the file that named it), else linefall.log in the state
/// folder ($XDG_STATE_HOME/linefall).
std::filesystem::path LogFileName(const Settings& settings, const std::filesystem::path& iniFile);

}  // namespace linefall
