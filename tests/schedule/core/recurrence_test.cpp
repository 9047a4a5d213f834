/*
 * Checks recurrence by comparing booked times with times written as local dates, and the calendar
 * walks with a plain day-by-day search. Those dates become seconds through whatever TZ is in
 * force, so the zone has to be set before an expected time is computed. One group of tests sends
 * an entry through the run list, as a finished run would; the others call the booking functions
 * directly. Two day rules are contrasted: whole days add multiples of 86400 seconds, so the clock
 * reading shifts when summer time changes, while keeping the time of day holds the reading and
 * lets the number of seconds vary.
 */
#include "schedule/core/recurrence.h"

#include <gtest/gtest.h>

#include "tests/schedule/core/run_list_fixture.h"

using platform::FromLocal;
using schedule::BookLoadedEntry;
using schedule::RebookAfterRun;
using testing_support::EnvGuard;

namespace {

// US Eastern rules: summer time from the second Sunday of March to the first
// Sunday of November (3 November in 1996).
constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

// The seconds default to 1, so At(1996, 7, 4, 10, 0) is 10:00:01. Inputs and expectations both
// carry that second, so differences between them stay whole minutes. The result is narrowed to 32
// bits, so dates must stay before 19 January 2038; the latest one used is 1 January 2038.
std::int32_t At(int y, int mo, int d, int h, int mi, int s = 1) {
    return static_cast<std::int32_t>(FromLocal(y, mo, d, h, mi, s));
}

}  // namespace

// Members are built before a test body starts, so each At() in a body already converts under the
// Eastern rules. GoogleTest makes a new fixture for each test, so neither the run list nor the
// clock setting carries over from one test to another.
class RecurrenceTest : public ::testing::Test, public RunListFixture {
  protected:
    EnvGuard tz{"TZ", kEastern};
    // Starts at 0. Tests that bring entries forward set it to the same moment they pass as the
    // load time, so the two agree.
    platform::SetClock clock{0};

    /// Runs the entry as the dispatcher would and gives the booked times.
    std::vector<std::int32_t> RunOnce(const schedule::TimedEntry& entry) {
        // Table tests call this once per row. Without the clearing, the entry rebooked for one row
        // would still be listed in the next.
        runList.Clear();
        runList.AddEntry(entry);
        // The head entry has to be loaded before it is removed, because RebookAfterRun receives
        // only the list and no entry. After the removal the list is empty, so whatever Times()
        // returns was put there by the rebooking.
        runList.LoadHeadEntry();
        runList.RemoveEntryAt(0);
        RebookAfterRun(runList);
        return Times();
    }
    // Bypasses the run list. The optional answer becomes a vector of one or no times, so that a
    // dropped entry reads as empty, the same form RunOnce gives. No day rule is passed, so the
    // default one applies.
    std::vector<std::int32_t> Load(const schedule::TimedEntry& entry, std::int64_t loadTime) {
        const auto booked = BookLoadedEntry(entry.tNextRun, entry.tEnd, entry.chFrequency, loadTime,
                                            clock, platform::LocalConverter());
        return booked ? std::vector<std::int32_t>{*booked} : std::vector<std::int32_t>{};
    }
};

