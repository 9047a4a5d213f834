#include "linefall/core/settings.h"

#include "linefall/core/switches.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace linefall {
namespace {

/// Room for the two strings of section "Strings", the terminator included.
constexpr std::size_t kStringRoom = 40;
constexpr std::size_t kPathRoom = 4096;

}  // namespace

std::optional<std::filesystem::path> SettingsFileName(const std::filesystem::path& program) {
    std::string path = program.string();
    if (path.empty()) return std::nullopt;
    const auto exe = platform::AsciiUpper(path).find(".EXE");
    if (exe == std::string::npos) return std::filesystem::path(path + ".ini");
    return std::filesystem::path(path.substr(0, exe) + ".INI");
}

std::filesystem::path SettingsFileToRead(const std::filesystem::path& beside) {
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error)) return beside;
    return platform::ConfigFolder("linefall") / "linefall.ini";
}

Settings ReadSettings(const std::filesystem::path& iniFile) {
    using platform::GetProfileInt;
    using platform::GetProfileText;
    Settings s;
    s.settingsFile = iniFile;
    // Read as the time switches are: a total too large for the countdown is
    // clamped to the largest one, not wrapped round to a negative number.
    if (platform::HasProfileKey(iniFile, "Settings", "TimeTotal"))
        s.nTimeTotal =
            Clamp32(ReadNumber(GetProfileText(iniFile, "Settings", "TimeTotal", "", kPathRoom)));
    s.bExitWhenDone = GetProfileInt(iniFile, "Settings", "ExitWhenDone", s.bExitWhenDone) != 0;
    s.nUpdate = GetProfileInt(iniFile, "Settings", "Update", s.nUpdate);
    s.szConnectedTo =
        GetProfileText(iniFile, "Strings", "Connected to", s.szConnectedTo, kStringRoom);
    s.szDisconnect = GetProfileText(iniFile, "Strings", "Disconnect", s.szDisconnect, kStringRoom);
    s.szLogFile = GetProfileText(iniFile, "Settings", "LogFile", "", kPathRoom);
    s.szConnectionTypes =
        GetProfileText(iniFile, "Settings", "ConnectionTypes", s.szConnectionTypes, kPathRoom);
    return s;
}

std::filesystem::path LogFileName(const Settings& settings, const std::filesystem::path& iniFile) {
    if (settings.szLogFile.empty()) return platform::StateFolder("linefall") / "linefall.log";
    return iniFile.parent_path() / settings.szLogFile;  // an absolute name stays as it is
}

}  // namespace linefall
