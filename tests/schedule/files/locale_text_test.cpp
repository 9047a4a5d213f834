/*
 * Checks how dates, times and month names are worded from three sources: the [intl] section of a
 * WIN.INI, the user's locale, and built-in defaults when both are silent. Most tests write
 * settings into a private folder, read a format or the language again, and compare the resulting
 * text. The language has to be read anew with ReadLanguage before a change shows in szLanguage and
 * MonthNames, while the Date and Time helpers read a fresh format on each call. The environment is
 * changed through guards, so a test's locale does not leak into the next one.
 */
#include "schedule/files/locale_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/profile.h"
#include "tests/support/temp_folder.h"

using schedule::IntlFromFormats;
using schedule::LanguageBase;
using schedule::LocaleText;
using testing_support::EnvGuard;
using testing_support::TempFolder;

// LC_ALL is C for each test, so the locale of the machine cannot change the expected defaults. A
// test that needs another locale sets a second guard inside its body; that one is destroyed first
// and brings C back before this one ends.
class LocaleTextTest : public ::testing::Test {
  protected:
    TempFolder dir;
    EnvGuard lcAll{"LC_ALL", "C"};
    LocaleText text{dir / "WIN.INI"};

    // Writes the whole file anew, so keys of one table row do not carry over into the next; a key
    // left out falls back to its default.
    void Intl(const std::string& values) { dir.Write("WIN.INI", "[intl]\n" + values); }
    /// The texts of a format read now.
    std::string Date(int month, int day, int year) {
        return text.ReadFormat()->FormatDateText(month, day, year);
    }
    std::string Time(int hour, int minute) {
        return text.ReadFormat()->FormatTimeText(hour, minute);
    }
};

TEST_F(LocaleTextTest, DefaultsWithoutAnySetting) {
    EXPECT_EQ(Date(7, 4, 1996), "07/04/96");
    EXPECT_EQ(Time(9, 5), "09:05am");
    // The short year is the year modulo 100 without a leading zero: 2005 gives 5, while month and
    // day are padded to two digits.
    EXPECT_EQ(Date(1, 15, 2005), "01/15/5");
}

// A WIN.INI that is no file gives the defaults at once: a link to /dev/zero
// would be read for as long as memory lasts, a FIFO for ever.
TEST_F(LocaleTextTest, WinIniThatIsNoFileGivesTheDefaults) {
    std::filesystem::create_symlink("/dev/zero", dir / "WIN.INI");
    EXPECT_EQ(Date(7, 4, 1996), "07/04/96");
    // The link has to go first, as mkfifo fails on a name that exists.
    std::filesystem::remove(dir / "WIN.INI");
    ASSERT_EQ(mkfifo((dir / "WIN.INI").c_str(), 0600), 0);
    EXPECT_EQ(Time(9, 5), "09:05am");
    text.ReadLanguage();
    EXPECT_EQ(text.szLanguage, "ENU");
}

// iDate picks the order: 0 is month first, 1 day first, 2 year first, and an unknown value such as
// 3 gives an empty text. The separator comes from sDate, not from the pattern: M/d/yyyy with
// sDate=- gives 07-04-1996, and the single M and d are still padded.
TEST_F(LocaleTextTest, DateOrdersAndYears) {
    struct Row {
        const char* settings;
        const char* expected;
    } rows[] = {
        {"sShortDate=dd.MM.yyyy\nsDate=.\niDate=1\n", "04.07.1996"},
        {"sShortDate=yy/MM/dd\niDate=2\n", "96/07/04"},
        {"sShortDate=M/d/y\n", "07/04/1996"},  // y is the last character
        {"sShortDate=M/d/yyyy\nsDate=-\n", "07-04-1996"},
        {"iDate=3\n", ""},
    };
    for (const auto& row : rows) {
        Intl(row.settings);
        EXPECT_EQ(Date(7, 4, 1996), row.expected) << row.settings;
    }
}

// In the 12-hour form a morning hour without a leading zero gets a blank in front, an afternoon
// hour does not: 10:15 gives " 10:15am", but 22:00 gives "10:00pm". Hour 0 is shown as 12. The
// 24-hour form still appends the s1159 or s2359 text, so the plain "17:45" needs both set empty,
// and the last row keeps its "am".
TEST_F(LocaleTextTest, TimeForms) {
    struct Row {
        const char* settings;
        int hour, minute;
        const char* expected;
    } rows[] = {
        {"itlzero=1\n", 14, 30, "02:30pm"},
        {"itlzero=1\n", 22, 0, "10:00pm"},
        {"itlzero=1\n", 12, 0, "12:00pm"},
        {"itlzero=1\n", 10, 15, " 10:15am"},
        {"itlzero=1\n", 0, 20, " 12:20am"},
        {"itlzero=0\n", 9, 5, " 9:05am"},
        {"itlzero=0\n", 14, 30, "2:30pm"},
        {"iTime=1\ns1159=\ns2359=\nitlzero=1\n", 9, 5, "09:05"},
        {"iTime=1\ns1159=\ns2359=\nitlzero=1\n", 17, 45, "17:45"},
        {"iTime=1\nitlzero=0\nsTime=.\n", 7, 3, "7.03am"},
    };
    for (const auto& row : rows) {
        Intl(row.settings);
        EXPECT_EQ(Time(row.hour, row.minute), row.expected)
            << row.settings << row.hour << ":" << row.minute;
    }
}

