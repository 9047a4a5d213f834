#pragma once
// Dates, times and month names in the user's regional format. The "intl"
// values come, each on its own, from the section "intl" of WIN.INI in the
// settings folder when it holds the key; else from the user's locale (LC_TIME);
// else from the defaults. They are read afresh for every format asked for and
// kept nowhere here, so a change shows in the next text made from a new
// reading.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    /// Reads the "intl" values now. The format's date text: "%02d/%02d/%d"
    /// and its orders, by "sShortDate", "sDate" and "iDate"; its time text:
    /// "%02d:%02d" and its forms, by "sTime", "iTime", "s1159", "s2359" and
    /// "itlzero".
    std::unique_ptr<DateTimeFormat> ReadFormat() const override;

    /// Fills szLanguage once at start-up: "sLanguage" of WIN.INI, else the
    /// language of the user's locale in lower case ("de" for de_DE), else
    /// "ENU"; at most 4 characters.
    void ReadLanguage();
    /// The twelve month names of szLanguage, January first.
    std::vector<std::string> MonthNames() const;

    std::string szLanguage = "enu";

  private:
    std::filesystem::path m_winIni;
};

}  // namespace schedule
