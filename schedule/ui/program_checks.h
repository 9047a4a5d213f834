#pragma once
// The checks of an entry's program that the entry dialog makes at OK: a
// program or working directory that cannot be found, a document no program is
// associated with. Both are advisory: the user answers OK (go on) or Cancel
// (stop), and nothing here refuses an entry by itself. Also finds the icon
// that the dialog's preview shows for a command line. No widgets here: the
// preview's painting and the Browse file dialog are program_checks_view.h.

#include <string>
#include <string_view>

#include "platform/message_box.h"
#include "platform/program_icons.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "schedule/core/launcher.h"

namespace schedule::ui {

enum class CheckAnswer { Stop = 0, GoOn = 1 };

/// What the checks use: boxes for the warnings, the shell's "which program
/// opens this" query, the launcher's command-line split, and the Association
/// Warning option.
struct ProgramCheckServices {
    platform::MessageBoxes& boxes;
    platform::Shell& shell;
    const Launcher& launcher;
    const bool& bAssocWarning;
};

/// Warns when neither the program of `name` nor `workingDirectory` followed
/// directly by it exists (platform::NameExists). With `name` equal to `workingDirectory` (letter
/// case aside) the warning is about the working directory itself. The box is owned by `owner`;
/// Cancel stops.
CheckAnswer WarnIfPathInvalid(const ProgramCheckServices& services, platform::WindowHandle owner,
                              const std::string& name, const std::string& workingDirectory);

/// Warns, when the Association Warning option is on, if the shell knows no
/// program that opens `program`. Other failures of the shell say nothing.
CheckAnswer WarnIfNoAssociation(const ProgramCheckServices& services, platform::WindowHandle owner,
                                const std::string& program, const std::string& workingDirectory);

/// What the preview shows for a command line: the program that would open it
/// (the shell's answer; empty when it has none) and that program's icon (the
/// desktop's answer, `icons`).
struct ProgramIcon {
    std::string executable;
    std::string icon;
};

/// Finds the preview's icon without showing any message, also for a command
/// line with an unbalanced quote.
ProgramIcon FindProgramIcon(const ProgramCheckServices& services,
                            const platform::ProgramIcons& icons, const std::string& commandLine,
                            const std::string& workingDirectory);

}  // namespace schedule::ui
