#pragma once
// The icons the desktop shows for programs, as their desktop entries name
// them: the question the entry dialog's preview asks, behind an interface so
// the logic's tests can answer from a table. GioProgramIcons
// (platform/gio_cups/gio_program_icons.h) asks GIO.

#include <string>

namespace platform {

class ProgramIcons {
  public:
    virtual ~ProgramIcons() = default;
    /// The icon of the application that starts the program file `executable`
    /// (its Exec or TryExec program is that file, by path or found on PATH):
    /// a theme icon name or an absolute file path; empty when no application
    /// starts it or its entry names no icon.
    virtual std::string IconFor(const std::string& executable) const = 0;
};

}  // namespace platform