// Calendar letters step in units of 86400 seconds here. Daily from 2 November 10:00 summer time
// lands on 3 November at 09:00, since that date has 25 hours. Month end behaves like one day
// forward and then a walk to the last day: 15 January gives 31 January, but 31 January passes into
// February and gives the 28th.
TEST_F(RecurrenceTest, RebookAfterRunByLetter) {
    struct Row {
        const char* name;
        char letter;
        std::int32_t from;
        std::int32_t to;
    } rows[] = {
        {"every minute", 'M', At(1996, 7, 4, 10, 0), At(1996, 7, 4, 10, 1)},
        {"every 15 minutes", 'F', At(1996, 7, 4, 10, 0), At(1996, 7, 4, 10, 15)},
        {"hourly", 'H', At(1996, 7, 4, 23, 30), At(1996, 7, 5, 0, 30)},
        {"daily", 'D', At(1996, 7, 4, 10, 0), At(1996, 7, 5, 10, 0)},
        {"daily across the end of summer time", 'D', At(1996, 11, 2, 10, 0), At(1996, 11, 3, 9, 0)},
        {"weekdays from friday", 'K', At(1996, 7, 5, 10, 0), At(1996, 7, 8, 10, 0)},
        {"weekdays from monday", 'K', At(1996, 7, 8, 10, 0), At(1996, 7, 9, 10, 0)},
        {"weekly", 'W', At(1996, 7, 4, 10, 0), At(1996, 7, 11, 10, 0)},
        // Summer time begins on 9 March 1997 under these rules: whole-day steps
        // then land an hour later on the clock.
        {"monthly on the 31st skips february", 'T', At(1997, 1, 31, 10, 0), At(1997, 3, 31, 11, 0)},
        {"monthly on the 29th of january 1997", 'T', At(1997, 1, 29, 10, 0),
         At(1997, 3, 29, 11, 0)},
        {"monthly on the 15th", 'T', At(1997, 1, 15, 10, 0), At(1997, 2, 15, 10, 0)},
        {"month end from 31 january", 'E', At(1997, 1, 31, 10, 0), At(1997, 2, 28, 10, 0)},
        {"month end in a leap year", 'E', At(1996, 1, 31, 10, 0), At(1996, 2, 29, 10, 0)},
        {"month end from february", 'E', At(1997, 2, 28, 10, 0), At(1997, 3, 31, 11, 0)},
        {"month end from the 15th", 'E', At(1997, 1, 15, 10, 0), At(1997, 1, 31, 10, 0)},
    };
    // Each expectation is a list of exactly one time, so a row also fails if the entry is booked
    // twice or not at all.
    for (const auto& row : rows)
        EXPECT_EQ(RunOnce(Entry(row.from, row.letter)), std::vector<std::int32_t>{row.to})
            << row.name;
}

// The end is inclusive: a next run equal to it is booked, and one a single second later is not.
// With an hourly entry at t, the next run is t + 3600, so an end of t + 3600 keeps the entry and t
// + 3599 removes it.
TEST_F(RecurrenceTest, EntriesThatLeaveAfterTheirRun) {
    const std::int32_t t = At(1996, 7, 4, 10, 0);
    EXPECT_EQ(RunOnce(Entry(t, 'H', t + 3600)), std::vector<std::int32_t>{t + 3600})
        << "next equals end";
    EXPECT_TRUE(RunOnce(Entry(t, 'H', t + 3599)).empty()) << "next one second past end";
    EXPECT_TRUE(RunOnce(Entry(t, 'O')).empty()) << "once";
    // A letter without a rule gives no next run, so the entry leaves just as a single run does.
    EXPECT_TRUE(RunOnce(Entry(t, 'Q')).empty()) << "unknown letter";
    // An advance past the largest time ends the entry instead of wrapping.
    EXPECT_TRUE(RunOnce(Entry(platform::kTimeMax - 100, 'D', platform::kTimeMax)).empty());
}

TEST_F(RecurrenceTest, RebookKeepsTheDerivedDescription) {
    // Called for the entry it leaves in the list; the returned times are not needed.
    RunOnce(Entry(At(1996, 7, 4, 10, 0), 'D'));
    EXPECT_EQ(Stored().szDescription, "true");
}

