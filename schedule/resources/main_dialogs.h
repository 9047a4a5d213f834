#pragma once
// The dialog templates "SETTINGS" (the check period and the day rule) and
// "ABOUT" of schedule's main window, as data. Positions and sizes are in dialog units.

#include "schedule/resources/dialog_template.h"

namespace schedule::resources {

/// Control ids of the Settings dialog.
inline constexpr int kIdSettingsText = 101;
inline constexpr int kIdSettingsPeriod = 201;
inline constexpr int kIdSettingsKeepTimeOfDay = 202;
inline constexpr int kIdSettingsKeepTimeOfDayText = 102;
/// Control ids of the About box.
inline constexpr int kIdAboutName = 100;
inline constexpr int kIdAboutVersion = 101;
inline constexpr int kIdAboutIcon = 108;
/// The buttons every dialog shares.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

inline constexpr ControlTemplate kSettingsControls[] = {
    {kIdSettingsText, ControlKind::Static,
     "Set the frequency that the computer will check for programs to run.  The number is in "
     "hundredths of a second.  A very small number may slow the performance of your computer.",
     6, 4, 124, 43, kCentre},
    {kIdSettingsPeriod, ControlKind::Edit, "", 54, 48, 25, 12, kBorder | kTabStop},
    {kIdOk, ControlKind::PushButton, "OK", 19, 66, 42, 14, kTabStop},
    {kIdCancel, ControlKind::DefaultButton, "Cancel", 74, 66, 42, 14, kTabStop},
    // Below the buttons, so that the controls above keep their places; the
    // text goes on in the line under the box.
    {kIdSettingsKeepTimeOfDay, ControlKind::CheckBox, "&Keep the time of day", 6, 86, 124, 10,
     kTabStop},
    {kIdSettingsKeepTimeOfDayText, ControlKind::Static, "across daylight-saving changes", 18, 96,
     112, 8},
};
inline constexpr ControlName kSettingsNames[] = {
    {kIdSettingsPeriod, "Check frequency in hundredths of a second"},
    {kIdSettingsKeepTimeOfDay, "Keep the time of day across daylight-saving changes"},
};
inline constexpr DialogTemplate kSettingsDialog{
    "SETTINGS",        "Schedule Settings", 12, 20, 136, 108, "System", 8,
    kSettingsControls, kSettingsNames};

/// The name line and the version line are filled in when the box opens; the
/// icon control shows "PLEXO32".
inline constexpr ControlTemplate kAboutControls[] = {
    {kIdAboutIcon, ControlKind::Icon, "PLEXO32", 6, 6, 20, 20},
    {kIdAboutName, ControlKind::Static, "", 30, 8, 94, 10, kCentre},
    {kIdAboutVersion, ControlKind::Static, "", 30, 20, 94, 10, kCentre},
    {kIdOk, ControlKind::DefaultButton, "OK", 56, 38, 42, 14, kTabStop | kGroup},
};
inline constexpr ControlName kAboutNames[] = {
    {kIdAboutIcon, "Program icon"},
};
inline constexpr DialogTemplate kAboutDialog{
    "ABOUT", "About", 40, 30, 154, 58, "System", 8, kAboutControls, kAboutNames};

}  // namespace schedule::resources
