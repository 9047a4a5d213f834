#pragma once
// The user's locale: its name as the environment gives it, and how the
// system's locale data write dates and times in it. Read afresh at every
// call; nothing is kept.

#include <optional>
#include <string>

namespace platform {

/// The locale the environment names for a category ("LC_TIME",
/// "LC_MESSAGES"), as setlocale picks it: LC_ALL, else the category's own
/// variable, else LANG, the first that is set and not empty; empty when none
/// is.
std::string UserLocaleName(const char* category);

/// How a locale writes dates and times, in strftime form.
struct TimeFormats {
    std::string date;    ///< "%m/%d/%Y"
    std::string time;    ///< "%I:%M:%S %p"
    std::string am, pm;  ///< "AM", "PM"
};

/// The LC_TIME formats of the locale `name`; nothing when the system does
/// not have that locale.
std::optional<TimeFormats> LocaleTimeFormats(const std::string& name);

}  // namespace platform