// The booked time is the first one strictly later than the load. Hourly loaded at t + 3600
// therefore gives t + 7200, not the run falling at that very second. 4 July 1996 is a Thursday, so
// the weekday row passes Friday's run at 10:00, reaches Saturday and moves on to Monday the 8th.
TEST_F(RecurrenceTest, LoadBringsPastTimesForward) {
    const std::int32_t t = At(1996, 7, 4, 10, 0);
    struct Row {
        const char* name;
        char letter;
        std::int64_t load;
        std::int32_t expected;
    } rows[] = {
        {"daily, a day and 30 minutes late", 'D', t + 86400 + 1800, t + 2 * 86400},
        {"hourly, exactly one period late", 'H', t + 3600, t + 7200},
        {"future time unchanged", 'H', t - 10, t},
        {"every minute", 'M', t + 61, t + 120},
        {"weekdays landing on saturday", 'K', At(1996, 7, 5, 11, 0), At(1996, 7, 8, 10, 0)},
        {"monthly keeps its day", 'T', At(1996, 7, 20, 0, 0), At(1996, 8, 4, 10, 0)},
        {"month end walks to the last day", 'E', At(1996, 7, 4, 11, 0), At(1996, 7, 31, 10, 0)},
        {"month end already on a last day", 'E', At(1996, 7, 30, 11, 0), At(1996, 7, 31, 10, 0)},
    };
    for (const auto& row : rows) {
        // Keeps the clock and the load argument in step for this row.
        clock.Set(row.load);
        EXPECT_EQ(Load(Entry(t, row.letter), row.load), std::vector<std::int32_t>{row.expected})
            << row.name;
    }
}

// The end is compared with the load time, not with the booked time. An end of t + 4 drops an entry
// loaded at t + 5, while an end of t + 10 keeps it even though its next daily run, t + 86400, lies
// beyond that end.
TEST_F(RecurrenceTest, LoadDropsWhatIsOver) {
    const std::int32_t t = At(1996, 7, 4, 10, 0);
    clock.Set(t + 5);
    EXPECT_TRUE(Load(Entry(t, 'O'), t + 5).empty()) << "once, time passed";
    EXPECT_EQ(Load(Entry(t + 60, 'O'), t + 5), std::vector<std::int32_t>{t + 60}) << "once, future";
    // The run at t + 60 is still ahead of the load, yet the entry is dropped because its end, t,
    // has passed.
    EXPECT_TRUE(Load(Entry(t + 60, 'O', t), t + 5).empty()) << "once, load after end";
    EXPECT_TRUE(Load(Entry(t, 'D', t + 4), t + 5).empty()) << "load after end";
    // Loaded before its end, brought forward past it: kept for one last run.
    EXPECT_EQ(Load(Entry(t, 'D', t + 10), t + 5), std::vector<std::int32_t>{t + 86400});
    // Brought forward past the largest time: the entry ends.
    clock.Set(platform::kTimeMax - 10);
    // One weekly step is 604800 seconds and only 100 are left before the largest time, so no run
    // after the load can be represented.
    EXPECT_TRUE(
        Load(Entry(platform::kTimeMax - 100, 'W', platform::kTimeMax), platform::kTimeMax - 10)
            .empty());
}

// With the time of day kept, the calendar frequencies run on the next date
// their rule gives at the local time of day of the entry's time. Expected
// times are written from unambiguous local times, so that a time the clock
// skips or shows twice is stated independently of the conversion under test.
namespace {

// In this notation a positive offset lies west of Greenwich, and a change without a stated hour
// happens at 02:00. London moves forward at 01:00 and back at 02:00.
constexpr const char* kLondon = "GMT0BST,M3.5.0/1,M10.5.0";
// Summer time is only 30 minutes ahead here, which exposes a conversion that assumes changes of a
// full hour.
constexpr const char* kLordHowe = "LHST-10:30LHDT-11,M10.1.0,M4.1.0";
// The spring change comes at 00:00, so on that Sunday the clock goes from 23:59:59 to 01:00:00 and
// the date has no midnight.
constexpr const char* kSaoPaulo = "BRT3BRST,M10.3.0/0,M2.3.0/0";

// Holds the fields of a local time instead of seconds, because a table may list rows for several
// zones before any of those zones is set. Time() must be called only once the row's zone is in
// force.
struct Wall {
    int year, month, day, hour, minute;
    // On 3 November 1996, 00:30 plus 3600 is the first 01:30, still in summer time, and plus 7200
    // is the second, in standard time.
    std::int32_t plus = 0;  ///< seconds added, to reach a time the clock shows twice
    std::int32_t Time() const { return At(year, month, day, hour, minute) + plus; }
};
Wall L(int year, int month, int day, int hour, int minute, std::int32_t plus = 0) {
    return {year, month, day, hour, minute, plus};
}

}  // namespace

