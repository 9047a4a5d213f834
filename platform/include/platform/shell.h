#pragma once
// The shell: opens a program or document, or prints a document, the way the
// desktop would, and tells which program opens a file. Results are the old
// shell's numbers, which the programs' messages are keyed on: above 32 is
// success; 0 to 32 are failures (2 file not found, 3 path not found, 5 access
// denied, 8 out of memory, 11 invalid executable, 31 nothing associated ...).
// It records nothing itself: the caller hears of a started program's end
// through its request and keeps what it wants of it.

#include <functional>
#include <string>

#include "platform/child_reaper.h"
#include "platform/window.h"

namespace platform {

enum class ShellVerb { Open, Print };

/// Results of the shell that callers test for by number.
inline constexpr int kShellSuccess = 42;  ///< any value above 32 is success
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellOutOfMemory = 8;
inline constexpr int kShellBadFormat = 11;
inline constexpr int kShellNoAssociation = 31;
inline constexpr int kShellFailed = 32;  ///< "Error Launching Program"

/// The old shell's other failures, which callers have messages for but
/// which no shell of this system gives.
inline constexpr int kShellOutOfResources = 0;
inline constexpr int kShellSeparateDataSegments = 6;
inline constexpr int kShellWrongSystemVersion = 10;
inline constexpr int kShellOtherSystem = 12;
inline constexpr int kShellOldDosProgram = 13;
inline constexpr int kShellUnknownProgramType = 14;
inline constexpr int kShellRealModeProgram = 15;
inline constexpr int kShellSecondInstance = 16;
inline constexpr int kShellCompressedProgram = 19;
inline constexpr int kShellBadLibrary = 20;
inline constexpr int kShellNeeds32BitExtensions = 21;

/// One thing for the shell to open or print.
struct LaunchRequest {
    ShellVerb verb = ShellVerb::Open;
    std::string file;
    std::string parameters;
    std::string directory;  ///< empty: the current folder
    int showCommand = 1;
    /// Told how a program the shell started ended, once, on another thread
    /// (the reaper's). Never called for a document handed to its application
    /// or a print job, whose end the shell does not see.
    std::function<void(const ProgramEnd&)> onEnd;
};

/// What became of a request.
struct ShellResult {
    int code = kShellFailed;  ///< above 32 for success, else one of the failures above
    /// The system's own words for a failure where it gave any (why an
    /// application could not start); empty otherwise.
    std::string reason;
};

class Shell {
  public:
    virtual ~Shell() = default;
    /// Opens or prints the request's file with its parameters in its
    /// directory and show command. Does not wait for the started program.
    /// Never reports success for a start or a print that did not happen.
    virtual ShellResult Execute(WindowHandle owner, const LaunchRequest& request) = 0;
    /// The program that opens `file` (looked up from `directory` when
    /// relative): the file itself for a program, the associated application's
    /// program for a document. Gives a result as Execute does and fills
    /// `program` on success.
    virtual int FindExecutable(const std::string& file, const std::string& directory,
                               std::string& program) = 0;
};

}  // namespace platform
