// Reads arbitrary bytes as WIN.INI and makes date and time texts and month
// names from it, at the edges of every field.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "schedule/files/locale_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        std::string pattern = "/tmp/fuzz-locale-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    const std::string winIni = folder + "/WIN.INI";
    std::ofstream(winIni, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    schedule::LocaleText text(winIni);
    text.ReadLanguage();
    if (text.szLanguage.size() > 4) __builtin_trap();
    if (text.MonthNames().size() != 12) __builtin_trap();
    const auto format = text.ReadFormat();
    for (int year : {1970, 1999, 2000, 2009, 2038})
        for (int month : {1, 12}) (void)format->FormatDateText(month, month == 1 ? 1 : 31, year);
    for (int hour : {0, 9, 11, 12, 13, 23})
        for (int minute : {0, 5, 59}) (void)format->FormatTimeText(hour, minute);
    return 0;
}