// Runs each entry under both rules from the same start. From 9 March 1996 at 09:00, whole days add
// 86400 seconds and reach 10:00 on the 10th; keeping the time of day adds 82800 and reaches 09:00.
TEST(KeepTimeOfDay, NextRunByLetter) {
    using schedule::DayRule;
    struct Row {
        const char* name;
        const char* zone;
        char letter;
        Wall from;
        Wall kept;
        Wall wholeDays;  ///< the default rule, for contrast
    } rows[] = {
        {"daily across the spring change", kEastern, 'D', L(1996, 3, 9, 9, 0), L(1996, 3, 10, 9, 0),
         L(1996, 3, 10, 10, 0)},
        {"daily across the autumn change", kEastern, 'D', L(1996, 11, 2, 9, 0),
         L(1996, 11, 3, 9, 0), L(1996, 11, 3, 8, 0)},
        // 02:30 is skipped on 10 March: it runs where a typed 02:30 lands.
        {"daily at a skipped time", kEastern, 'D', L(1996, 3, 9, 2, 30), L(1996, 3, 10, 3, 30),
         L(1996, 3, 10, 3, 30)},
        // The schedule keeps the moment alone: after the run at 03:30 the
        // entry's time of day is 03:30.
        {"daily after a run at a moved time", kEastern, 'D', L(1996, 3, 10, 3, 30),
         L(1996, 3, 11, 3, 30), L(1996, 3, 11, 3, 30)},
        // 01:30 comes twice on 3 November: the first is 00:30 plus an hour.
        {"daily at a repeated time runs at its first showing", kEastern, 'D', L(1996, 11, 2, 1, 30),
         L(1996, 11, 3, 0, 30, 3600), L(1996, 11, 3, 0, 30, 3600)},
        {"daily from the second showing goes to the next date", kEastern, 'D',
         L(1996, 11, 3, 0, 30, 7200), L(1996, 11, 4, 1, 30), L(1996, 11, 4, 1, 30)},
        {"weekdays from friday across the spring change", kEastern, 'K', L(1996, 3, 8, 10, 0),
         L(1996, 3, 11, 10, 0), L(1996, 3, 11, 11, 0)},
        {"weekly across the autumn change", kEastern, 'W', L(1996, 10, 28, 10, 0),
         L(1996, 11, 4, 10, 0), L(1996, 11, 4, 9, 0)},
        {"month end from a leap day across the spring change", kEastern, 'E', L(1996, 2, 29, 10, 0),
         L(1996, 3, 31, 10, 0), L(1996, 3, 31, 11, 0)},
        {"hourly stays a step of an hour", kEastern, 'H', L(1996, 11, 3, 0, 30, 3600),
         L(1996, 11, 3, 0, 30, 7200), L(1996, 11, 3, 0, 30, 7200)},
        // Whole days jump over 27 March 2022 (to the 28th at 00:30) and come back
        // to the 27th, at 00:30, in April.
        {"monthly near midnight keeps a month that has its day", kLondon, 'T',
         L(2022, 2, 27, 23, 30), L(2022, 3, 27, 23, 30), L(2022, 4, 27, 0, 30)},
        // Whole days run on 30 October at 00:30 and again at 23:30.
        {"monthly near midnight runs once on a date", kLondon, 'T', L(2022, 10, 30, 0, 30),
         L(2022, 11, 30, 0, 30), L(2022, 10, 30, 23, 30)},
        {"lord howe: daily across the half-hour change", kLordHowe, 'D', L(2023, 9, 30, 8, 0),
         L(2023, 10, 1, 8, 0), L(2023, 10, 1, 8, 30)},
        {"lord howe: daily at a skipped time", kLordHowe, 'D', L(2023, 9, 30, 2, 15),
         L(2023, 10, 1, 2, 45), L(2023, 10, 1, 2, 45)},
        // 01:30 to 02:00 comes twice on 2 April: 01:45 first is 01:15 plus 30 minutes.
        {"lord howe: daily at a repeated time", kLordHowe, 'D', L(2023, 4, 1, 1, 45),
         L(2023, 4, 2, 1, 15, 1800), L(2023, 4, 2, 1, 15, 1800)},
        {"a date without midnight", kSaoPaulo, 'D', L(2001, 10, 20, 0, 30), L(2001, 10, 21, 1, 30),
         L(2001, 10, 21, 1, 30)},
    };
    for (const auto& row : rows) {
        // Has to come before the Time() calls below, which convert the row's fields in this zone.
        EnvGuard tz{"TZ", row.zone};
        schedule::TimedEntry entry;
        entry.tNextRun = row.from.Time();
        entry.chFrequency = row.letter;
        EXPECT_EQ(schedule::NextRunAfter(entry, DayRule::KeepTimeOfDay), row.kept.Time())
            << row.name;
        EXPECT_EQ(schedule::NextRunAfter(entry, DayRule::WholeDays), row.wholeDays.Time())
            << row.name << ", whole days";
    }
}

