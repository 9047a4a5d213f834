/*
 * Checks that a schedule file and the run list survive loading and saving, above all when
 * something goes wrong. Most load tests write raw bytes to a private folder, load them through a
 * ScheduleFile and read the entries back from hSort; save tests fill the list first and compare
 * the bytes on disk. The clock is a fixed value, and message boxes and window titles are recorded,
 * so a test can tell what the user would have been shown. The last tests lower process limits to
 * make reading or writing fail at a chosen point, and must put them back before they check the
 * results.
 */
#include "schedule/files/schedule_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/schedule/core/run_list_fixture.h"

using schedule::LineForm;
using schedule::ParseEntryLine;
using schedule::TimedEntry;
using testing_support::EnvGuard;
using testing_support::ReadFile;

namespace {

// The directory mark as a string, so that it can be joined with + into the lines of a file.
const std::string kMark(1, schedule::kDirectoryMark);

// Keeps each title in the order it was set; an empty list shows that an operation left the
// window's title alone.
class RecordedTitle final : public schedule::WindowTitle {
  public:
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    std::vector<std::string> titles;
};

}  // namespace

// The lists and boxes live in the base class and are built before the members here. The file comes
// last because it is constructed from the objects above it. The clock stands at 1000000000, so
// entries with smaller times are in the past when a file is loaded.
class ScheduleFileTest : public ::testing::Test, public RunListFixture {
  protected:
    EnvGuard tz{"TZ", "UTC0"};
    platform::SetClock clock{1000000000};
    platform::NoCursors cursors;
    RecordedTitle title;
    platform::NoFileLocks locks;
    schedule::ScheduleFile file{runList, clock, boxes, cursors, title, locks};

    // Runs ahead of each test body, so each load and save here comes after the version is read.
    void SetUp() override { file.ReadVersion(); }

    // Writes the bytes as they are and loads them, with szFileName already set to the same path.
    // It does not clear the run list: a test that loads twice relies on the second load to replace
    // the entries of the first.
    bool Load(const std::string& name, const std::string& bytes) {
        file.szFileName = (dir / name).string();
        dir.Write(name, bytes);
        return file.LoadScheduleFile(file.szFileName);
    }
    // Always parses the full form, also after a file of short lines was loaded, since hSort holds
    // full lines whatever the file's form.
    std::vector<TimedEntry> Entries() const {
        std::vector<TimedEntry> entries;
        runList.hSort.ForEach([&](std::string_view line) {
            entries.push_back(ParseEntryLine(line, LineForm::Full));
        });
        return entries;
    }
};

TEST_F(ScheduleFileTest, EmptyScheduleSavesHeaderAlone) {
    file.szFileName = (dir / "empty.plx").string();
    ASSERT_TRUE(file.SaveScheduleFile(nullptr));
    EXPECT_EQ(ReadFile(file.szFileName), "Version=4.0\r\n");
    EXPECT_EQ(title.titles.back(), "Schedule - [" + file.szFileName + "]");
}

TEST_F(ScheduleFileTest, SavedScheduleLoadsBackTheSame) {
    const std::string longCommand = "/bin/echo " + std::string(600, 'x');  // beyond the old limits
    // The later entry is added first; the file is written in hSort's order, so "First" still comes
    // out on top.
    runList.AddEntry({1000000120, 2082758399, 'D', 2, "/bin/true", "/tmp", '1', "Second"});
    runList.AddEntry({1000000060, 2082758399, 'H', 1, longCommand, "", '0', "First"});
    file.szFileName = (dir / "two.plx").string();
    file.bChanged = true;
    ASSERT_TRUE(file.SaveScheduleFile(nullptr));
    EXPECT_FALSE(file.bChanged);
    const auto saved = ReadFile(file.szFileName);
    EXPECT_EQ(saved, "Version=4.0\r\n" + schedule::FormatEntryLine(Entries()[0]) + "\r\n" +
                         schedule::FormatEntryLine(Entries()[1]) + "\r\n");

    // The list is emptied so that the comparison can only succeed on what the load brings back.
    const auto before = Entries();
    runList.Clear();
    ASSERT_TRUE(file.LoadScheduleFile(file.szFileName));
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Entries()[0].szCommand, longCommand);
    EXPECT_EQ(display.Count(), 0) << "the caller rebuilds the display list";
}

