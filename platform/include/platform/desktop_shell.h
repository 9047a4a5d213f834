#pragma once
// The shell on a Linux desktop.
//
// Open: a program (a file we may execute, as platform/files.h finds it) is
// started directly with posix_spawn, never through a command interpreter: its
// parameters are split by the shell's quoting rules with no expansion at all,
// it starts in the working directory with its own session, and a thread reaps
// it when it ends. Any other file or folder is handed to its default
// application from the desktop's file associations (GIO); parameters are not
// passed to it.
// Print: the document goes to the default queue of the print service (CUPS).
//
// The show command is not passed on: a Linux desktop gives a starting program
// no window state to follow.

#include "platform/shell.h"

namespace platform {

class DesktopShell final : public Shell {
  public:
    /// Results: kShellSuccess once the program runs, the application took the
    /// document or the print service accepted the job; otherwise
    ///  - 2: no such file; 3: its folder or the working directory is missing;
    ///  - 5: a program we may not execute (a file starting with "#!" or an ELF
    ///    header without execute permission), or a document we cannot read;
    ///  - 8: out of memory; 11: a program the system cannot run;
    ///  - 31: no application for the document's type, or (Print) a type the
    ///    print service does not take, a folder or a program;
    ///  - 32: parameters with an unclosed quote, a print service that does not
    ///    answer or has no default queue, any other failure.
    int Execute(WindowHandle owner, ShellVerb verb, const std::string& file,
                const std::string& parameters, const std::string& directory,
                int showCommand) override;
    int FindExecutable(const std::string& file, const std::string& directory,
                       std::string& program) override;
};

}  // namespace platform
