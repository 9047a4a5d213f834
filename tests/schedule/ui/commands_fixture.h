#pragma once
// The state the main window owns, over fakes: a run list on an in-memory
// display list, a schedule file in a temporary folder with fake locks, a
// dispatcher on fake timers and a fake shell, recorded boxes and scripted
// file dialogs.

#include <string>
#include <vector>

#include "schedule/core/dispatcher.h"
#include "schedule/core/launcher.h"
#include "schedule/files/schedule_file.h"
#include "schedule/ui/schedule_commands.h"
#include "tests/schedule/core/run_list_fixture.h"
#include "tests/schedule/ui/scripted_dialogs.h"
#include "tests/support/fake_file_locks.h"
#include "tests/support/fake_shell.h"

class RecordedTitle final : public schedule::WindowTitle {
  public:
    void SetTitle(const std::string& title) override { text = title; }
    std::string text;
};

struct CommandsFixture : RunListFixture {
    testing_support::EnvGuard tz{"TZ", "UTC0"};
    platform::SetClock clock{1000000000};
    testing_support::FakeShell shell;
    testing_support::FakeTimers timers;
    platform::NoCursors cursors;
    platform::DiskFileLookup files;
    schedule::Launcher launcher{shell, boxes, cursors, files};
    schedule::Dispatcher dispatcher{runList, launcher, clock, timers, boxes, [] { return 100u; },
                                    [] {}};
    RecordedTitle title;
    testing_support::FakeFileLocks locks;
    schedule::ScheduleFile file{runList, clock, boxes, cursors, title, locks};
    ScriptedDialogs dialogs;
    schedule::ui::ClipLine clip;
    int window = 0;  ///< stands for the main window
    int postedDeletes = 0;
    schedule::ui::ScheduleCommands commands{runList, file, dispatcher, boxes,
                                            dialogs, clip, &window,    [this] { ++postedDeletes; }};

    CommandsFixture() {
        file.ReadVersion();
        dispatcher.StartCheckTimer(&window);
    }

    void Add(std::int32_t next, char letter = 'O', std::string command = "/bin/true",
             std::string description = "") {
        runList.AddEntry(
            {next, 2082758399, letter, 1, std::move(command), "", '0', std::move(description)});
        runList.LoadHeadEntry();
    }
    void Tick() { dispatcher.FireDueEntries(&window); }

    /// The lists hold the same entries in the same order, and the current
    /// entry is the parse of row 0 (or nothing due).
    ::testing::AssertionResult InStep() const {
        if (display.Count() != runList.hSort.Count())
            return ::testing::AssertionFailure() << display.Count() << " display lines for "
                                                 << runList.hSort.Count() << " entries";
        for (int i = 0; i < display.Count(); ++i) {
            const std::string line = SortLine(i);
            auto entry = schedule::ParseEntryLine(line, schedule::LineForm::Full);
            // A line added without a description shows none; rebuilt, it shows
            // the derived one.
            const std::string derived = runList.DisplayLine(entry);
            entry.szDescription.clear();
            const bool bare = line.ends_with(" d") && display.Line(i) == runList.DisplayLine(entry);
            if (display.Line(i) != derived && !bare)
                return ::testing::AssertionFailure() << "row " << i << " differs";
        }
        const auto& current = runList.CurrentEntry();
        if (runList.hSort.Empty()) {
            if (current.tNextRun != platform::kTimeMax)
                return ::testing::AssertionFailure() << "empty list, current entry due";
        } else if (!(current == Stored())) {
            return ::testing::AssertionFailure() << "current entry is not row 0";
        }
        return ::testing::AssertionSuccess();
    }
};