// The header is matched without case, and version 4.0 selects full lines. Under another version
// the header line is read as a short line too, but leaves no entry: three remain. Short lines have
// no directory, so it is taken from the command up to the last backslash, which is kept only for a
// root: C:\CALC.EXE gives C:\, and CALC.EXE alone gives none.
TEST_F(ScheduleFileTest, HeaderDecidesTheLineForm) {
    const std::string full = "1000000060 2082758399 D 1 /bin/true " + kMark + "/tmp p0 dFull";
    ASSERT_TRUE(Load("caps.plx", "VERSION=4.0\r\n" + full + "\r\n"));
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].szDescription, "Full");

    // Another version: every line, the first one too, is a short line.
    ASSERT_TRUE(
        Load("old.plx",
             "Version=3.0\r\n1000000060 2082758399 D 1 C:\\WIN\\CALC.EXE\r\n"
             "1000000070 2082758399 D 1 C:\\CALC.EXE\r\n1000000080 2082758399 D 1 CALC.EXE\r\n"));
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].szDirectory, "C:\\WIN");
    EXPECT_EQ(entries[1].szDirectory, "C:\\");
    EXPECT_EQ(entries[2].szDirectory, "");
    EXPECT_EQ(entries[0].chPrint, '0');
    EXPECT_EQ(entries[0].szDescription, "CALC") << "stored empty, derived when read";
    // The stored line ends in an empty description field; CALC appears only when the line is
    // parsed.
    EXPECT_EQ(runList.hSort.At(0).substr(runList.hSort.At(0).size() - 2), " d");
}

TEST_F(ScheduleFileTest, LineEndsOfEveryKind) {
    const std::string a = "1000000060 2082758399 D 1 /bin/a " + kMark + " p0 dA";
    const std::string b = "1000000120 2082758399 D 1 /bin/b " + kMark + " p0 dB";
    const std::string variants[] = {
        "Version=4.0\r\n" + a + "\r\n" + b + "\r\n",
        "Version=4.0\n" + a + "\n" + b + "\n",
        "Version=4.0\r" + a + "\r" + b + "\r",
        "Version=4.0\r\n\r\n" + a + "\n\n\n" + b + "\r\n\r\n",
    };
    for (const auto& bytes : variants) {
        ASSERT_TRUE(Load("ends.plx", bytes));
        ASSERT_EQ(Entries().size(), 2u) << bytes;
        EXPECT_EQ(Entries()[1].szDescription, "B");
    }
    // Blank lines between, before or after entries are skipped without a warning.
    EXPECT_TRUE(boxes.shown.empty());
}

// A file cut off in the middle of its last line (an interrupted copy, a full
// disk) must not run what is left of that line: "rm -rf /data/victim/cache"
// cut after "victim" would remove the whole folder.
TEST_F(ScheduleFileTest, LineWithoutItsEndIsNeverLoaded) {
    const std::string kept = "1000000060 2082758399 D 1 /bin/kept " + kMark + " p0 dKept";
    const std::string cut = "1000000120 2082758399 D 1 rm -rf /data/victim";
    struct Row {
        const char* name;
        std::string bytes;
        std::size_t entries;
        bool warned;
    } rows[] = {
        {"cut.plx", "Version=4.0\r\n" + kept + "\r\n" + cut, 1, true},
        {"cut-short.plx", "1000000060 2082758399 D 1 /bin/kept\n" + cut, 1, true},
        {"only-line.plx", cut, 0, true},
        {"header-alone.plx", "Version=4.0", 0, false},
        {"empty.plx", "", 0, false},
    };
    for (const auto& row : rows) {
        boxes.shown.clear();
        // The list is not empty when the load begins, so the box callback would notice old rows or
        // an old head entry left beside the new ones.
        runList.AddEntry(Entry(1000000030));  // the schedule from before
        runList.LoadHeadEntry();
        std::vector<std::string> seenWhileOpen;
        // Runs in the middle of the load, while the warning is up. It captures this row's own
        // vector, so it is set anew for each row.
        boxes.whileOpen = [&](const platform::MessageBoxRequest&) {
            // Ticks may fire while the box is open: the lists are whole then.
            seenWhileOpen = SortLines();
            EXPECT_EQ(display.Count(), runList.hSort.Count());
            // With no entries left, as for only-line.plx, the head entry's time is the largest
            // one, so nothing is due.
            EXPECT_EQ(runList.CurrentEntry().tNextRun,
                      runList.hSort.Count() ? Stored().tNextRun : platform::kTimeMax);
        };
        const auto name = (dir / row.name).string();
        ASSERT_TRUE(Load(row.name, row.bytes)) << row.name;
        EXPECT_EQ(Entries().size(), row.entries) << row.name;
        for (const auto& entry : Entries()) EXPECT_EQ(entry.szCommand, "/bin/kept") << row.name;
        if (!row.warned) {
            EXPECT_TRUE(boxes.shown.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1u) << row.name;
        EXPECT_EQ(boxes.shown[0].text,
                  "The last line of |" + name + "| has no line end and was not loaded.");
        EXPECT_EQ(boxes.shown[0].caption, "Warning");
        EXPECT_EQ(boxes.shown[0].modality, platform::MbModality::Task);
        // The list seen during the box equals the final one: the load does not change it after the
        // warning.
        EXPECT_EQ(seenWhileOpen, SortLines());
    }
}

// The one-time entry is past and is dropped. The daily one would next run at 999999000 + 86400 =
// 1000085400, after its end of 999999999, so it goes too. The minute entry steps from 999999940 to
// 1000000000, which equals the clock and does not count as ahead, so it moves on to 1000000060.
// Dropping and moving entries does not mark the schedule as changed.
TEST_F(ScheduleFileTest, PastEntriesAreBookedOnLoad) {
    file.bChanged = true;
    ASSERT_TRUE(Load("past.plx",
                     "Version=4.0\r\n"
                     "999999000 2082758399 O 1 /bin/once " +
                         kMark +
                         " p0 d\r\n"
                         "999999000 999999999 D 1 /bin/over " +
                         kMark +
                         " p0 d\r\n"
                         "999999940 2082758399 M 1 /bin/minute " +
                         kMark + " p0 d\r\n"));
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].tNextRun, 1000000000 + 60 - 0) << "next whole minute after the load";
    EXPECT_FALSE(file.bChanged);
}

