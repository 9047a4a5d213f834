/*
 * Keeps the program's options in step with an INI file. ReadOptions loads the three flags, and
 * each setter changes its flag and then writes it straight back, so no separate save step exists.
 * The check period bypasses the object: ReadTime and WriteTime go to the file at each call. Until
 * ReadOptions runs, the flags hold the defaults from the class declaration.
 */
#include "schedule/files/settings.h"

#include <limits>

#include "platform/paths.h"
#include "platform/profile.h"

namespace schedule {
namespace {

constexpr const char* kSection = "SCHEDULE";
constexpr const char* kTime = "Time";
constexpr const char* kHideIcon = "HideIcon";
constexpr const char* kAssocWarning = "AssociationWarning";
constexpr const char* kKeepTimeOfDay = "KeepTimeOfDay";

}  // namespace

ProgramSettings::ProgramSettings(std::filesystem::path iniFile) : m_file(std::move(iniFile)) {}

std::filesystem::path ProgramSettings::DefaultFile() {
    return platform::ConfigFolder("schedule") / "SCHEDULE.INI";
}

std::filesystem::path ProgramSettings::WinIniFile() {
    return platform::ConfigFolder("schedule") / "WIN.INI";
}

void ProgramSettings::ReadOptions() {
    // Room for one character: only the first one counts.
    const platform::ProfileSection section(m_file, kSection);
    // The fallback text gives the state of a missing key, so this warning starts on while the two
    // options below start off.
    bAssocWarning = section.Text(kAssocWarning, "1", 2) == "1";
    bHideIcon = section.Text(kHideIcon, "0", 2) == "1";
    bKeepTimeOfDay = section.Text(kKeepTimeOfDay, "0", 2) == "1";
}

std::uint32_t ProgramSettings::ReadTime() const {
    return static_cast<std::uint32_t>(platform::GetProfileInt(m_file, kSection, kTime, 100));
}

void ProgramSettings::WriteTime(std::uint32_t time) const {
    platform::WriteProfileText(m_file, kSection, kTime, std::to_string(time));
}

void ProgramSettings::FlipHideIcon() {
    // Inverted before the write, so the text stored is the new state.
    bHideIcon = !bHideIcon;
    platform::WriteProfileText(m_file, kSection, kHideIcon, bHideIcon ? "1" : "0");
}

void ProgramSettings::FlipAssocWarning() {
    bAssocWarning = !bAssocWarning;
    platform::WriteProfileText(m_file, kSection, kAssocWarning, bAssocWarning ? "1" : "0");
}

void ProgramSettings::SetKeepTimeOfDay(bool on) {
    bKeepTimeOfDay = on;
    platform::WriteProfileText(m_file, kSection, kKeepTimeOfDay, on ? "1" : "0");
}

// Leading spaces are skipped and reading stops at the first character that is not a digit, so "
// 12x" gives 12 while "-5" and "x12" give 0.
std::uint32_t ParseUnsignedOrZero(std::string_view text) {
    std::uint64_t value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9') return 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // Tested after each digit, so the value stays within 32 bits before the next
        // multiplication and the 64-bit sum cannot overflow: "4294967296" returns 4294967295 here.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace schedule