// A format keeps the settings it was read with; the next reading has the
// change.
TEST_F(LocaleTextTest, ChangesShowAtTheNextReading) {
    const auto before = text.ReadFormat();
    ASSERT_TRUE(platform::WriteProfileText(dir / "WIN.INI", "intl", "iDate", "1"));
    EXPECT_EQ(before->FormatDateText(7, 4, 1996), "07/04/96");
    EXPECT_EQ(Date(7, 4, 1996), "04/07/96");
}

TEST_F(LocaleTextTest, LanguageAndMonthNames) {
    EXPECT_EQ(text.szLanguage, "enu");
    text.ReadLanguage();
    EXPECT_EQ(text.szLanguage, "ENU");
    EXPECT_EQ(text.MonthNames().front(), "January");

    Intl("sLanguage=deu\n");
    text.ReadLanguage();
    EXPECT_EQ(text.szLanguage, "deu");
    EXPECT_EQ(text.MonthNames()[2], "März");
    // Codes are compared with case, so DEU is kept as the language but finds no German names and
    // falls back to English.
    Intl("sLanguage=DEU\n");
    text.ReadLanguage();
    EXPECT_EQ(text.MonthNames()[2], "March");
    // A longer value is cut to four characters, and "hung" is not taken for "hun": the month names
    // are English.
    Intl("sLanguage=hungarian\n");
    text.ReadLanguage();
    EXPECT_EQ(text.szLanguage, "hung");
    EXPECT_EQ(text.MonthNames()[11], "December");

    // With no sLanguage in the file, the language comes from the locale's name: de_DE.UTF-8 gives
    // "de".
    dir.Write("WIN.INI", "");
    EnvGuard lang("LC_ALL", "de_DE.UTF-8");
    text.ReadLanguage();
    EXPECT_EQ(text.szLanguage, "de");
}

// Codes match exactly and with case. An unknown code, an upper-case one and an empty one share the
// base of English, 100.
TEST(LanguageBaseTest, Table) {
    struct Row {
        const char* code;
        int base;
    } rows[] = {{"en", 100},   {"esp", 200},  {"deu", 300},  {"fra", 400},  {"fin", 500},
                {"nld", 600},  {"dan", 700},  {"sve", 800},  {"sky", 900},  {"ptb", 1000},
                {"nor", 1100}, {"ita", 1200}, {"isl", 1300}, {"hun", 1400}, {"ENU", 100},
                {"DEU", 100},  {"x", 100},    {"", 100}};
    for (const auto& row : rows) EXPECT_EQ(LanguageBase(row.code), row.base) << row.code;
}

TEST(IntlFromFormatsTest, DerivesFromLocaleFormats) {
    // %r names a 12-hour time without showing a separator of its own, yet ":" is expected, as in
    // its usual expansion %I:%M:%S.
    auto us = IntlFromFormats("%m/%d/%Y", "%r", "AM", "PM");
    EXPECT_EQ(us.sShortDate, "MM/dd/yyyy");
    EXPECT_EQ(us.sDate, "/");
    EXPECT_EQ(us.iDate, 0);
    EXPECT_EQ(us.iTime, 0);
    EXPECT_EQ(us.iTLZero, 1);
    EXPECT_EQ(us.sTime, ":");
    EXPECT_EQ(us.s1159, "AM");

    auto de = IntlFromFormats("%d.%m.%Y", "%T", "", "");
    EXPECT_EQ(de.sShortDate, "dd.MM.yyyy");
    EXPECT_EQ(de.sDate, ".");
    EXPECT_EQ(de.iDate, 1);
    EXPECT_EQ(de.iTime, 1);
    EXPECT_EQ(de.s2359, "");

    // %k pads the hour with a blank instead of a zero, hence iTLZero 0, and the separator is the
    // character between hour and minute.
    auto iso = IntlFromFormats("%Y-%m-%d", "%k.%M", "", "");
    EXPECT_EQ(iso.iDate, 2);
    EXPECT_EQ(iso.sTime, ".");
    EXPECT_EQ(iso.iTLZero, 0);
}

// The user's real locale, built for the test from the system's locale
// sources into a private folder (LOCPATH); the C locale gives no preference.
TEST_F(LocaleTextTest, UsesTheUserLocaleWhenWinIniIsSilent) {
    EXPECT_FALSE(schedule::IntlFromUserLocale().iDate.has_value());
    const auto locales = dir / "locales";
    std::filesystem::create_directories(locales);
    const std::string build =
        "localedef -i de_DE -f UTF-8 " + (locales / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    // A machine without localedef or the German sources skips the rest of the test instead of
    // failing it.
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    EnvGuard locpath("LOCPATH", locales.string());
    EnvGuard lang("LC_ALL", "de_DE.UTF-8");
    ASSERT_TRUE(schedule::IntlFromUserLocale().iDate.has_value());
    EXPECT_EQ(Date(7, 4, 1996), "04.07.1996");
    EXPECT_EQ(Time(9, 5), "09:05");
    EXPECT_EQ(Time(17, 45), "17:45");
}
