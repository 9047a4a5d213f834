#pragma once
// Everything the entry dialog works on, as the main window would hand it
// over: a run list over an in-memory list, a schedule file, settings, a fake
// shell and recorded boxes, and a set clock (4 July 1996, 13:05:30).

#include <QStringList>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/wait_cursor.h"
#include "schedule/files/schedule_file.h"
#include "schedule/files/settings.h"
#include "schedule/ui/entry_dialog.h"
#include "tests/schedule/core/run_list_fixture.h"
#include "tests/support/fake_program_icons.h"
#include "tests/support/fake_shell.h"

namespace testing_support {

struct Desk : RunListFixture {
    platform::SetClock clock{platform::FromLocal(1996, 7, 4, 13, 5, 30)};
    platform::NoCursors cursors;
    schedule::NoTitle title;
    platform::NoFileLocks locks;
    schedule::ScheduleFile file{runList, clock, boxes, cursors, title, locks};
    schedule::ProgramSettings settings{dir / "SCHEDULE.INI"};
    testing_support::FakeShell shell;
    testing_support::FakeProgramIcons programIcons;
    platform::DiskFileLookup files;
    schedule::Launcher launcher{shell, boxes, cursors, files};
    QStringList helpKeywords;
    schedule::ui::EntryDialogContext context{
        .runList = runList,
        .file = file,
        .settings = settings,
        .launcher = launcher,
        .locale = text,
        .boxes = boxes,
        .shell = shell,
        .programIcons = programIcons,
        .openHelp = [this](const QString& keyword) { helpKeywords << keyword; },
        .clock = clock,
    };

    void Add(std::int32_t next, const std::string& command, char letter = 'D') {
        runList.AddEntry({next, 2082758399, letter, 1, command, "", '0', command});
        runList.LoadHeadEntry();
    }
};

}  // namespace testing_support
