// The texts of an entry's next runs: the tool tip of its line and the entry
// dialog's line, in the default regional format.

#include "schedule/core/run_times_text.h"

#include <gtest/gtest.h>

#include "schedule/files/locale_text.h"
#include "tests/support/temp_folder.h"

using schedule::DayRule;
using testing_support::EnvGuard;

namespace {

// The time zone guard comes first among the members, so the zone is set before anything else in
// the fixture is built and stays set for the whole test body.
struct RunTimesTextTest : ::testing::Test {
    // Summer time begins on 31 March 2030.
    EnvGuard tz{"TZ", "GMT0BST,M3.5.0/1,M10.5.0"};
    testing_support::TempFolder dir;
    schedule::LocaleText text{dir / "WIN.INI"};

    // Turns a wall-clock time of 2030 in the test's zone into seconds since 1970. The seconds are
    // 1, not 0, and the cast fits because 2030 lies before the 32-bit limit of 2038.
    static std::int32_t At(int month, int day, int hour, int minute) {
        return static_cast<std::int32_t>(platform::FromLocal(2030, month, day, hour, minute, 1));
    }
};

TEST_F(RunTimesTextTest, ToolTipOfALine) {
    const schedule::TimedEntry daily{
        At(3, 30, 9, 0), At(4, 1, 18, 0), 'D', 1, "/bin/backup --all", "", '0', ""};
    // The clocks go forward between the first two runs, so they lie only 23 hours apart when the
    // time of day is kept. A fourth run on 2 April would fall after the end, 1 April at 18:00.
    EXPECT_EQ(EntryToolTip(daily, DayRule::KeepTimeOfDay, text),
              "Command Line: /bin/backup --all\n"
              "Frequency: Daily\n"
              "Ends: 04/01/30 at 06:00pm\n"
              "Next runs: 03/30/30 at 09:00am, 03/31/30 at 09:00am, 04/01/30 at 09:00am");
    // Whole days add 86400 seconds each: 09:00 on 30 March becomes 10:00 in summer time, and it
    // stays there on 1 April.
    EXPECT_EQ(EntryToolTip(daily, DayRule::WholeDays, text),
              "Command Line: /bin/backup --all\n"
              "Frequency: Daily\n"
              "Ends: 04/01/30 at 06:00pm\n"
              "Next runs: 03/30/30 at 09:00am, 03/31/30 at 10:00am, 04/01/30 at 10:00am");

    schedule::TimedEntry unknown = daily;
    // An unknown letter is shown as it stands and gives no step to a further run, so only the
    // stored time is listed, with the singular label.
    unknown.chFrequency = 'Q';
    EXPECT_EQ(EntryToolTip(unknown, DayRule::WholeDays, text),
              "Command Line: /bin/backup --all\n"
              "Frequency: Q\n"
              "Ends: 04/01/30 at 06:00pm\n"
              "Next run: 03/30/30 at 09:00am");
}

TEST_F(RunTimesTextTest, NextRuns) {
    struct Row {
        const char* name;
        std::vector<std::int32_t> times;
        const char* shown;
    } rows[] = {
        {"none", {}, "Next runs: none"},
        {"one", {At(3, 30, 9, 0)}, "Next run: 03/30/30 at 09:00am"},
        // The 12-hour time text " 10:05am" keeps no blank of its own.
        {"two",
         {At(3, 30, 0, 20), At(3, 31, 10, 5)},
         "Next runs: 03/30/30 at 12:20am, 03/31/30 at 10:05am"},
    };
    for (const auto& row : rows) EXPECT_EQ(NextRunsText(row.times, text), row.shown) << row.name;
}

}  // namespace
