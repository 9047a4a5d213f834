/*
 * Calls the dispatcher's tick by hand against a set clock, with fakes for the shell, the timers
 * and the message boxes that note what they were asked. A test adds entries, loads the head, sets
 * the clock and ticks; it then reads the launches, the times booked next and the boxes shown. The
 * boxes' whileOpen hook runs code while a box is open, which is how ticks nested inside a launch
 * or a failure are produced.
 */
#include "schedule/core/dispatcher.h"

#include <gtest/gtest.h>

#include "tests/schedule/core/run_list_fixture.h"
#include "tests/support/fake_shell.h"

using platform::MbResult;
using schedule::CheckPeriodMs;
using schedule::TimedEntry;
using testing_support::EnvGuard;
using testing_support::FakeShell;
using testing_support::FakeTimers;

class DispatcherTest : public ::testing::Test, public RunListFixture {
  protected:
    // Fixed to UTC so that a day is 86400 seconds in the expected times; the one test on summer
    // time sets its own zone over it.
    EnvGuard tz{"TZ", "UTC0"};
    platform::SetClock clock{1000000000};
    FakeShell shell;
    FakeTimers timers;
    platform::NoCursors cursors;
    platform::DiskFileLookup files;
    schedule::Launcher launcher{shell, boxes, cursors, files};
    std::uint32_t time = 100;
    int quits = 0;
    // The two functions capture the fixture, so a test changes `time` between starts and the
    // dispatcher sees the new value at its next read.
    schedule::Dispatcher dispatcher{
        runList, launcher, clock, timers, boxes, [this] { return time; }, [this] { ++quits; }};

    void Add(std::int32_t next, char letter, std::string command, char print = '0') {
        runList.AddEntry({next, 2082758399, letter, 1, std::move(command), "", print, ""});
        runList.LoadHeadEntry();
    }
    void Tick() { dispatcher.FireDueEntries(nullptr); }
};

TEST_F(DispatcherTest, NothingDueNothingFires) {
    runList.LoadHeadEntry();
    Tick();
    Add(1000000001, 'O', "/bin/later");
    Tick();
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(runList.hSort.Count(), 1);
}

// The clock reaches 2147483647, the time that stands for nothing due, and
// goes past it: an empty list never fires; entries due at the last second run
// as usual; past it nothing comes due (the clock is taken as before every
// entry), so the entries that exist wait and none is lost.
TEST_F(DispatcherTest, ClockAtAndPastTheLastTime) {
    runList.LoadHeadEntry();
    // Cut to 32 bits, these four would read as 2147483647, -2147483648, 0 and 5. Each must leave
    // an empty list alone.
    for (std::int64_t now : {std::int64_t{platform::kTimeMax}, std::int64_t{platform::kTimeMax} + 1,
                             std::int64_t{1} << 32, (std::int64_t{1} << 32) + 5}) {
        clock.Set(now);
        Tick();
    }
    EXPECT_TRUE(shell.calls.empty()) << "an empty list fired";

    // A day after this entry's time lies past the last time that can be kept, so once it has run
    // there is nothing to book and it leaves the list.
    Add(platform::kTimeMax - 60, 'D', "/bin/daily");
    Add(platform::kTimeMax, 'O', "/bin/last");
    clock.Set(std::int64_t{platform::kTimeMax} + 1);
    Tick();
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(runList.hSort.Count(), 2);

    clock.Set(platform::kTimeMax);
    Tick();
    EXPECT_EQ(shell.Files(), (std::vector<std::string>{"/bin/daily", "/bin/last"}));
    EXPECT_EQ(runList.hSort.Count(), 0) << "no next day to book the daily entry for";
    // A further tick at the last second must not run the two again.
    Tick();
    EXPECT_EQ(shell.calls.size(), 2u);
}