// The clock stays at 0 while the load time varies by row, so the expected bookings follow the load
// argument alone. For the 31st loaded on 15 April, the March date has passed and April has no
// 31st, which leaves 31 May. In the last row the next 31st is in January 2038, beyond the range of
// 32-bit seconds.
TEST(KeepTimeOfDay, LoadBringsPastTimesForwardToTheTimeOfDay) {
    EnvGuard tz{"TZ", kEastern};
    const platform::SetClock clock(0);
    struct Row {
        const char* name;
        char letter;
        Wall from;
        Wall load;
        // Empty when the entry is expected to be dropped.
        std::optional<Wall> booked;
        std::int32_t end = platform::kTimeMax;
    } rows[] = {
        {"daily, loaded after the spring change", 'D', L(1996, 3, 8, 9, 0), L(1996, 3, 12, 12, 0),
         L(1996, 3, 13, 9, 0)},
        {"loaded exactly at a run: the next one", 'D', L(1996, 3, 8, 9, 0), L(1996, 3, 12, 9, 0),
         L(1996, 3, 13, 9, 0)},
        {"future time unchanged", 'D', L(1996, 3, 8, 9, 0), L(1996, 3, 8, 8, 0),
         L(1996, 3, 8, 9, 0)},
        {"weekdays loaded on a saturday", 'K', L(1996, 3, 8, 10, 0), L(1996, 3, 9, 12, 0),
         L(1996, 3, 11, 10, 0)},
        {"weekly keeps its weekday", 'W', L(1996, 10, 28, 10, 0), L(1996, 11, 5, 0, 0),
         L(1996, 11, 11, 10, 0)},
        {"monthly on the 31st waits for a month that has it", 'T', L(1996, 1, 31, 10, 0),
         L(1996, 4, 15, 0, 0), L(1996, 5, 31, 10, 0)},
        {"month end loaded in the middle of a month", 'E', L(1996, 1, 31, 10, 0),
         L(1996, 3, 15, 0, 0), L(1996, 3, 31, 10, 0)},
        {"hourly stays steps of an hour", 'H', L(1996, 11, 3, 0, 30), L(1996, 11, 3, 0, 30, 5400),
         L(1996, 11, 3, 0, 30, 7200)},
        {"loaded after its end: dropped", 'D', L(1996, 3, 8, 9, 0), L(1996, 3, 12, 12, 0),
         std::nullopt, At(1996, 3, 10, 0, 0)},
        {"past the largest time: the entry ends", 'T', L(2037, 12, 31, 10, 0), L(2038, 1, 1, 0, 0),
         std::nullopt},
    };
    for (const auto& row : rows) {
        const auto booked =
            BookLoadedEntry(row.from.Time(), row.end, row.letter, row.load.Time(), clock,
                            platform::LocalConverter(), schedule::DayRule::KeepTimeOfDay);
        const auto want =
            row.booked ? std::optional<std::int32_t>(row.booked->Time()) : std::nullopt;
        // Comparing the optionals checks the time and the dropped case together.
        EXPECT_EQ(booked, want) << row.name;
    }
}

