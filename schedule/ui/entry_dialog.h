#pragma once
// The "Add/Edit Time" dialog: the Add form (Ins, the Add command, one form
// per dropped file) and the Edit form (Enter, double-click) of an entry.

#include <QStringList>
#include <functional>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/program_icons.h"
#include "platform/shell.h"
#include "schedule/core/launcher.h"
#include "schedule/core/run_list.h"
#include "schedule/files/locale_text.h"
#include "schedule/files/schedule_file.h"
#include "schedule/files/settings.h"

class QWidget;

namespace schedule::ui {

/// What the dialog works on; owned by the main window.
struct EntryDialogContext {
    RunList& runList;
    ScheduleFile& file;         ///< bChanged
    ProgramSettings& settings;  ///< bAssocWarning, the day rule
    Launcher& launcher;         ///< ProgramFromRunLine
    LocaleText& locale;         ///< month names, dates and times
    platform::MessageBoxes& boxes;
    platform::Shell& shell;  ///< which program opens a file, for the checks and the icon
    const platform::ProgramIcons& programIcons;            ///< that program's icon
    std::function<void(const QString& keyword)> openHelp;  ///< help at a keyword
    const platform::Clock& clock;                          ///< the Add form's "now"
};

/// The Add form, once; with dropped files, one Add form per file in turn.
void AddEntryDialog(QWidget* mainWindow, EntryDialogContext& context,
                    const QStringList& droppedFiles = {});
/// The Edit form for the display list's selected row; nothing without one.
void EditEntryDialog(QWidget* mainWindow, EntryDialogContext& context);

}  // namespace schedule::ui
