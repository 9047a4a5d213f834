#pragma once
// The launcher: splits an entry's command line into program and parameters,
// hands it to the shell to open or print, and gives the message for every
// failed result. It keeps no state between calls but the wait cursor.

#include <string>
#include <string_view>

#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/wait_cursor.h"
#include "schedule/core/entry.h"
#include "schedule/core/run_list.h"

namespace schedule {

/// The launcher's own result: printing was asked for an executable program.
inline constexpr int kPrintRefused = 999;

/// True for a launch that counts as done: above 32 and not kPrintRefused.
bool LaunchSucceeded(int result);

struct RunLineParts {
    std::string program;
    std::string parameters;
};

struct LaunchOutcome {
    int result = 0;
    std::string program;  ///< the program part of the command line
};

struct LaunchMessage {
    std::string text;
    std::string caption;  ///< "Unable to Print" for a print entry, else "Error"
};

/// The message for a failed result, as the user sees it.
LaunchMessage LaunchErrorText(int result, std::string_view program, char chPrint);

/// The text after the first "." of a program path ("31\APP.EXE" for
/// "C:\WIN.31\APP.EXE"); empty without a dot.
std::string ProgramExtension(std::string_view program);

/// Whether the unbalanced-quotes message may be shown.
enum class Quiet { No, Yes };

class Launcher {
public:
    Launcher(platform::Shell& shell, platform::MessageBoxes& boxes, platform::Cursors& cursors);

    /// Splits a command line into program and parameters; shows "Unbalanced
    /// quotes in run line" (unless quiet) when a quote is not closed.
    RunLineParts SplitRunLine(std::string_view command, Quiet quiet = Quiet::No) const;
    std::string ProgramFromRunLine(std::string_view command, Quiet quiet = Quiet::No) const;

    /// Opens or prints an entry through the shell under the wait cursor. Shows
    /// no failure message itself.
    LaunchOutcome LaunchEntry(platform::WindowHandle owner, const TimedEntry& entry);

    /// Test Entry: launches the entry of the display list's selected row at
    /// once and shows the failure message; changes nothing in the schedule.
    void TestEntry(platform::WindowHandle owner, RunList& runList);

    void BeginWaitCursor(platform::WindowHandle window);
    void EndWaitCursor();

private:
    platform::Shell& m_shell;
    platform::MessageBoxes& m_boxes;
    platform::Cursors& m_cursors;
};

}  // namespace schedule