// Repeats the steps of RunOnce because that helper passes no day rule. If the rule were lost on
// the way through the list, the entry would be booked for 10:00 instead of 09:00.
TEST_F(RecurrenceTest, RebookAfterRunKeepsTheTimeOfDay) {
    runList.AddEntry(Entry(At(1996, 3, 9, 9, 0), 'D'));
    runList.LoadHeadEntry();
    runList.RemoveEntryAt(0);
    RebookAfterRun(runList, schedule::DayRule::KeepTimeOfDay);
    EXPECT_EQ(Times(), std::vector<std::int32_t>{At(1996, 3, 10, 9, 0)});
}

TEST(KeepTimeOfDay, FirstRunOfANewEntry) {
    using schedule::DayRule;
    EnvGuard tz{"TZ", kEastern};
    // Saturday 9 March 1996: the next weekday is after the change.
    EXPECT_EQ(schedule::SkipWeekend(At(1996, 3, 9, 10, 0), DayRule::KeepTimeOfDay),
              At(1996, 3, 11, 10, 0));
    EXPECT_EQ(schedule::SkipWeekend(At(1996, 3, 9, 10, 0)), At(1996, 3, 11, 11, 0));
    // The clock goes back on 3 November, so 29 whole days from 10:00 on the 1st end at 09:00 on
    // the 30th.
    EXPECT_EQ(schedule::WalkToMonthEnd(At(1996, 11, 1, 10, 0), DayRule::KeepTimeOfDay),
              At(1996, 11, 30, 10, 0));
    EXPECT_EQ(schedule::WalkToMonthEnd(At(1996, 11, 1, 10, 0)), At(1996, 11, 30, 9, 0));
    // A Tuesday: a time already on a weekday comes back unchanged, where NextRunAfter would move
    // to a later one.
    const std::int32_t onAWeekday = At(1996, 3, 12, 10, 0);
    EXPECT_EQ(schedule::SkipWeekend(onAWeekday, DayRule::KeepTimeOfDay), onAWeekday);
}

// The entry's own time comes first and is listed even when the end lies before it; the end limits
// only the runs that follow. Hourly with an end of t + 3600 gives two times, since t + 7200 would
// be past it, although three were asked for.
TEST(NextRunTimes, UpToTheCountAndTheEnd) {
    using schedule::DayRule;
    EnvGuard tz{"TZ", kEastern};
    const std::int32_t t = At(1996, 3, 9, 9, 0);
    struct Row {
        const char* name;
        char letter;
        std::int32_t end;
        DayRule rule;
        std::vector<std::int32_t> times;
    } rows[] = {
        {"daily, time of day kept",
         'D',
         platform::kTimeMax,
         DayRule::KeepTimeOfDay,
         {t, At(1996, 3, 10, 9, 0), At(1996, 3, 11, 9, 0)}},
        {"daily, whole days",
         'D',
         platform::kTimeMax,
         DayRule::WholeDays,
         {t, At(1996, 3, 10, 10, 0), At(1996, 3, 11, 10, 0)}},
        {"the end after the second", 'H', t + 3600, DayRule::WholeDays, {t, t + 3600}},
        {"the end before the first", 'H', t - 1, DayRule::WholeDays, {t}},
        {"once", 'O', platform::kTimeMax, DayRule::KeepTimeOfDay, {t}},
    };
    for (const auto& row : rows) {
        schedule::TimedEntry entry;
        entry.tNextRun = t;
        entry.tEnd = row.end;
        entry.chFrequency = row.letter;
        EXPECT_EQ(schedule::NextRunTimes(entry, 3, row.rule), row.times) << row.name;
    }
}

