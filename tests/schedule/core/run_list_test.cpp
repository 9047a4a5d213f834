#include "schedule/core/run_list.h"

#include <gtest/gtest.h>

#include "tests/schedule/core/run_list_fixture.h"

using schedule::TimedEntry;
using testing_support::EnvGuard;

class RunListTest : public ::testing::Test, public RunListFixture {
  protected:
    EnvGuard tz{"TZ", "UTC0"};
};

TEST_F(RunListTest, EmptyListMeansNothingDue) {
    runList.LoadHeadEntry();
    EXPECT_EQ(runList.CurrentEntry().tNextRun, 2147483647);
    EXPECT_EQ(runList.CurrentEntry().tEnd, 0);
}

TEST_F(RunListTest, EarliestEntryBecomesHeadInBothLists) {
    runList.AddEntry(Entry(835000061, 'O', 2082758399, "later"));
    EXPECT_EQ(runList.AddEntry(Entry(835000001, 'O', 2082758399, "sooner")), 0);
    runList.LoadHeadEntry();
    EXPECT_EQ(runList.CurrentEntry().tNextRun, 835000001);
    // 835000001 is 1996-06-17 08:26:41 UTC.
    EXPECT_EQ(display.Lines(), (std::vector<std::string>{"06/17/96 at 08:26am sooner",
                                                         "06/17/96 at 08:27am later"}));
}

// Ordering by text would put 999999999 after 1000000000; entries are ordered
// by time first.
TEST_F(RunListTest, OrdersByTimeAcrossDigitCounts) {
    runList.AddEntry(Entry(1000000000));
    runList.AddEntry(Entry(999999999));
    runList.AddEntry(Entry(99));
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{99, 999999999, 1000000000}));
}

TEST_F(RunListTest, SameTimeOrdersByRestOfLineWithoutCase) {
    runList.AddEntry({500, 900, 'D', 1, "b", "", '0', "x"});
    runList.AddEntry({500, 800, 'D', 1, "z", "", '0', "x"});
    runList.AddEntry({500, 900, 'D', 1, "A", "", '0', "x"});
    std::vector<std::string> commands;
    runList.hSort.ForEach([&](std::string_view line) {
        commands.push_back(schedule::ParseEntryLine(line, schedule::LineForm::Full).szCommand);
    });
    EXPECT_EQ(commands, (std::vector<std::string>{"z", "A", "b"}));
}

TEST_F(RunListTest, RebuildShowsDerivedDescriptionAddDoesNot) {
    runList.AddEntry(Entry(835000001));
    EXPECT_EQ(display.Line(0), "06/17/96 at 08:26am ");
    runList.RebuildDisplayList();
    EXPECT_EQ(display.Line(0), "06/17/96 at 08:26am true");
}

// A line of megabytes (a derived description is the whole command) would
// cost seconds in the list's layout: the list shows a description as long as
// the dialog takes, and never cuts a character in two; the entry keeps all.
TEST_F(RunListTest, ListShowsAtMostALinesWorthOfADescription) {
    const std::string prefix = "06/17/96 at 08:26am ";
    const std::string utf8 = std::string(252, 'a') + "\xC3\xA9" + "tail";  // é across the cut
    struct Row {
        std::string description, shown;
    } rows[] = {{std::string(253, 'x'), std::string(253, 'x')},
                {std::string(1 << 20, 'y'), std::string(253, 'y')},
                {utf8, std::string(252, 'a')}};
    for (const auto& row : rows) {
        runList.Clear();
        runList.AddEntry(Entry(835000001, 'O', 2082758399, row.description));
        EXPECT_EQ(display.Lines().at(0), prefix + row.shown);
        runList.RebuildDisplayList();
        EXPECT_EQ(display.Lines().at(0), prefix + row.shown);
        EXPECT_EQ(Stored().szDescription, row.description);
    }
}

