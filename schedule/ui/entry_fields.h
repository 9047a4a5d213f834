#pragma once
// The rules of the entry dialog's fields, each usable on its own: how a field
// reads as a number, one arrow step and its bounds, the days of a month, the
// 12-hour clock, two-digit fields and the Run-Mode list. No controls here; the
// form (entry_form.h) applies them to the dialog's fields.

#include <cstdint>
#include <string>
#include <string_view>

namespace schedule::ui {

/// A field read as a whole signed (or unsigned) decimal number, blanks around
/// it allowed: any other text, or a number past the int range, gives 0.
enum class Sign { Signed, Unsigned };
std::int64_t ReadFieldNumber(std::string_view text, Sign sign);
/// The leading number of the first 9 characters (blanks, an optional sign,
/// digits); 0 when there are no digits.
int ReadLeadingNumber(std::string_view text);

/// One arrow step: value + step, then the highest if above it, then the
/// lowest if below it; `beeps` counts each correction.
int StepValue(std::int64_t value, int step, int lowest, int highest, int& beeps);

/// Highest starting day of a step up: the length of month `position` (0 to
/// 11) with February 29 days in years divisible by 4; 31 without a month.
int StartDayLimit(int monthPosition, std::int64_t year);

/// The 12-hour display of an hour 0 to 23: 0 is 12 am, 12 is 12 pm.
struct TwelveHour {
    int hour;
    bool pm;
};
TwelveHour ToTwelveHour(int hour);
/// The 12-hour read rule: with pm 12 stays 12 and h is h + 12; without pm 12
/// is 0 and h stays h.
std::int64_t FromTwelveHour(std::int64_t hour, bool pm);

/// The Run-Mode list position of a run mode: -1 outside the list. A run mode 4
/// or 7 is its list position with "Background".
struct RunModeChoiceOf {
    int position;
    bool background;
};
RunModeChoiceOf RunModeListPosition(std::uint16_t runMode);
/// The run mode of a list position with or without "Background".
std::uint16_t RunModeFromList(int position, bool background);

/// A number as at least two digits ("07").
std::string TwoDigits(int value);

}  // namespace schedule::ui
