#pragma once
// Everything the entry dialog works on, as the main window would hand it
// over: a run list over an in-memory list, a schedule file, settings, a fake
// shell and recorded boxes, and a set clock (4 July 1996, 13:05:30).

#include <QStringList>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/wait_cursor.h"
#include "schedule/files/locale_text.h"
#include "schedule/files/schedule_file.h"
#include "schedule/files/settings.h"
#include "schedule/ui/entry_dialog.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/fake_shell.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

struct NoTitle final : schedule::WindowTitle {
    void SetTitle(const std::string&) override {}
};

struct Desk {
    testing_support::TempFolder dir;
    schedule::VectorDisplayList display;
    schedule::LocaleText text{dir / "WIN.INI"};
    testing_support::FakeBoxes boxes;
    schedule::RunList runList{display, text, boxes};
    platform::SetClock clock{platform::FromLocal(1996, 7, 4, 13, 5, 30)};
    platform::NoCursors cursors;
    NoTitle title;
    schedule::ScheduleFile file{runList, clock, boxes, cursors, title};
    schedule::ProgramSettings settings{dir / "SCHEDULE.INI"};
    testing_support::FakeShell shell;
    schedule::Launcher launcher{shell, boxes, cursors};
    QStringList helpKeywords;
    schedule::ui::EntryDialogContext context{
        .runList = runList,
        .file = file,
        .settings = settings,
        .launcher = launcher,
        .locale = text,
        .boxes = boxes,
        .shell = shell,
        .openHelp = [this](const QString& keyword) { helpKeywords << keyword; },
        .clock = &clock,
    };

    void Add(std::int32_t next, const std::string& command, char letter = 'D') {
        runList.AddEntry({next, 2082758399, letter, 1, command, "", '0', command});
        runList.LoadHeadEntry();
    }
    std::vector<std::string> SortLines() const {
        std::vector<std::string> lines;
        runList.hSort.ForEach([&](const std::string& line) { lines.push_back(line); });
        return lines;
    }
    schedule::TimedEntry Stored(int row) const {
        return schedule::ParseEntryLine(runList.hSort.At(row), schedule::LineForm::Full);
    }
};

}  // namespace testing_support