TEST_F(DispatcherTest, DueEntriesFireInOrderAndAreBookedAgain) {
    Add(1000000000, 'D', "/bin/daily");
    Add(1000000000, 'O', "/bin/once");  // the same second: ordered by the rest of the line
    // Added last but due first: the list is ordered by time and not by when entries were added.
    Add(999999990, 'H', "/bin/zero");
    Tick();
    EXPECT_EQ(shell.Files(), (std::vector<std::string>{"/bin/zero", "/bin/daily", "/bin/once"}));
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{999999990 + 3600, 1000000000 + 86400}));
    // The hourly entry's next run, 1000003590, comes before the daily one's, 1000086400, so it is
    // the new head.
    EXPECT_EQ(runList.CurrentEntry().tNextRun, 999999990 + 3600);
    EXPECT_EQ(display.Count(), 2);
    EXPECT_FALSE(shell.calls[0].verb == platform::ShellVerb::Print);
}

TEST_F(DispatcherTest, OverdueEveryMinuteCatchesUpInOneTick) {
    // Each run is booked from the time it was due and not from the clock, so the tick goes on
    // until the next time, 1000000060, lies ahead.
    Add(1000000000 - 300, 'M', "/bin/minute");
    Tick();
    EXPECT_EQ(shell.calls.size(), 6u);
    EXPECT_EQ(Times(), std::vector<std::int32_t>{1000000060});
}

// The day rule is asked at each booking: a change of the setting counts from
// the next run on.
TEST_F(DispatcherTest, RunsAreBookedByTheDayRuleOfTheMoment) {
    EnvGuard eastern{"TZ", "EST5EDT,M3.2.0,M11.1.0"};  // summer time ends on 4 November 2001
    auto rule = schedule::DayRule::WholeDays;
    // Captured by reference, so setting `rule` in the loop changes the answer without telling the
    // dispatcher.
    dispatcher.SetDayRule([&rule] { return rule; });
    const std::int32_t due = static_cast<std::int32_t>(platform::FromLocal(2001, 11, 3, 9, 0, 1));
    clock.Set(due);
    // The night between has 25 hours. Adding 86400 seconds to 9:00:01 therefore lands on 8:00:01
    // by the clock, while keeping the time of day gives 9:00:01.
    for (const auto& [dayRule, hour] : {std::pair{schedule::DayRule::WholeDays, 8},
                                        std::pair{schedule::DayRule::KeepTimeOfDay, 9}}) {
        rule = dayRule;
        // Removes the booking left by the pass before, which would otherwise show up in Times().
        runList.Clear();
        Add(due, 'D', "/bin/daily");
        Tick();
        EXPECT_EQ(Times(), std::vector<std::int32_t>{static_cast<std::int32_t>(
                               platform::FromLocal(2001, 11, 4, hour, 0, 1))})
            << hour;
    }
}

TEST_F(DispatcherTest, FailedEntryIsDroppedAfterTheHeadIsReloaded) {
    shell.results["/bin/missing"] = platform::kShellFileNotFound;
    Add(1000000000, 'D', "/bin/missing");
    Add(1000000005, 'O', "/bin/behind");
    Add(1000000100, 'O', "/bin/later");
    std::vector<std::int32_t> headWhileOpen;
    boxes.whileOpen = [&](const platform::MessageBoxRequest&) {
        headWhileOpen.push_back(runList.CurrentEntry().tNextRun);
        // While the box is open the user can see the list, so the display and the run list must
        // already agree.
        EXPECT_EQ(display.Count(), runList.hSort.Count());
    };
    clock.Set(1000000010);
    Tick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "File not found\n\nEntry: missing\nCommand line: /bin/missing");
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    // The head was moved on to the second entry before the box opened, and that entry runs after
    // it. The third, due at 1000000100, stays.
    EXPECT_EQ(headWhileOpen, std::vector<std::int32_t>{1000000005});
    EXPECT_EQ(shell.Files(), (std::vector<std::string>{"/bin/missing", "/bin/behind"}));
    EXPECT_EQ(Times(), std::vector<std::int32_t>{1000000100});
}