// A rebuild reads only the time and the description of each line, in place;
// every display line is the one a full parse of the line gives, damaged lines
// and minutes met again on another day included.
TEST_F(RunListTest, RebuildShowsWhatAFullParseShows) {
    const std::string mark(1, schedule::kDirectoryMark);
    const std::vector<std::string> lines = {
        "835000001 2082758399 O 1 /bin/true " + mark + " p0 dPlain",
        "835000001 2082758399 O 1 /bin/true " + mark + "/tmp p0 d",
        "835086401 2082758399 D 1 /usr/bin/gzip -k f " + mark + " p0 d",
        "835086461 2 D 1 /bin/true p1 dX",
        "835086461 2 D 1 /bin/true " + mark + "/tmp dX",
        "835172861 2 D 1 C:\\TOOLS\\RUN.EXE " + mark + "/tmp p",
        "835172861 2 D 1 /bin/true " + mark + "/tmp p1",
        "835172861 2 D 1 /bin/true " + mark + "/tmp pd",
        "835172861 2 D 1 /bin/true " + mark + "/tmp p0 d" + std::string(300, 'z'),
        "99999999999 2147483648 W 65537 x " + mark + " p0 dY",
        "",
        "12 34",
        "ab cd",
        " 835000001 leading blank",
    };
    for (const auto& line : lines) runList.AddSortedLine(line);
    runList.RebuildDisplayList();
    ASSERT_EQ(display.Count(), static_cast<int>(lines.size()));
    for (int row = 0; row < display.Count(); ++row) {
        const auto line = SortLine(row);
        EXPECT_EQ(display.Line(row),
                  runList.DisplayLine(schedule::ParseEntryLine(line, schedule::LineForm::Full)))
            << line;
    }
}

// The settings and the zone are read for each line added and once for each
// rebuild: a change shows in the next line added and, on every line, in the
// next rebuild.
TEST_F(RunListTest, ChangedSettingsAndZoneShowInTheNextLines) {
    runList.AddEntry(Entry(835000001, 'O', 2082758399, "a"));
    dir.Write("WIN.INI", "[intl]\niTime=1\ns1159=\ns2359=\n");
    setenv("TZ", "JST-9", 1);  // the guard puts the old value back
    runList.AddEntry(Entry(835000061, 'O', 2082758399, "b"));
    EXPECT_EQ(display.Lines(),
              (std::vector<std::string>{"06/17/96 at 08:26am a", "06/17/96 at 17:27 b"}));
    runList.RebuildDisplayList();
    EXPECT_EQ(display.Lines(),
              (std::vector<std::string>{"06/17/96 at 17:26 a", "06/17/96 at 17:27 b"}));
}

TEST_F(RunListTest, RemoveKeepsListsInStep) {
    for (int i = 0; i < 5; ++i)
        runList.AddEntry(Entry(1000 + i * 60, 'O', 2082758399, std::to_string(i)));
    runList.RemoveEntryAt(3);
    ASSERT_EQ(runList.hSort.Count(), 4);
    ASSERT_EQ(display.Count(), 4);
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{1000, 1060, 1120, 1240}));
    EXPECT_EQ(display.Line(3).back(), '4');
    runList.RemoveEntryAt(0);
    runList.LoadHeadEntry();
    EXPECT_EQ(runList.CurrentEntry().tNextRun, 1060);
}

TEST_F(RunListTest, TakenSelectionComesBackAsItWas) {
    EXPECT_FALSE(runList.TakeSelected()) << "nothing selected";
    for (int i = 0; i < 3; ++i)
        runList.AddEntry(Entry(1000 + i * 60, 'O', 2082758399, std::to_string(i)));
    display.Select(1);
    EXPECT_EQ(runList.SelectedLine(), SortLine(1));
    const auto taken = runList.TakeSelected();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->row, 1);
    EXPECT_EQ(taken->displayLine.back(), '1');
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{1000, 1120}));
    ASSERT_EQ(display.Count(), 2);
    EXPECT_EQ(display.Line(1).back(), '2');

    // Put back after an earlier entry came in: at its sorted row, with the
    // display line it had.
    runList.AddEntry(Entry(900, 'O', 2082758399, "new"));
    EXPECT_EQ(runList.PutBack(*taken), 2);
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{900, 1000, 1060, 1120}));
    EXPECT_EQ(display.Line(2), taken->displayLine);
    display.Select(7);
    EXPECT_FALSE(runList.SelectedLine()) << "a selection past the end";
}

// Many lines across chunk boundaries stay sorted, and removal finds each row.
TEST_F(RunListTest, LargeListStaysSorted) {
    std::vector<std::int32_t> expected;
    for (int i = 0; i < 3000; ++i) {
        const std::int32_t t = (i * 7919) % 3000 + 100;
        runList.AddSortedLine(schedule::FormatEntryLine(Entry(t)));
        expected.push_back(t);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Times(), expected);
    for (int i = 0; i < 1500; ++i) runList.RemoveEntryAt(i);  // every other row
    expected.erase(
        std::remove_if(expected.begin(), expected.end(), [](std::int32_t t) { return t % 2 == 0; }),
        expected.end());
    EXPECT_EQ(Times(), expected);
}
