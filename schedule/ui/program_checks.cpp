/*
 * Looks a program up on disk or with the shell and turns the outcome into a go-on-or-stop answer
 * or an icon name. The two Warn functions return GoOn without a box when they find nothing to
 * report; otherwise they pass their text to Ask, and only Cancel becomes Stop. FindProgramIcon
 * makes the same shell query but answers failure with empty strings.
 */
#include "schedule/ui/program_checks.h"

#include "platform/files.h"
#include "platform/text.h"

namespace schedule::ui {

namespace {

platform::MbResult Ask(const ProgramCheckServices& services, platform::WindowHandle owner,
                       std::string text, std::string caption) {
    return services.boxes.Show({.text = std::move(text),
                                .caption = std::move(caption),
                                .buttons = platform::MbButtons::OkCancel,
                                .icon = platform::MbIcon::Warning,
                                .modality = platform::MbModality::Application,
                                .owner = owner});
}

}  // namespace

CheckAnswer WarnIfPathInvalid(const ProgramCheckServices& services, platform::WindowHandle owner,
                              const std::string& name, const std::string& workingDirectory) {
    // Affects only the wording of the warning: the whole name is compared before the launcher
    // splits it, and the lookup is the same either way.
    const bool aboutDirectory = platform::EqualsIgnoringCase(name, workingDirectory);
    const std::string program =
        services.launcher.ProgramFromRunLine(name, Quiet::No, workingDirectory);
    // The directory is joined as given, with no separator added: "/jobs/" and "run.sh" test
    // "/jobs/run.sh".
    if (platform::NameExists(program) || platform::NameExists(workingDirectory + program))
        return CheckAnswer::GoOn;
    const std::string text =
        aboutDirectory ? "The working directory " + name + " is invalid.\n"
                       : "The path " + name +
                             " specified on the command line is invalid.\nIf you know this file "
                             "is in your path you may disregard this warning";
    return Ask(services, owner, text, "Invalid Path Warning") == platform::MbResult::Cancel
               ? CheckAnswer::Stop
               : CheckAnswer::GoOn;
}

CheckAnswer WarnIfNoAssociation(const ProgramCheckServices& services, platform::WindowHandle owner,
                                const std::string& program, const std::string& workingDirectory) {
    std::string executable;
    const int result = services.shell.FindExecutable(program, workingDirectory, executable);
    // The shell is asked even with the option off, and only its result code matters here; the
    // executable it fills in is not used.
    if (result != platform::kShellNoAssociation || !services.bAssocWarning)
        return CheckAnswer::GoOn;
    return Ask(services, owner, "There is no association for " + program, "No Association") ==
                   platform::MbResult::Cancel
               ? CheckAnswer::Stop
               : CheckAnswer::GoOn;
}

ProgramIcon FindProgramIcon(const ProgramCheckServices& services,
                            const platform::ProgramIcons& icons, const std::string& commandLine,
                            const std::string& workingDirectory) {
    const std::string program =
        services.launcher.ProgramFromRunLine(commandLine, Quiet::Yes, workingDirectory);
    ProgramIcon found;
    if (program.empty()) return found;
    std::string executable;
    // Results up to 32 are the shell's failure codes, so 33 is the first that counts as success.
    // On failure both strings stay empty, even if the call wrote to the local one.
    if (services.shell.FindExecutable(program, workingDirectory, executable) <= 32) return found;
    found.executable = executable;
    found.icon = icons.IconFor(executable);
    return found;
}

}  // namespace schedule::ui
