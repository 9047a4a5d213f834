#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/support/temp_folder.h"

using testing_support::EnvGuard;

TEST(LocalTime, ConvertsBothWaysInZone) {
    EnvGuard tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
    platform::LocalFields f;
    ASSERT_TRUE(platform::ToLocal(836485500, f));  // 1996-07-04 13:05 UTC
    EXPECT_EQ(f.year, 1996);
    EXPECT_EQ(f.month, 7);
    EXPECT_EQ(f.day, 4);
    EXPECT_EQ(f.hour, 9);
    EXPECT_EQ(f.minute, 5);
    EXPECT_EQ(f.weekday, 4);
    EXPECT_EQ(platform::FromLocal(1996, 7, 4, 9, 5, 0), 836485500);
}

// A converter looks at the zone when it is made, as ToLocal does for every
// time: a TZ changed since the last conversion is seen.
TEST(LocalTime, ConverterReadsTheZoneWhenMade) {
    EnvGuard tz("TZ", "UTC0");
    platform::LocalFields f;
    ASSERT_TRUE(platform::ToLocal(836485500, f));  // 1996-07-04 13:05 UTC
    EXPECT_EQ(f.hour, 13);
    setenv("TZ", "JST-9", 1);  // the guard puts the old value back
    const platform::LocalConverter converter;
    ASSERT_TRUE(converter.ToLocal(836485500, f));
    EXPECT_EQ(f.day, 4);
    EXPECT_EQ(f.hour, 22);
    EXPECT_EQ(f.minute, 5);
}

TEST(LocalTime, NormalisesAndRefusesOutOfRange) {
    EnvGuard tz("TZ", "UTC0");
    // Day 31 of April is 1 May; minute 75 is a quarter past the next hour.
    EXPECT_EQ(platform::FromLocal(1997, 4, 31, 10, 75, 0),
              platform::FromLocal(1997, 5, 1, 11, 15, 0));
    EXPECT_EQ(platform::FromLocal(2040, 1, 1, 0, 0, 0), -1);
    EXPECT_EQ(platform::FromLocal(96, 1, 1, 0, 0, 0), -1);  // a two-digit year
    EXPECT_EQ(platform::FromLocal(2038, 1, 19, 3, 14, 7), platform::kTimeMax);
}

// Daylight saving in 1996 (US rules of the time): on 7 April the clock went
// from 02:00 EST to 03:00 EDT, on 27 October from 02:00 EDT back to 01:00 EST.
TEST(LocalTime, DaylightSavingGapAndOverlap) {
    EnvGuard tz("TZ", "EST5EDT,M4.1.0,M10.5.0");
    struct Row {
        const char* name;
        int month, day, hour, minute;
        std::int64_t expected;
        std::int64_t askedBefore;  ///< a conversion made just before, in the other season
    };
    const Row rows[] = {
        {"before the gap", 4, 7, 1, 30, 828858600, 0},
        {"in the gap: an hour later on the wall", 4, 7, 2, 30, 828862200, 0},
        {"after the gap", 4, 7, 3, 30, 828862200, 0},
        {"in the overlap: its first showing, in daylight time", 10, 27, 1, 30, 846394200, 0},
        {"in the overlap, after a winter time was converted", 10, 27, 1, 30, 846394200, 1},
        {"after the overlap", 10, 27, 2, 30, 846401400, 0},
    };
    for (const auto& row : rows) {
        // The C library's own guess depends on the conversion before.
        platform::FromLocal(1996, row.askedBefore ? 1 : 7, 1, 12, 0, 0);
        EXPECT_EQ(platform::FromLocal(1996, row.month, row.day, row.hour, row.minute, 0),
                  row.expected)
            << row.name;
    }
}

TEST(Calendar, DaysInMonth) {
    struct Row {
        int year, month, days;
    } rows[] = {{2023, 1, 31}, {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28},
                {2000, 2, 29}, {2023, 4, 30}, {2023, 12, 31}};
    for (const auto& row : rows)
        EXPECT_EQ(platform::DaysInMonth(row.year, row.month), row.days)
            << row.year << "-" << row.month;
}

TEST(SystemClock, ShowsANewSecondFromItsFirstMoment) {
    // Right after the wall clock turns to a new second, Now() gives that second
    // (a coarse clock would still give the last one for some milliseconds).
    timespec start{};
    clock_gettime(CLOCK_REALTIME, &start);
    timespec now = start;
    while (now.tv_sec == start.tv_sec) clock_gettime(CLOCK_REALTIME, &now);
    EXPECT_GE(platform::SystemClock().Now(), static_cast<std::int64_t>(now.tv_sec));
}