// The calendar walks find their day by halving the way there. They must stop
// exactly where a walk looking at every day would, in zones whose changes fall
// at midnight (a date with no midnight), move the clock by half an hour, or by
// a whole day (a date skipped, a date twice), and near the largest time.
TEST(RecurrenceWalks, StopWhereADayByDayWalkStops) {
    constexpr std::int64_t kDay = 86400;
    auto local = [](std::int64_t t) {
        platform::LocalFields fields;
        platform::ToLocal(t, fields);
        return fields;
    };
    // Returns the first time, in whole-day steps from t, at which stop holds. When none is found
    // it returns a value above kTimeMax; the 64-bit type lets it go past that limit without
    // wrapping.
    auto dayByDay = [&](std::int64_t t, auto stop) {
        while (t <= platform::kTimeMax && !stop(t)) t += kDay;
        return t;
    };
    for (const char* zone :
         {kEastern, "BRT3BRST,M10.3.0/0,M2.3.0/0", "LHST-10:30LHDT-11,M10.1.0,M4.1.0",
          "AAA12BBB-12,M3.2.0/0,M10.5.0/0", "UTC0"}) {
        EnvGuard tz{"TZ", zone};
        std::vector<std::int64_t> starts;
        // The step is 197 minutes, which shares no factor with the 1440 of a day, so the starts
        // drift through every minute of the day before repeating. The span takes in a February of
        // 29 days and one of 28, and several clock changes.
        for (std::int64_t t = At(1999, 12, 20, 0, 0); t < At(2002, 4, 1, 0, 0);
             t += 3 * 3600 + 17 * 60)
            starts.push_back(t);
        // The last 70 days before the largest time, where some monthly searches still find a date
        // and others run out of range.
        for (std::int64_t t = platform::kTimeMax - 70 * kDay; t <= platform::kTimeMax;
             t += 11 * 3600)
            starts.push_back(t);
        for (const std::int64_t t : starts) {
            const auto from = local(t);
            // Looks one day ahead before moving, so it stops on the last step that is still in the
            // starting month. A further step past the largest time also stops it, even if the
            // month is not over.
            const std::int64_t monthEnd = [&] {
                std::int64_t u = t;
                while (u + kDay <= platform::kTimeMax && local(u + kDay).month == from.month)
                    u += kDay;
                return u;
            }();
            ASSERT_EQ(schedule::WalkToMonthEnd(t), monthEnd) << zone << " from " << t;

            // Begins a day later, since the starting day would match itself. From 31 January 2001
            // it passes February and stops on 31 March. Where a date comes twice, the very next
            // step can already show the same day number.
            const std::int64_t sameDay =
                dayByDay(t + kDay, [&](std::int64_t u) { return local(u).day == from.day; });
            schedule::TimedEntry monthly;
            monthly.tNextRun = static_cast<std::int32_t>(t);
            monthly.chFrequency = 'T';
            const auto next = schedule::NextRunAfter(monthly);
            // The range is checked first, so the narrowing to 32 bits below applies only to times
            // that fit.
            if (sameDay > platform::kTimeMax)
                ASSERT_FALSE(next) << zone << " from " << t;
            else
                ASSERT_EQ(next, std::optional<std::int32_t>(static_cast<std::int32_t>(sameDay)))
                    << zone << " from " << t;

            // Begins at t itself, unlike the monthly search, because SkipWeekend leaves a weekday
            // where it is. Weekday 0 is Sunday and 6 is Saturday.
            const std::int64_t weekday = dayByDay(t, [&](std::int64_t u) {
                const int w = local(u).weekday;
                return w != 0 && w != 6;
            });
            ASSERT_EQ(schedule::SkipWeekend(t), weekday) << zone << " from " << t;
        }
    }
}
