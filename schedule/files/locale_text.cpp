#include "schedule/files/locale_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/file_io.h"
#include "platform/profile.h"
#include "schedule/resources/strings.h"

namespace schedule {
namespace {

constexpr const char* kIntl = "intl";

std::string Printf(const char* format, auto... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

/// The name of the user's locale for a category, as setlocale would pick it.
std::string UserLocaleName(const char* category) {
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

bool IsNoPreference(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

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
    if (intl.iTime) {
        intl.s1159 = std::string(am);
        intl.s2359 = std::string(pm);
    }
    return intl;
}

LocaleIntl IntlFromUserLocale() {
    const std::string name = UserLocaleName("LC_TIME");
    if (IsNoPreference(name)) return {};
    locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return {};
    auto intl = IntlFromFormats(nl_langinfo_l(D_FMT, locale), nl_langinfo_l(T_FMT, locale),
                                nl_langinfo_l(AM_STR, locale), nl_langinfo_l(PM_STR, locale));
    freelocale(locale);
    return intl;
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
    for (const auto& b : kBases)
        if (code[0] == b.first && code[1] == b.second) return b.base;
    return 100;
}

LocaleText::LocaleText(std::filesystem::path winIni) : m_winIni(std::move(winIni)) {}

LocaleText::IntlValues LocaleText::ReadIntl() const {
    const LocaleIntl locale = IntlFromUserLocale();
    auto text = [&](const char* key, const std::optional<std::string>& fromLocale,
                    const char* fallback, std::size_t bufferSize) {
        if (platform::HasProfileKey(m_winIni, kIntl, key))
            return platform::GetProfileText(m_winIni, kIntl, key, fallback, bufferSize);
        std::string value = fromLocale.value_or(fallback);
        if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
        return value;
    };
    auto number = [&](const char* key, std::optional<int> fromLocale, int fallback) {
        if (platform::HasProfileKey(m_winIni, kIntl, key))
            return platform::GetProfileInt(m_winIni, kIntl, key, fallback);
        return fromLocale.value_or(fallback);
    };
    IntlValues v;
    v.sShortDate = text("sShortDate", locale.sShortDate, "M/D/YY", 20);
    v.sDate = text("sDate", locale.sDate, "/", 5);
    v.iDate = number("iDate", locale.iDate, 0);
    v.sTime = text("sTime", locale.sTime, ":", 5);
    v.iTime = number("iTime", locale.iTime, 0);
    v.s1159 = text("s1159", locale.s1159, "am", 10);
    v.s2359 = text("s2359", locale.s2359, "pm", 10);
    v.iTLZero = number("itlzero", locale.iTLZero, 1);
    return v;
}

const LocaleText::IntlValues& LocaleText::Intl() const {
    // Read afresh whenever WIN.INI or the locale's name has changed since the
    // last call; while the settings are held, only the first call looks.
    if (m_held && m_heldChecked && m_cache) return *m_cache;
    Stamp stamp;
    stamp.locale = UserLocaleName("LC_TIME");
    stamp.file = platform::StampOf(m_winIni);
    if (!m_cache || !(stamp == m_stamp)) {
        m_cache = ReadIntl();
        m_stamp = stamp;
    }
    m_heldChecked = m_held;
    return *m_cache;
}

void LocaleText::BeginHold() const {
    m_held = true;
    m_heldChecked = false;
}

void LocaleText::EndHold() const {
    m_held = false;
    m_heldChecked = false;
}

std::string LocaleText::FormatDateText(int month, int day, int year) const {
    const IntlValues& intl = Intl();
    const std::string& shortDate = intl.sShortDate;
    // A shortened year when the first y is followed by exactly one more
    // character that is not a y ("yy", "y." ...).
    const auto y = shortDate.find_first_of("yY");
    if (y != std::string::npos && y + 1 < shortDate.size() &&
        (y + 2 >= shortDate.size() ||
         std::tolower(static_cast<unsigned char>(shortDate[y + 2])) != 'y')) {
        year -= year >= 2000 ? 2000 : 1900;
    }
    const char* sep = intl.sDate.c_str();
    switch (intl.iDate) {
        case 0:
            return Printf("%02d%s%02d%s%d", month, sep, day, sep, year);
        case 1:
            return Printf("%02d%s%02d%s%d", day, sep, month, sep, year);
        case 2:
            return Printf("%d%s%02d%s%02d", year, sep, month, sep, day);
        default:
            return {};
    }
}

std::string LocaleText::FormatTimeText(int hour, int minute) const {
    const IntlValues& intl = Intl();
    const bool clock24 = intl.iTime == 1;
    const char* suffix = hour < 12 ? intl.s1159.c_str() : intl.s2359.c_str();
    int shown = hour;
    if (!clock24) {
        if (hour >= 12) shown -= 12;
        if (shown == 0) shown = 12;
    }
    const char* sep = intl.sTime.c_str();
    if (shown < 10 && intl.iTLZero == 1) return Printf("%02d%s%02d%s", shown, sep, minute, suffix);
    if (!clock24 && hour < 12) return Printf(" %d%s%02d%s", shown, sep, minute, suffix);
    return Printf("%d%s%02d%s", shown, sep, minute, suffix);
}

void LocaleText::ReadLanguage() {
    if (platform::HasProfileKey(m_winIni, kIntl, "sLanguage")) {
        szLanguage = platform::GetProfileText(m_winIni, kIntl, "sLanguage", "ENU", 5);
        return;
    }
    const std::string name = UserLocaleName("LC_MESSAGES");
    std::string language;
    if (!IsNoPreference(name)) {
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
    for (int month = 1; month <= 12; ++month)
        names.emplace_back(resources::LoadString(resources::kIdMonthNames + base + month));
    return names;
}

}  // namespace schedule
