#pragma once
// The entry dialog "PX_ENTRY" ("Add/Edit Time") as data: its controls in tab
// order with ids, texts and positions in dialog units, and the meaning of the
// positions of its frequency and Run-Mode lists. Only data; the dialog's
// behaviour is schedule/ui/entry_form.h.

#include <array>
#include <cstdint>
#include <string_view>

#include "schedule/resources/dialog_template.h"

namespace schedule::resources::px_entry {

// Control ids.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDescription = 89;
inline constexpr int kIconArea = 90;
inline constexpr int kNextRuns = 98;
inline constexpr int kHelp = 91;
inline constexpr int kRunModeLabel = 94;
inline constexpr int kRunMode = 93;
inline constexpr int kWorkingDirectory = 95;
inline constexpr int kWorkingDirectoryLabel = 96;
inline constexpr int kCommandLineLabel = 97;
inline constexpr int kDescriptionLabel = 99;
inline constexpr int kStartLabel = 100;
inline constexpr int kFrequencyLabel = 101;
inline constexpr int kFrequency = 102;
inline constexpr int kBackground = 104;
inline constexpr int kStartAt = 106;
inline constexpr int kBrowse = 107;
inline constexpr int kPrintFile = 113;
inline constexpr int kEndColon = 133;
inline constexpr int kStartColon = 137;
inline constexpr int kStartMonth = 138;
inline constexpr int kEndLabel = 139;
inline constexpr int kEndAt = 140;
inline constexpr int kStartAm = 147;
inline constexpr int kStartPm = 148;
inline constexpr int kEndAm = 158;
inline constexpr int kEndPm = 159;
inline constexpr int kCommandLine = 160;
inline constexpr int kEndDay = 200;
inline constexpr int kEndDayArrows = 201;
inline constexpr int kEndHour = 202;
inline constexpr int kEndHourArrows = 203;
inline constexpr int kEndMinute = 204;
inline constexpr int kEndMinuteArrows = 205;
inline constexpr int kEndYear = 206;
inline constexpr int kEndYearArrows = 207;
inline constexpr int kStartDay = 208;
inline constexpr int kStartDayArrows = 209;
inline constexpr int kStartHour = 210;
inline constexpr int kStartHourArrows = 211;
inline constexpr int kStartMinute = 212;
inline constexpr int kStartMinuteArrows = 213;
inline constexpr int kStartYear = 214;
inline constexpr int kStartYearArrows = 215;
inline constexpr int kEndMonth = 300;
/// Not a control: the command the dialog posts itself to redraw the icon.
inline constexpr int kIconRefresh = 5000;

using K = ControlKind;

inline constexpr unsigned kField = kBorder | kTabStop;

inline constexpr std::array<ControlTemplate, 46> kControls{{
    {kStartLabel, K::Static, "&Starting", 4, 1, 51, 8},
    {kStartMonth, K::ComboList, "", 4, 11, 49, 94, kTabStop},
    {kStartDay, K::Edit, "", 59, 11, 12, 12, kField},
    {kStartDayArrows, K::ArrowPair, "", 71, 11, 8, 12},
    {kStartYear, K::Edit, "", 84, 11, 21, 12, kField},
    {kStartYearArrows, K::ArrowPair, "", 105, 11, 8, 12},
    {kStartAt, K::Static, "at", 120, 13, 10, 8},
    {kStartHourArrows, K::ArrowPair, "", 136, 11, 8, 12},
    {kStartHour, K::Edit, "", 144, 11, 12, 12, kField},
    {kStartMinute, K::Edit, "", 161, 11, 13, 12, kField},
    {kStartMinuteArrows, K::ArrowPair, "", 174, 11, 8, 12, kGroup},
    {kStartAm, K::RadioButton, "am", 185, 7, 22, 12, kTabStop},
    {kStartPm, K::RadioButton, "pm", 185, 17, 22, 12, kTabStop},
    {kEndLabel, K::Static, "&Ending", 2, 29, 51, 8, kGroup},
    {kEndMonth, K::ComboList, "", 4, 38, 49, 68, kTabStop},
    {kEndDay, K::Edit, "", 60, 38, 12, 12, kField},
    {kEndDayArrows, K::ArrowPair, "", 72, 38, 8, 12},
    {kEndYear, K::Edit, "", 84, 38, 21, 12, kField},
    {kEndYearArrows, K::ArrowPair, "", 105, 38, 8, 12},
    {kEndAt, K::Static, "at", 119, 40, 10, 8},
    {kEndHourArrows, K::ArrowPair, "", 136, 38, 8, 12},
    {kEndHour, K::Edit, "", 144, 38, 13, 12, kField},
    {kEndMinute, K::Edit, "", 161, 38, 13, 12, kField},
    {kEndMinuteArrows, K::ArrowPair, "", 174, 38, 8, 12, kGroup},
    {kEndAm, K::RadioButton, "am", 185, 34, 22, 12, kTabStop},
    {kEndPm, K::RadioButton, "pm", 185, 44, 22, 12, kTabStop},
    {kFrequencyLabel, K::Static, "&Frequency", 210, 2, 50, 9},
    {kFrequency, K::ComboList, "", 210, 12, 64, 88, kTabStop},
    {kDescriptionLabel, K::Static, "&Description", 3, 61, 68, 10},
    {kDescription, K::Edit, "", 74, 60, 128, 12, kField},
    {kCommandLineLabel, K::Static, "&Command Line:", 3, 75, 67, 10},
    {kCommandLine, K::Edit, "", 74, 74, 128, 12, kField},
    {kWorkingDirectoryLabel, K::Static, "&Working Directory:", 3, 90, 66, 10},
    {kWorkingDirectory, K::Edit, "", 74, 88, 128, 12, kField},
    {kRunModeLabel, K::Static, "Run-Mode:", 3, 104, 35, 10},
    {kRunMode, K::ComboList, "", 74, 102, 48, 40, kTabStop},
    {kPrintFile, K::CheckBox, "Print File", 74, 116, 52, 12, kTabStop},
    {kBackground, K::CheckBox, "Background", 134, 117, 55, 11, kTabStop},
    {kOk, K::DefaultButton, "OK", 210, 60, 55, 14, kTabStop},
    {kCancel, K::PushButton, "Cancel", 210, 75, 55, 14, kTabStop},
    {kBrowse, K::PushButton, "&Browse...", 210, 90, 55, 14, kTabStop},
    {kHelp, K::PushButton, "&Help", 210, 106, 55, 14, kTabStop},
    {kStartColon, K::Static, ":", 158, 12, 2, 11},
    {kEndColon, K::Static, ":", 158, 39, 2, 12, kGroup},
    // "Text" names no icon: the area shows nothing until the preview paints it.
    {kIconArea, K::Icon, "Text", 21, 116, 21, 20},
    // The next runs of what the form holds, in words that name themselves
    // ("Next runs: ..."): read only, below the other controls, two lines.
    {kNextRuns, K::Static, "", 74, 131, 202, 17},
}};

/// What assistive technology reads for the controls that a label names only
/// in part, or not at all.
inline constexpr std::array<ControlName, 28> kNames{{
    {kStartMonth, "Starting month"},
    {kStartDay, "Starting day"},
    {kStartDayArrows, "Starting day"},
    {kStartYear, "Starting year"},
    {kStartYearArrows, "Starting year"},
    {kStartHourArrows, "Starting hour"},
    {kStartHour, "Starting hour"},
    {kStartMinute, "Starting minute"},
    {kStartMinuteArrows, "Starting minute"},
    {kStartAm, "Starting am"},
    {kStartPm, "Starting pm"},
    {kEndMonth, "Ending month"},
    {kEndDay, "Ending day"},
    {kEndDayArrows, "Ending day"},
    {kEndYear, "Ending year"},
    {kEndYearArrows, "Ending year"},
    {kEndHourArrows, "Ending hour"},
    {kEndHour, "Ending hour"},
    {kEndMinute, "Ending minute"},
    {kEndMinuteArrows, "Ending minute"},
    {kEndAm, "Ending am"},
    {kEndPm, "Ending pm"},
    {kFrequency, "Frequency"},
    {kDescription, "Description"},
    {kCommandLine, "Command Line"},
    {kWorkingDirectory, "Working Directory"},
    {kRunMode, "Run-Mode"},
    {kIconArea, "Program icon"},
}};

/// "PX_ENTRY": a captioned pop-up without a system menu, at (34, 16) from the
/// owner's client area, in the system font; 134 units high for its own
/// controls, and the line of next runs below them.
inline constexpr DialogTemplate kTemplate{
    "PX_ENTRY", "Add/Edit Time", 34, 16, 280, 150, "System", 0, kControls, kNames,
};

// Positions in the frequency list, which shows kFrequencyCodes (recurrence.h)
// in order.
inline constexpr int kOnce = 0;
inline constexpr int kWeekdays = 5;
inline constexpr int kMonthEnd = 8;

/// One position of the Run-Mode list: its name and the run mode stored without
/// and with "Background" (0: "Background" is not possible).
struct RunModeChoice {
    std::string_view name;
    std::uint16_t mode;
    std::uint16_t backgroundMode;
};

inline constexpr std::array<RunModeChoice, 3> kRunModeChoices{{
    {"Normal", 1, 4},
    {"Minimized", 2, 7},
    {"Maximized", 3, 0},
}};
inline constexpr int kMaximized = 2;

/// The controls that follow the frequency's "ending fields" switch (the ending
/// colon is not among them).
inline constexpr std::array<int, 13> kEndFields{
    kEndLabel,      kEndMonth, kEndDay,    kEndDayArrows,    kEndYear, kEndYearArrows, kEndAt,
    kEndHourArrows, kEndHour,  kEndMinute, kEndMinuteArrows, kEndAm,   kEndPm,
};

}  // namespace schedule::resources::px_entry
