#pragma once
// The launcher: splits an entry's command line into program and parameters,
// hands it to the shell to open or print, and gives the message for every
// failed result. It keeps no state between calls but the wait cursor.

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/run_log.h"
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
    /// Asks `files` whether a name is a file or a program while splitting
    /// command lines.
    Launcher(platform::Shell& shell, platform::MessageBoxes& boxes, platform::Cursors& cursors,
             const platform::FileLookup& files);

    /// Splits a command line into program and parameters, in this order:
    ///  1. blanks and tabs at both ends are dropped;
    ///  2. a leading double quote: the program is the text up to the next
    ///     quote and the parameters all after it, unchanged; without a second
    ///     quote "Unbalanced quotes in run line" is shown (unless quiet) and
    ///     the program is the rest of the text;
    ///  3. the earliest ".EXE", ".BAT" or ".COM" (any case) followed by a
    ///     blank or tab ends the program; the parameters start after that one
    ///     blank or tab;
    ///  4. a text that names an existing file or folder is the program whole
    ///     (a document path holding blanks stays whole);
    ///  5. the shortest text before a blank or tab that names a program (a
    ///     path, or a bare name on PATH) is the program, the parameters start
    ///     after that one blank or tab ("gzip -k file");
    ///  6. otherwise the whole text is the program.
    /// Relative names are looked up from `directory`, where the shell will
    /// look for them (the current folder when empty).
    RunLineParts SplitRunLine(std::string_view command, Quiet quiet = Quiet::No,
                              std::string_view directory = {}) const;
    std::string ProgramFromRunLine(std::string_view command, Quiet quiet = Quiet::No,
                                   std::string_view directory = {}) const;

    /// Opens or prints an entry through the shell under the wait cursor.
    /// Printing a program (extension "EXE" or "COM" in any case, or a file we
    /// may execute) gives kPrintRefused and starts nothing. Shows no failure
    /// message itself (the unbalanced-quotes box of the split aside); records
    /// a failure in the run log.
    LaunchOutcome LaunchEntry(platform::WindowHandle owner, const TimedEntry& entry);

    /// Test Entry: launches the entry of the display list's selected row at
    /// once and shows the failure message; changes nothing in the schedule.
    void TestEntry(platform::WindowHandle owner, RunList& runList);

    /// Every failed launch from now on adds a line to `runLog` (none when
    /// null): the entry's description, the program and the failure text as its
    /// message shows it. The shell, named the entry, records the starts.
    void SetRunLog(platform::RunLog* runLog) { m_runLog = runLog; }

    void BeginWaitCursor(platform::WindowHandle window);
    void EndWaitCursor();

  private:
    platform::Shell& m_shell;
    platform::MessageBoxes& m_boxes;
    platform::Cursors& m_cursors;
    const platform::FileLookup& m_files;
    platform::RunLog* m_runLog = nullptr;
};

}  // namespace schedule
