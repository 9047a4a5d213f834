/*
 * Finds the user's locale name in the environment and reads that locale's time formats, leaving
 * the process's own locale unchanged.
 */
#include "platform/user_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace platform {

std::string UserLocaleName(const char* category) {
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to nothing counts as unset, and the next one is asked.
        if (value && *value) return value;
    }
    return {};
}

std::optional<TimeFormats> LocaleTimeFormats(const std::string& name) {
    locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
    TimeFormats formats{nl_langinfo_l(D_FMT, locale), nl_langinfo_l(T_FMT, locale),
                        nl_langinfo_l(AM_STR, locale), nl_langinfo_l(PM_STR, locale)};
    // nl_langinfo_l's pointers need a living locale, so `formats` is filled first.
    freelocale(locale);
    return formats;
}

}  // namespace platform
