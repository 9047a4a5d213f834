#include "platform/clock.h"

#include <gtest/gtest.h>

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

TEST(LocalTime, NormalisesAndRefusesOutOfRange) {
    EnvGuard tz("TZ", "UTC0");
    // Day 31 of April is 1 May; minute 75 is a quarter past the next hour.
    EXPECT_EQ(platform::FromLocal(1997, 4, 31, 10, 75, 0),
              platform::FromLocal(1997, 5, 1, 11, 15, 0));
    EXPECT_EQ(platform::FromLocal(2040, 1, 1, 0, 0, 0), -1);
    EXPECT_EQ(platform::FromLocal(96, 1, 1, 0, 0, 0), -1);  // a two-digit year
    EXPECT_EQ(platform::FromLocal(2038, 1, 19, 3, 14, 7), platform::kTimeMax);
}