TEST_F(DispatcherTest, CaptionFollowsTheEntryThatFailed) {
    Add(1000000000, 'O', "/docs/letter.txt", '1');
    shell.results["/docs/letter.txt"] = platform::kShellNoAssociation;
    // Opens where the failed entry prints. The head has moved to this one when the box is made, so
    // a caption taken from the head would be wrong.
    Add(1000000001, 'O', "/bin/opens");
    clock.Set(1000000001);
    Tick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Unable to Print");
    EXPECT_EQ(shell.calls[0].verb, platform::ShellVerb::Print);
}

// A tick served while the launch itself shows a box (unbalanced quotes) must
// not launch the same entry again.
TEST_F(DispatcherTest, TickDuringALaunchIsHeldOff) {
    Add(1000000000, 'O', "\"/bin/unbalanced");
    boxes.whileOpen = [&](const platform::MessageBoxRequest& box) {
        // Ticks just in the launch's own box, so a later failure box does not add a tick of its
        // own.
        if (box.text == "Unbalanced quotes in run line") Tick();
    };
    Tick();
    EXPECT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(runList.hSort.Count(), 0);
}

// Ticks served inside the dispatcher's own failure box fire what is due.
TEST_F(DispatcherTest, TickInsideTheFailureBoxFiresTheNextEntry) {
    shell.results["/bin/fails"] = platform::kShellFailed;
    Add(1000000000, 'O', "/bin/fails");
    Add(1000000003, 'O', "/bin/next");
    // The inner tick runs the second entry, and the outer one must then find nothing left to do.
    boxes.whileOpen = [&](const platform::MessageBoxRequest&) {
        clock.Set(1000000003);
        Tick();
    };
    Tick();
    EXPECT_TRUE(boxes.shown[0].text.starts_with("Error Launching Program\n\nEntry: fails\n"));
    EXPECT_EQ(shell.Files(), (std::vector<std::string>{"/bin/fails", "/bin/next"}));
    EXPECT_EQ(runList.hSort.Count(), 0);
}

