#pragma once
// The shell on a Linux desktop.
//
// Open: a program (a file we may execute, as platform/files.h finds it) is
// started directly with posix_spawn, never through a command interpreter: its
// parameters are split by the shell's quoting rules with no expansion at all,
// it starts in the working directory with its own session, and the process's
// one reaper thread (platform/child_reaper.h) waits for it and tells the
// request how it ended. Any other file or folder is handed to its default
// application from the desktop's file associations (GIO); parameters are not
// passed to it, and where the application cannot start, GIO's words for why
// come back as the reason. Print: the document goes to the default queue of
// the print service (CUPS). A service that stays silent for a few seconds
// (one that accepts connections but never answers) fails the print as one
// that is down does.
//
// The show command is not passed on: a Linux desktop gives a starting program
// no window state to follow.

#include <string>
#include <vector>

#include "platform/child_reaper.h"
#include "platform/shell.h"

namespace platform {

/// Splits a program's parameters into its arguments by the shell's quoting
/// rules, expanding nothing: blanks, tabs and line ends separate words; '...'
/// is literal; "..." is literal but for \" \\ \$ \` and a backslash before a
/// line end; a backslash outside quotes takes the next character as it is
/// (one at the very end stays). Appends the words to `arguments`; false for a
/// quote that is not closed.
bool SplitParameters(const std::string& parameters, std::vector<std::string>& arguments);

class DesktopShell final : public Shell {
  public:
    /// `reaper` (the process's own when null) waits for the started programs.
    explicit DesktopShell(ChildReaper* reaper = nullptr);

    /// Results: kShellSuccess once the program runs, the application took the
    /// document or the print service accepted the job; otherwise
    ///  - 2: no such file; 3: its folder or the working directory is missing;
    ///  - 5: a program we may not execute (a file starting with "#!" or an ELF
    ///    header without execute permission), or a document we cannot read;
    ///  - 8: out of memory, or no thread or process to be had (a program is
    ///    never started without the reaper ready to wait for it);
    ///  - 11: a program the system cannot run;
    ///  - 31: no application for the document's type, or (Print) a type the
    ///    print service does not take, a folder or a program;
    ///  - 32: parameters with an unclosed quote, a print service that does not
    ///    answer or has no default queue, any other failure.
    ShellResult Execute(WindowHandle owner, const LaunchRequest& request) override;
    int FindExecutable(const std::string& file, const std::string& directory,
                       std::string& program) override;

  private:
    ShellResult Start(const std::string& path, const LaunchRequest& request);

    ChildReaper& m_reaper;
};

}  // namespace platform