// Loading brings past times forward by the day rule asked at the load.
TEST_F(ScheduleFileTest, PastEntriesAreBookedByTheDayRule) {
    EnvGuard eastern{"TZ", "EST5EDT,M3.2.0,M11.1.0"};  // summer time ends on 4 November 2001
    const auto local = [](int day, int hour) {
        return std::to_string(platform::FromLocal(2001, 11, day, hour, 0, 1));
    };
    // FromLocal depends on the zone, so the clock is set after the guard has put the eastern zone
    // in place.
    clock.Set(platform::FromLocal(2001, 11, 5, 12, 0, 0));
    const std::string bytes =
        "Version=4.0\r\n" + local(2, 9) + " 2082758399 D 1 /bin/daily " + kMark + " p0 d\r\n";
    auto rule = schedule::DayRule::WholeDays;
    // The rule is handed over as a function that reads the local variable, so changing the
    // variable is enough for the next load to follow it.
    file.SetDayRule([&rule] { return rule; });
    // The entry starts on 2 November at 09:00 summer time. Whole days of 86400 seconds bring it to
    // 08:00 once the clocks go back, kept time of day leaves it at 09:00. At noon on the 5th that
    // day's run is already past under both rules, so the next one is on the 6th.
    for (const auto& [dayRule, hour] : {std::pair{schedule::DayRule::WholeDays, 8},
                                        std::pair{schedule::DayRule::KeepTimeOfDay, 9}}) {
        rule = dayRule;
        ASSERT_TRUE(Load("daily.plx", bytes));
        ASSERT_EQ(Entries().size(), 1u);
        EXPECT_EQ(std::to_string(Entries()[0].tNextRun), local(6, hour));
    }
}

// Past 2038-01-19 03:14:07 UTC no entry time can lie ahead of the clock:
// loading then keeps every entry as it stands instead of dropping them all.
TEST_F(ScheduleFileTest, ClockPastTheLastTimeKeepsEveryEntry) {
    // Widened to 64 bits before the addition, as the sum does not fit in 32.
    clock.Set(std::int64_t{platform::kTimeMax} + 3600);
    const std::string bytes =
        "Version=4.0\r\n"
        "999999000 2082758399 O 1 /bin/once " +
        kMark + " p0 d\r\n999999000 999999999 D 1 /bin/over " + kMark + " p0 d\r\n";
    ASSERT_TRUE(Load("late.plx", bytes));
    ASSERT_EQ(Entries().size(), 2u);
    // These are the same two kinds of entry that a load at an ordinary clock drops; here their
    // times are not moved either.
    EXPECT_EQ(Entries()[0].tNextRun, 999999000);
    EXPECT_EQ(Entries()[1].tNextRun, 999999000);
}

TEST_F(ScheduleFileTest, MissingFileKeepsTheSchedule) {
    runList.AddEntry(Entry(1000000060));
    file.bChanged = true;
    // The quotes are part of the file's name and must appear unchanged between the bars of the
    // message.
    const std::string name = (dir / "\"quoted.plx\"").string();
    EXPECT_FALSE(file.LoadScheduleFile(name));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "|" + name + "| not found.");
    EXPECT_EQ(boxes.shown[0].caption, "Warning");
    EXPECT_EQ(boxes.shown[0].modality, platform::MbModality::Task);
    EXPECT_EQ(runList.hSort.Count(), 1);
    EXPECT_EQ(display.Count(), 1);
    // The failed load clears the changed flag although the old entries stay, and the title is left
    // alone.
    EXPECT_FALSE(file.bChanged);
    EXPECT_TRUE(title.titles.empty());
    EXPECT_FALSE(file.LoadScheduleFile(dir.Path().string())) << "a folder is no schedule";
}