// Failures while a failure box is open wait for it instead of opening a box
// inside it: a few are shown one by one after it, many in one box that says
// how many. `waves[k]` entries fail while the k-th box is open.
TEST_F(DispatcherTest, FailuresWhileABoxIsOpenWaitForIt) {
    constexpr auto kFew = schedule::FailureBoxes::kShownOneByOne;
    struct Row {
        const char* name;
        std::vector<std::size_t> waves;
        std::vector<std::string> boxes;  ///< the entry each box names, or its first words
    };
    // With a limit of three, the last row goes like this: two failures wait behind F, the box for
    // F0-0 takes one of them, five more join the one left, and the resulting six are told in a
    // single box.
    const Row rows[] = {
        {"alone", {}, {"F"}},
        {"a few come one by one", {kFew}, {"F", "F0-0", "F0-1", "F0-2"}},
        {"more come in one box", {kFew + 1}, {"F", "4 more launches failed"}},
        {"one failing in a waiting one's box comes after it", {1, 1}, {"F", "F0-0", "F1-0"}},
        {"counted as they wait", {2, 5}, {"F", "F0-0", "6 more launches failed"}},
    };
    launcher.Failures().SetWhereToRead("See the log.");
    for (const auto& row : rows) {
        runList.Clear();
        boxes.shown.clear();
        shell.calls.clear();
        clock.Set(1000000000);
        const auto add = [&](std::int32_t next, const std::string& name) {
            runList.AddEntry({next, 2082758399, 'O', 1, "/bin/" + name, "", '0', name});
            shell.results["/bin/" + name] = platform::kShellFileNotFound;
        };
        add(1000000000, "F");
        std::size_t failing = 1;
        for (std::size_t wave = 0; wave < row.waves.size(); ++wave) {
            for (std::size_t i = 0; i < row.waves[wave]; ++i) {
                // Wave 0 falls due at 1000000010 and wave 1 at 1000000020, matching the steps by
                // which the hook below moves the clock.
                add(1000000010 + static_cast<std::int32_t>(wave) * 10,
                    "F" + std::to_string(wave) + "-" + std::to_string(i));
            }
            failing += row.waves[wave];
        }
        runList.LoadHeadEntry();
        int open = 0, mostOpen = 0;
        boxes.whileOpen = [&](const platform::MessageBoxRequest&) {
            // Counts the boxes open at once. A failure box opened inside another would bring this
            // to 2.
            mostOpen = std::max(mostOpen, ++open);
            // The k-th box moves the clock to 10k seconds after the start, so the next wave fails
            // while that box is open. Boxes beyond the last wave find nothing due.
            clock.Set(1000000000 + 10 * static_cast<std::int64_t>(boxes.shown.size()));
            Tick();
            --open;
        };
        Tick();
        EXPECT_EQ(mostOpen, 1) << row.name;
        // Putting off a box must not put off or repeat a launch: each failing entry is launched
        // exactly once.
        EXPECT_EQ(shell.calls.size(), failing) << row.name;
        EXPECT_EQ(runList.hSort.Count(), 0) << row.name;
        std::vector<std::string> shown;
        for (const auto& box : boxes.shown) {
            const auto entry = box.text.find("Entry: ");
            // Reduces a box to what the rows list: the name after "Entry: ", which is 7 characters
            // long, up to the end of its line, or, for the box that stands for many, the words
            // before " while".
            shown.push_back(
                entry == std::string::npos
                    ? box.text.substr(0, box.text.find(" while"))
                    : box.text.substr(entry + 7, box.text.find('\n', entry) - entry - 7));
            if (entry == std::string::npos) {
                EXPECT_TRUE(box.text.ends_with("\n\nSee the log.")) << box.text;
            }
        }
        EXPECT_EQ(shown, row.boxes) << row.name;
    }
}

TEST_F(DispatcherTest, CheckTimerPeriodIsReadAtEveryStart) {
    ASSERT_TRUE(dispatcher.StartCheckTimer());
    EXPECT_EQ(timers.running.at(schedule::kCheckTimerId), 1000u);
    EXPECT_TRUE(timers.onSecond.contains(schedule::kCheckTimerId));
    // The second start uses the same timer id, so the new period replaces the old one. The setting
    // is in hundredths of a second: 5 gives 50 ms.
    time = 5;
    dispatcher.StartCheckTimer();
    EXPECT_EQ(timers.running.at(schedule::kCheckTimerId), 50u);
    EXPECT_TRUE(timers.onSecond.contains(schedule::kCheckTimerId));
    dispatcher.StopCheckTimer();
    EXPECT_TRUE(timers.running.empty());
    EXPECT_EQ(quits, 0);
}

TEST_F(DispatcherTest, TimerThatCannotStartEndsTheProgram) {
    // The failure is told in one box and then ends the program through the quit function, besides
    // returning false.
    timers.failStart = true;
    EXPECT_FALSE(dispatcher.StartCheckTimer());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Maximum Timers Exceeded.  Terminating Application.");
    EXPECT_EQ(boxes.shown[0].caption, "SCHEDULE.EXE");
    EXPECT_EQ(boxes.shown[0].icon, platform::MbIcon::Warning);
    EXPECT_EQ(quits, 1);
}

TEST(CheckPeriod, Bounds) {
    EXPECT_EQ(CheckPeriodMs(100), 1000u);
    EXPECT_EQ(CheckPeriodMs(5), 50u);
    EXPECT_EQ(CheckPeriodMs(0), 10u);  // the shortest period
    EXPECT_EQ(CheckPeriodMs(1), 10u);
    // Ten times this value does not fit in 32 bits, so the product must be limited and not allowed
    // to wrap to a short period.
    EXPECT_EQ(CheckPeriodMs(4000000000u), 2147483647u);  // clamped to the timer's range
}
