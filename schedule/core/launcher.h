#pragma once
// The launcher: splits an entry's command line into program and parameters,
// hands it to the shell to open or print, gives the message for every failed
// result, and writes every line of the run log: each start, each failure and
// how a started program ended badly. It keeps no state between calls but the
// wait cursor and the failure boxes waiting to be shown.

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/run_log.h"
#include "platform/shell.h"
#include "platform/wait_cursor.h"
#include "schedule/core/entry.h"
#include "schedule/core/failure_boxes.h"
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
    /// The system's own words for a failure, when the shell gave any.
    std::string reason;
};

/// The message for a failed result, as the user sees it.
LaunchMessage LaunchErrorText(int result, std::string_view program, char chPrint);

/// The failure as the run log and the first line of its box give it:
/// LaunchErrorText's text, then the shell's reason in brackets when it gave
/// one ("Error Launching Program (Unable to find terminal required for
/// application)").
std::string FailureText(const LaunchOutcome& outcome, char chPrint);

/// The box of a failed launch: FailureText, then the entry's description and
/// its command line, so that the user knows which entry failed; the caption
/// as LaunchErrorText gives it.
LaunchMessage FailureMessage(const LaunchOutcome& outcome, const TimedEntry& entry);

/// Who launches: the schedule, whose failed launch removes the entry (its
/// line then goes to the run log, to be put back), or Test Entry, which
/// changes nothing.
enum class LaunchBy { Schedule, TestEntry };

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
    /// Lines of programs that end after this are no longer written.
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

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
    /// message itself (the unbalanced-quotes box of the split aside). Writes
    /// the run log's line: started, or FailureText with, launched by the
    /// schedule, the entry's line; a started program that later ends with a
    /// status other than 0 or by a signal adds a line saying so.
    LaunchOutcome LaunchEntry(platform::WindowHandle owner, const TimedEntry& entry,
                              LaunchBy by = LaunchBy::Schedule);

    /// Test Entry: launches the entry of the display list's selected row at
    /// once and shows the failure message; changes nothing in the schedule.
    void TestEntry(platform::WindowHandle owner, RunList& runList);

    /// The launches from now on are written to `runLog` (none when null).
    void SetRunLog(platform::RunLog* runLog);

    /// The boxes of failed launches, Test Entry's and the dispatcher's.
    FailureBoxes& Failures() { return m_failures; }

    void BeginWaitCursor(platform::WindowHandle window);
    void EndWaitCursor();

    /// The run log as launches and the reaper's thread reach it.
    struct RunLogPort;

  private:
    platform::Shell& m_shell;
    platform::MessageBoxes& m_boxes;
    platform::Cursors& m_cursors;
    const platform::FileLookup& m_files;
    std::shared_ptr<RunLogPort> m_runLog;
    FailureBoxes m_failures;
};

}  // namespace schedule