// A FIFO would block the open for ever, /dev/zero would be read until memory
// runs out: neither is a schedule file.
TEST_F(ScheduleFileTest, NamesThatAreNoFilesAreNotFound) {
    runList.AddEntry(Entry(1000000060));
    ASSERT_EQ(mkfifo((dir / "fifo.plx").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.plx");
    for (const char* name : {"fifo.plx", "zero.plx"}) {
        boxes.shown.clear();
        const auto path = (dir / name).string();
        EXPECT_FALSE(file.LoadScheduleFile(path)) << name;
        ASSERT_EQ(boxes.shown.size(), 1u) << name;
        EXPECT_EQ(boxes.shown[0].text, "|" + path + "| not found.");
        EXPECT_EQ(runList.hSort.Count(), 1) << "the schedule shown is kept";
    }
}

// A file larger than the memory the program may take is reported, not a
// crash (the address-space limit stands in for a machine short of memory).
TEST_F(ScheduleFileTest, FileTooLargeForMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    const auto huge = dir.Write("huge.plx", "");
    std::filesystem::resize_file(huge, 8ULL << 30);  // sparse: takes no disk
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards. 2 GiB leaves
    // room for the test itself but not for the 8 GiB file.
    small.rlim_cur = 2ULL << 30;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &small), 0);
    const bool loaded = file.LoadScheduleFile(huge.string());
    // Restored before the checks, which need memory for their own messages.
    setrlimit(RLIMIT_AS, &old);
    EXPECT_FALSE(loaded);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "|" + huge.string() + "| not found.");
}

// The folder does not exist, so the file cannot be created. The changed flag has to stay set, or
// the unsaved entries would count as saved.
TEST_F(ScheduleFileTest, FailedSaveReportsAndKeepsState) {
    file.szFileName = (dir / "no-such-folder" / "x.plx").string();
    file.bChanged = true;
    EXPECT_FALSE(file.SaveScheduleFile(nullptr));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Cannot write to " + file.szFileName + ".");
    EXPECT_EQ(boxes.shown[0].caption, "");
    EXPECT_EQ(boxes.shown[0].icon, platform::MbIcon::Warning);
    EXPECT_TRUE(file.bChanged);
}

// A save that fails half-way (here: the file-size limit is reached) leaves
// the file that was there whole.
TEST_F(ScheduleFileTest, SaveThatFailsHalfWayKeepsTheOldFile) {
    file.szFileName = dir.Write("keep.plx", "Version=4.0\r\nold\r\n").string();
    for (int i = 0; i < 50; ++i) runList.AddEntry(Entry(1000000060 + i));
    // Past the size limit the system sends SIGXFSZ, which would end the test program; when it is
    // ignored, the write fails with an error that the save can handle.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Fifty lines take over 2000 bytes, so the save reaches this limit after only a few of them.
    small.rlim_cur = 200;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = file.SaveScheduleFile(nullptr);
    // Put back before the checks, since the limit holds for each file the process writes, a
    // redirected test log included.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(file.szFileName), "Version=4.0\r\nold\r\n");
    // Counts the entries of the folder: keep.plx is the only file this test creates there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "no temporary file left behind";
}

// A save killed half-way (here by the signal of the file-size limit, which
// cannot be caught) leaves the old file whole and nothing beside it.
TEST_F(ScheduleFileTest, SaveKilledHalfWayLeavesNoDebris) {
    file.szFileName = dir.Write("keep.plx", "Version=4.0\r\nold\r\n").string();
    for (int i = 0; i < 2000; ++i) runList.AddEntry(Entry(1000000060 + i));
    // The save runs in a child process, so that the signal ends the child and the limits set there
    // do not touch the test program.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGXFSZ also dumps core; a limit of zero keeps a core file from
        // being written.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // The default action is set explicitly, because a child inherits ignored signals and would
        // then see a failed write instead of being killed.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        file.SaveScheduleFile(nullptr);
        // Reached only if the save was not killed. _exit leaves without running the fixture's
        // destructors or flushing buffers copied from the parent, and the normal exit then makes
        // the WIFSIGNALED check fail.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was meant to be killed";
    EXPECT_EQ(ReadFile(file.szFileName), "Version=4.0\r\nold\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "no temporary file left behind";
}
