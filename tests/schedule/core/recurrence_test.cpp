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

std::int32_t At(int y, int mo, int d, int h, int mi, int s = 1) {
    return static_cast<std::int32_t>(FromLocal(y, mo, d, h, mi, s));
}

}  // namespace

class RecurrenceTest : public ::testing::Test, public RunListFixture {
  protected:
    EnvGuard tz{"TZ", kEastern};
    platform::SetClock clock{0};

    /// Runs the entry as the dispatcher would and gives the booked times.
    std::vector<std::int32_t> RunOnce(const schedule::TimedEntry& entry) {
        runList.Clear();
        runList.AddEntry(entry);
        runList.LoadHeadEntry();
        runList.RemoveEntryAt(0);
        RebookAfterRun(runList);
        return Times();
    }
    std::vector<std::int32_t> Load(const schedule::TimedEntry& entry, std::int64_t loadTime) {
        const auto booked = BookLoadedEntry(entry.tNextRun, entry.tEnd, entry.chFrequency, loadTime,
                                            clock, platform::LocalConverter());
        return booked ? std::vector<std::int32_t>{*booked} : std::vector<std::int32_t>{};
    }
};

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
    for (const auto& row : rows)
        EXPECT_EQ(RunOnce(Entry(row.from, row.letter)), std::vector<std::int32_t>{row.to})
            << row.name;
}

TEST_F(RecurrenceTest, EntriesThatLeaveAfterTheirRun) {
    const std::int32_t t = At(1996, 7, 4, 10, 0);
    EXPECT_EQ(RunOnce(Entry(t, 'H', t + 3600)), std::vector<std::int32_t>{t + 3600})
        << "next equals end";
    EXPECT_TRUE(RunOnce(Entry(t, 'H', t + 3599)).empty()) << "next one second past end";
    EXPECT_TRUE(RunOnce(Entry(t, 'O')).empty()) << "once";
    EXPECT_TRUE(RunOnce(Entry(t, 'Q')).empty()) << "unknown letter";
    // An advance past the largest time ends the entry instead of wrapping.
    EXPECT_TRUE(RunOnce(Entry(platform::kTimeMax - 100, 'D', platform::kTimeMax)).empty());
}

TEST_F(RecurrenceTest, RebookKeepsTheDerivedDescription) {
    RunOnce(Entry(At(1996, 7, 4, 10, 0), 'D'));
    EXPECT_EQ(Stored().szDescription, "true");
}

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
        clock.Set(row.load);
        EXPECT_EQ(Load(Entry(t, row.letter), row.load), std::vector<std::int32_t>{row.expected})
            << row.name;
    }
}

TEST_F(RecurrenceTest, LoadDropsWhatIsOver) {
    const std::int32_t t = At(1996, 7, 4, 10, 0);
    clock.Set(t + 5);
    EXPECT_TRUE(Load(Entry(t, 'O'), t + 5).empty()) << "once, time passed";
    EXPECT_EQ(Load(Entry(t + 60, 'O'), t + 5), std::vector<std::int32_t>{t + 60}) << "once, future";
    EXPECT_TRUE(Load(Entry(t + 60, 'O', t), t + 5).empty()) << "once, load after end";
    EXPECT_TRUE(Load(Entry(t, 'D', t + 4), t + 5).empty()) << "load after end";
    // Loaded before its end, brought forward past it: kept for one last run.
    EXPECT_EQ(Load(Entry(t, 'D', t + 10), t + 5), std::vector<std::int32_t>{t + 86400});
    // Brought forward past the largest time: the entry ends.
    clock.Set(platform::kTimeMax - 10);
    EXPECT_TRUE(
        Load(Entry(platform::kTimeMax - 100, 'W', platform::kTimeMax), platform::kTimeMax - 10)
            .empty());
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
    auto dayByDay = [&](std::int64_t t, auto stop) {
        while (t <= platform::kTimeMax && !stop(t)) t += kDay;
        return t;
    };
    for (const char* zone :
         {kEastern, "BRT3BRST,M10.3.0/0,M2.3.0/0", "LHST-10:30LHDT-11,M10.1.0,M4.1.0",
          "AAA12BBB-12,M3.2.0/0,M10.5.0/0", "UTC0"}) {
        EnvGuard tz{"TZ", zone};
        std::vector<std::int64_t> starts;
        for (std::int64_t t = At(1999, 12, 20, 0, 0); t < At(2002, 4, 1, 0, 0);
             t += 3 * 3600 + 17 * 60)
            starts.push_back(t);
        for (std::int64_t t = platform::kTimeMax - 70 * kDay; t <= platform::kTimeMax;
             t += 11 * 3600)
            starts.push_back(t);
        for (const std::int64_t t : starts) {
            const auto from = local(t);
            const std::int64_t monthEnd = [&] {
                std::int64_t u = t;
                while (u + kDay <= platform::kTimeMax && local(u + kDay).month == from.month)
                    u += kDay;
                return u;
            }();
            ASSERT_EQ(schedule::WalkToMonthEnd(t), monthEnd) << zone << " from " << t;

            const std::int64_t sameDay =
                dayByDay(t + kDay, [&](std::int64_t u) { return local(u).day == from.day; });
            schedule::TimedEntry monthly;
            monthly.tNextRun = static_cast<std::int32_t>(t);
            monthly.chFrequency = 'T';
            const auto next = schedule::NextRunAfter(monthly);
            if (sameDay > platform::kTimeMax)
                ASSERT_FALSE(next) << zone << " from " << t;
            else
                ASSERT_EQ(next, std::optional<std::int32_t>(static_cast<std::int32_t>(sameDay)))
                    << zone << " from " << t;

            const std::int64_t weekday = dayByDay(t, [&](std::int64_t u) {
                const int w = local(u).weekday;
                return w != 0 && w != 6;
            });
            ASSERT_EQ(schedule::SkipWeekend(t), weekday) << zone << " from " << t;
        }
    }
}
