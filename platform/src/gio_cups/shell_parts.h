#pragma once
// The parts the desktop shell is made of, each in a file of its own:
// spawn.cpp starts programs, desktop_apps.cpp opens documents through the
// desktop's file associations (GIO), print_service.cpp prints (CUPS).
// Results are the shell's numbers (platform/shell.h).

#include <sys/types.h>

#include <string>

#include "platform/child_reaper.h"
#include "platform/shell.h"

namespace platform::shell_parts {

/// Starts the program at `path` as `name` with `parameters` split into its
/// arguments, in `directory` (empty: ours), in a session of its own with
/// nothing to read; its process id goes to `pid`. Starts nothing unless
/// `reaper` is ready to wait for it.
int StartProgram(const std::string& path, const std::string& name, const std::string& parameters,
                 const std::string& directory, ChildReaper& reaper, pid_t& pid);

/// The document's content type from the desktop's type database, or empty
/// with `result` set.
std::string ContentType(const std::string& path, int& result);

/// Opens a document or folder with the desktop's default application for
/// it, in `directory` when not empty. When the application cannot start, the
/// reason is GIO's message (say, no terminal for an application that runs in
/// one).
ShellResult OpenDocument(const std::string& path, const std::string& directory);

/// The program of the default application for a document or folder.
int AssociatedProgram(const std::string& path, std::string& program);

/// Prints a document on the print service's default queue.
int PrintDocument(const std::string& path);

}  // namespace platform::shell_parts
