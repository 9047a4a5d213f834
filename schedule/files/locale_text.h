#pragma once
// Dates, times and month names in the user's regional format. The "intl"
// values come, each on its own, from the section "intl" of WIN.INI in the
// settings folder when it holds the key; else from the user's locale (LC_TIME);
// else from the defaults. The values are kept between calls and read again
// when WIN.INI's size, time or inode or the locale has changed (checked on
// every call, or once per hold while a whole list is rebuilt), so a change
// shows in the next text made.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "schedule/core/display_list.h"

namespace schedule {

/// The "intl" values that the user's locale gives; a value the locale has no
/// opinion on stays empty.
struct LocaleIntl {
    std::optional<std::string> sShortDate, sDate, sTime, s1159, s2359;
    std::optional<int> iDate, iTime, iTLZero;
};

/// Derives the "intl" values from a locale's date format, time format and
/// AM/PM strings in strftime form ("%m/%d/%Y", "%I:%M:%S %p", "AM", "PM").
LocaleIntl IntlFromFormats(std::string_view dateFormat, std::string_view timeFormat,
                           std::string_view am, std::string_view pm);

/// The values of the user's LC_TIME locale; nothing for the C/POSIX locale or
/// a locale the system does not have.
LocaleIntl IntlFromUserLocale();

/// The base of a language code's month names: "de" 300, "fr" 400 ... and 100
/// for every code not in the table, upper-case codes included.
int LanguageBase(std::string_view code);

class LocaleText final : public DateTimeText {
  public:
    /// `winIni`: the file whose section "intl" overrides the locale.
    explicit LocaleText(std::filesystem::path winIni);

    /// "%02d/%02d/%d" and its orders, by "sShortDate", "sDate" and "iDate".
    std::string FormatDateText(int month, int day, int year) const override;
    /// "%02d:%02d" and its forms, by "sTime", "iTime", "s1159", "s2359", "itlzero".
    std::string FormatTimeText(int hour, int minute) const override;

    /// Fills szLanguage once at start-up: "sLanguage" of WIN.INI, else the
    /// language of the user's locale in lower case ("de" for de_DE), else
    /// "ENU"; at most 4 characters.
    void ReadLanguage();
    /// The twelve month names of szLanguage, January first.
    std::vector<std::string> MonthNames() const;

    std::string szLanguage = "enu";

  private:
    struct IntlValues {
        std::string sShortDate, sDate, sTime, s1159, s2359;
        int iDate = 0, iTime = 0, iTLZero = 1;
    };
    struct Stamp {
        std::string locale;
        platform::FileStamp file;
        bool operator==(const Stamp&) const = default;
    };
    IntlValues ReadIntl() const;
    const IntlValues& Intl() const;

    mutable std::optional<IntlValues> m_cache;
    void BeginHold() const override;
    void EndHold() const override;

    mutable bool m_held = false;
    mutable bool m_heldChecked = false;
    mutable Stamp m_stamp;
    std::filesystem::path m_winIni;
};

}  // namespace schedule
