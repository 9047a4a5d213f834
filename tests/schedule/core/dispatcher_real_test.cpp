// The dispatcher end to end: a set clock, and the real desktop shell starting
// the recorder program, so what was run is read back from what it recorded.
#include <gtest/gtest.h>

#include "platform/gio_cups/desktop_shell.h"
#include "schedule/core/dispatcher.h"
#include "tests/schedule/core/run_list_fixture.h"
#include "tests/support/fake_shell.h"
#include "tests/support/launch_record.h"

using testing_support::EnvGuard;
using testing_support::RecorderPath;
using testing_support::WaitForRecords;

// RunListFixture is a base and so is built before the members below, which take its list, boxes
// and folder by reference. Among the members, each stands after those it is given.
class RealDispatch : public ::testing::Test, public RunListFixture {
  protected:
    EnvGuard tz{"TZ", "UTC0"};
    std::filesystem::path record = dir / "record.out";
    EnvGuard recordFile{"TK_RECORD_FILE", record.string()};
    platform::SetClock clock{1000000000};
    platform::DesktopShell shell;
    testing_support::FakeTimers timers;
    platform::NoCursors cursors;
    platform::DiskFileLookup files;
    schedule::Launcher launcher{shell, boxes, cursors, files};
    schedule::Dispatcher dispatcher{runList, launcher, clock, timers, boxes, [] { return 100u; },
                                    [] {}};

    void Add(std::int32_t next, char letter, const std::string& arguments) {
        runList.AddEntry({next, 2082758399, letter, 1, RecorderPath().string() + " " + arguments,
                          dir.Path().string(), '0', ""});
        // The dispatcher goes by the loaded head entry, so the head is read again after each
        // addition.
        runList.LoadHeadEntry();
    }
    std::vector<std::string> FirstArguments(std::size_t count) {
        std::vector<std::string> firsts;
        // A program without arguments still counts, as an empty string, so the size of the result
        // is the number of runs.
        for (const auto& r : WaitForRecords(record, count))
            firsts.push_back(r.args.empty() ? "" : r.args[0]);
        return firsts;
    }
};

TEST_F(RealDispatch, EntriesDueInOneSecondBothRun) {
    Add(1000000000, 'O', "b-second");
    Add(1000000000, 'D', "a-first");  // D sorts before O at the same second
    dispatcher.FireDueEntries(nullptr);
    // Started one after the other, the two may record in either order; both ran.
    auto firsts = FirstArguments(2);
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(firsts, (std::vector<std::string>{"a-first", "b-second"}));
    // The daily entry is booked 86400 seconds on, and the one-time entry is gone.
    EXPECT_EQ(Times(), std::vector<std::int32_t>{1000000000 + 86400});
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RealDispatch, OverdueEveryMinuteRunsSixTimes) {
    // Five minutes late: the runs due at -300, -240, -180, -120, -60 and 0 seconds all happen in
    // the one call, and the next is booked 60 seconds ahead.
    Add(1000000000 - 300, 'M', "minute");
    dispatcher.FireDueEntries(nullptr);
    EXPECT_EQ(FirstArguments(6).size(), 6u);
    EXPECT_EQ(Times(), std::vector<std::int32_t>{1000000060});
}

TEST_F(RealDispatch, FailingEntryShowsItsBoxAfterTheHeadMoved) {
    // Added without loading the head; the Add that follows does that for both entries.
    runList.AddEntry({1000000000, 2082758399, 'D', 1, (dir / "missing-program").string(),
                      dir.Path().string(), '0', ""});
    Add(1000000001, 'O', "behind");
    std::int32_t headWhileOpen = 0;
    // Reads the head while the box is open. Finding the second entry's time there shows that the
    // failed one was already out of the way.
    boxes.whileOpen = [&](const platform::MessageBoxRequest&) {
        headWhileOpen = runList.CurrentEntry().tNextRun;
    };
    clock.Set(1000000001);
    dispatcher.FireDueEntries(nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.starts_with("File not found\n\nEntry: missing-program\n"))
        << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(headWhileOpen, 1000000001);
    EXPECT_EQ(FirstArguments(1), std::vector<std::string>{"behind"});
    // Neither is booked again: the daily entry because it failed, the other because it runs once.
    EXPECT_EQ(runList.hSort.Count(), 0);
}
