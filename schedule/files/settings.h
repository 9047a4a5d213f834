#pragma once
// The program's own settings in "SCHEDULE.INI", section "SCHEDULE": the check
// period "Time", and the options "HideIcon", "AssociationWarning" and
// "KeepTimeOfDay". The options live here as flags; the check period has no
// copy in memory and is read afresh at every start of the check timer.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "schedule/core/recurrence.h"

namespace schedule {

class ProgramSettings {
  public:
    /// `iniFile`: the settings file, normally DefaultFile().
    explicit ProgramSettings(std::filesystem::path iniFile);

    /// $XDG_CONFIG_HOME/schedule/SCHEDULE.INI
    static std::filesystem::path DefaultFile();
    /// WIN.INI in the same folder (regional settings, language).
    static std::filesystem::path WinIniFile();

    /// Reads "AssociationWarning", "HideIcon" and "KeepTimeOfDay": an option
    /// is on exactly when its value's first character is "1" (so "10" is on,
    /// "yes" off).
    void ReadOptions();
    /// "Time" as an unsigned number: 100 when missing, 0 for "abc".
    std::uint32_t ReadTime() const;
    /// Writes "Time" as an unsigned decimal.
    void WriteTime(std::uint32_t time) const;
    /// Invert an option and write it as "1" or "0".
    void FlipHideIcon();
    void FlipAssocWarning();
    /// Sets "KeepTimeOfDay" and writes it as "1" or "0".
    void SetKeepTimeOfDay(bool on);
    /// How the calendar frequencies are booked: KeepTimeOfDay with the option
    /// on, WholeDays (the default) with it off.
    DayRule Rule() const { return bKeepTimeOfDay ? DayRule::KeepTimeOfDay : DayRule::WholeDays; }

    const std::filesystem::path& File() const { return m_file; }

    bool bHideIcon = false;
    bool bAssocWarning = true;
    bool bKeepTimeOfDay = false;

  private:
    std::filesystem::path m_file;
};

/// Reads a field as an unsigned decimal; text that is not one (empty,
/// letters, a minus sign) gives 0. Digits past the 32-bit range give the
/// largest value.
std::uint32_t ParseUnsignedOrZero(std::string_view text);

}  // namespace schedule
