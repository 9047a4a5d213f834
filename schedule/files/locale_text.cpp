/*
 * Turns regional settings into date and time texts and month names. ReadFormat asks
 * IntlFromUserLocale for the locale's values, lets each key of the "intl" section override its
 * own, and fills the gaps with defaults; the IntlFormat it returns holds its own strings, so later
 * changes to the settings do not alter it. Month names take a separate path: ReadLanguage sets
 * szLanguage and MonthNames maps that code to string resources, so ReadLanguage must run first for
 * the user's language to count.
 */
#include "schedule/files/locale_text.h"

#include <cctype>
#include <cstdio>

#include "platform/profile.h"
#include "platform/user_locale.h"
#include "schedule/resources/strings.h"

namespace schedule {
namespace {

constexpr const char* kIntl = "intl";

std::string Printf(const char* format, auto... args) {
    // A longer result is cut to 63 characters, and snprintf still ends it with a zero.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

bool IsNoPreference(const std::string& name) {
    // The last test is for a prefix, so "C.UTF-8" counts as no preference too.
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

/// The "intl" values as read at one moment, and the texts they give.
class IntlFormat final : public DateTimeFormat {
  public:
    std::string sShortDate, sDate, sTime, s1159, s2359;
    int iDate = 0, iTime = 0, iTLZero = 1;

    std::string FormatDateText(int month, int day, int year) const override {
        // A shortened year when the first y is followed by exactly one more
        // character that is not a y ("yy", "y." ...).
        const auto y = sShortDate.find_first_of("yY");
        // With "M/D/YY" the first y is followed by one last character, so 2024 becomes 24 and 1999
        // becomes 99; in "yyyy" a third y follows and the year stays whole.
        if (y != std::string::npos && y + 1 < sShortDate.size() &&
            (y + 2 >= sShortDate.size() ||
             std::tolower(static_cast<unsigned char>(sShortDate[y + 2])) != 'y')) {
            year -= year >= 2000 ? 2000 : 1900;
        }
        const char* sep = sDate.c_str();
        switch (iDate) {
            case 0:
                return Printf("%02d%s%02d%s%d", month, sep, day, sep, year);
            case 1:
                return Printf("%02d%s%02d%s%d", day, sep, month, sep, year);
            case 2:
                return Printf("%d%s%02d%s%02d", year, sep, month, sep, day);
            // An iDate other than 0, 1 or 2 gives an empty date text.
            default:
                return {};
        }
    }

    std::string FormatTimeText(int hour, int minute) const override {
        const bool clock24 = iTime == 1;
        const char* suffix = hour < 12 ? s1159.c_str() : s2359.c_str();
        int shown = hour;
        // On a 12-hour clock 0 and 12 both show as 12, and 13 as 1. The suffix was chosen above
        // from the unshifted hour, so midnight takes s1159 and noon s2359.
        if (!clock24) {
            if (hour >= 12) shown -= 12;
            if (shown == 0) shown = 12;
        }
        const char* sep = sTime.c_str();
        if (shown < 10 && iTLZero == 1) return Printf("%02d%s%02d%s", shown, sep, minute, suffix);
        if (!clock24 && hour < 12) return Printf(" %d%s%02d%s", shown, sep, minute, suffix);
        return Printf("%d%s%02d%s", shown, sep, minute, suffix);
    }
};

}  // namespace

// For "%d.%m.%Y" this gives the pattern "dd.MM.yyyy", the separator "." and iDate 1; for "%I:%M:%S
// %p" it gives iTime 0, iTLZero 1 and the separator ":". What is not found stays unset, which lets
// ReadFormat put its default there.
LocaleIntl IntlFromFormats(std::string_view dateFormat, std::string_view timeFormat,
                           std::string_view am, std::string_view pm) {
    LocaleIntl intl;
    // The date: a pattern in the "M/d/yy" manner, the separator between the
    // first two fields, and which field comes first.
    std::string pattern;
    bool fieldSeen = false;
    for (std::size_t i = 0; i < dateFormat.size(); ++i) {
        if (dateFormat[i] != '%' || i + 1 >= dateFormat.size()) {
            pattern += dateFormat[i];
            if (fieldSeen && !intl.sDate) intl.sDate = std::string(1, dateFormat[i]);
            continue;
        }
        const char field = dateFormat[++i];
        switch (field) {
            case 'd':
                pattern += "dd";
                break;
            case 'e':
                pattern += "d";
                break;
            case 'm':
                pattern += "MM";
                break;
            case 'y':
                pattern += "yy";
                break;
            case 'Y':
                pattern += "yyyy";
                break;
            default:
                break;
        }
        fieldSeen = true;
        // Tests whether a value is set, not whether it is nonzero: the 0 of a month-first format
        // must survive the day and year fields that follow.
        if (!intl.iDate) {
            if (field == 'm') intl.iDate = 0;
            if (field == 'd' || field == 'e') intl.iDate = 1;
            if (field == 'y' || field == 'Y') intl.iDate = 2;
        }
    }
    if (!pattern.empty()) intl.sShortDate = pattern;

    // The time: 24-hour with %H or %k, 12-hour with %I, %l or %r; a leading
    // zero with %H or %I; the separator after the hour.
    std::string expanded(timeFormat);
    // The shorthands are spelled out first because the scan below knows only the hour letters:
    // "%T" becomes "%H:%M:%S" and is then read as 24-hour with a leading zero.
    if (auto r = expanded.find("%r"); r != std::string::npos) expanded.replace(r, 2, "%I:%M:%S %p");
    if (auto t = expanded.find("%T"); t != std::string::npos) expanded.replace(t, 2, "%H:%M:%S");
    if (auto rr = expanded.find("%R"); rr != std::string::npos) expanded.replace(rr, 2, "%H:%M");
    for (std::size_t i = 0; i + 1 < expanded.size(); ++i) {
        if (expanded[i] != '%') continue;
        const char field = expanded[i + 1];
        if (field == 'H' || field == 'k' || field == 'I' || field == 'l') {
            intl.iTime = (field == 'H' || field == 'k') ? 1 : 0;
            intl.iTLZero = (field == 'H' || field == 'I') ? 1 : 0;
            if (i + 2 < expanded.size() && expanded[i + 2] != '%')
                intl.sTime = std::string(1, expanded[i + 2]);
            break;
        }
    }
    // True for either clock, since an iTime of 0 is set as well. FormatTimeText appends the suffix
    // on a 24-hour clock too, so a locale's empty AM/PM strings must be stored as values; left
    // unset, they would become "am" and "pm" in ReadFormat and give "14:05pm".
    if (intl.iTime) {
        intl.s1159 = std::string(am);
        intl.s2359 = std::string(pm);
    }
    return intl;
}

LocaleIntl IntlFromUserLocale() {
    const std::string name = platform::UserLocaleName("LC_TIME");
    if (IsNoPreference(name)) return {};
    const auto formats = platform::LocaleTimeFormats(name);
    if (!formats) return {};
    return IntlFromFormats(formats->date, formats->time, formats->am, formats->pm);
}

int LanguageBase(std::string_view code) {
    static constexpr struct {
        char first, second;
        int base;
    } kBases[] = {{'e', 'n', 100},  {'e', 's', 200},  {'d', 'e', 300},  {'f', 'r', 400},
                  {'f', 'i', 500},  {'n', 'l', 600},  {'d', 'a', 700},  {'s', 'v', 800},
                  {'s', 'k', 900},  {'p', 't', 1000}, {'n', 'o', 1100}, {'i', 't', 1200},
                  {'i', 's', 1300}, {'h', 'u', 1400}};
    if (code.size() < 2) return 100;
    // Only the first two characters are compared, so "de" and "deu" both give 300.
    for (const auto& b : kBases)
        if (code[0] == b.first && code[1] == b.second) return b.base;
    return 100;
}

LocaleText::LocaleText(std::filesystem::path winIni) : m_winIni(std::move(winIni)) {}

std::unique_ptr<DateTimeFormat> LocaleText::ReadFormat() const {
    const LocaleIntl locale = IntlFromUserLocale();
    const platform::ProfileSection intl(m_winIni, kIntl);
    // bufferSize counts the ending zero: a size of 5 leaves 4 characters of a locale's separator.
    // An unset value takes the fallback, while one that holds an empty string stays empty.
    auto text = [&](const char* key, const std::optional<std::string>& fromLocale,
                    const char* fallback, std::size_t bufferSize) {
        if (intl.Has(key)) return intl.Text(key, fallback, bufferSize);
        std::string value = fromLocale.value_or(fallback);
        if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
        return value;
    };
    auto number = [&](const char* key, std::optional<int> fromLocale, int fallback) {
        if (intl.Has(key)) return intl.Int(key, fallback);
        return fromLocale.value_or(fallback);
    };
    auto format = std::make_unique<IntlFormat>();
    format->sShortDate = text("sShortDate", locale.sShortDate, "M/D/YY", 20);
    format->sDate = text("sDate", locale.sDate, "/", 5);
    format->iDate = number("iDate", locale.iDate, 0);
    format->sTime = text("sTime", locale.sTime, ":", 5);
    format->iTime = number("iTime", locale.iTime, 0);
    format->s1159 = text("s1159", locale.s1159, "am", 10);
    format->s2359 = text("s2359", locale.s2359, "pm", 10);
    format->iTLZero = number("itlzero", locale.iTLZero, 1);
    return format;
}

void LocaleText::ReadLanguage() {
    const platform::ProfileSection intl(m_winIni, kIntl);
    if (intl.Has("sLanguage")) {
        szLanguage = intl.Text("sLanguage", "ENU", 5);
        return;
    }
    const std::string name = platform::UserLocaleName("LC_MESSAGES");
    std::string language;
    if (!IsNoPreference(name)) {
        // Stops at the first character that is not a letter, so "pt_BR.UTF-8" gives "pt"; the
        // table in LanguageBase matches lower case only.
        for (char c : name) {
            if (!std::isalpha(static_cast<unsigned char>(c))) break;
            language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    szLanguage = language.empty() ? "ENU" : language.substr(0, 4);
}

std::vector<std::string> LocaleText::MonthNames() const {
    const int base = LanguageBase(szLanguage);
    std::vector<std::string> names;
    // For "de" the ids run from kIdMonthNames + 301 to kIdMonthNames + 312. The bases lie 100
    // apart, so the blocks of two languages do not overlap.
    for (int month = 1; month <= 12; ++month)
        names.emplace_back(resources::LoadString(resources::kIdMonthNames + base + month));
    return names;
}

}  // namespace schedule
