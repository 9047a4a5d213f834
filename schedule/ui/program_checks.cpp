#include "schedule/ui/program_checks.h"

#include <algorithm>
#include <cstdlib>

#include "platform/files.h"
#include "platform/text.h"

namespace schedule::ui {
namespace fs = std::filesystem;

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

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(':', start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

CheckAnswer WarnIfPathInvalid(const ProgramCheckServices& services, platform::WindowHandle owner,
                              const std::string& name, const std::string& workingDirectory) {
    const bool aboutDirectory = platform::EqualsIgnoringCase(name, workingDirectory);
    const std::string program =
        services.launcher.ProgramFromRunLine(name, Quiet::No, workingDirectory);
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
    if (result != platform::kShellNoAssociation || !services.bAssocWarning)
        return CheckAnswer::GoOn;
    return Ask(services, owner, "There is no association for " + program, "No Association") ==
                   platform::MbResult::Cancel
               ? CheckAnswer::Stop
               : CheckAnswer::GoOn;
}

std::vector<fs::path> DesktopDataFolders() {
    std::vector<fs::path> folders;
    std::string home = Environment("XDG_DATA_HOME");
    if (home.empty() && !Environment("HOME").empty()) home = Environment("HOME") + "/.local/share";
    if (!home.empty()) folders.emplace_back(home);
    std::string dirs = Environment("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    for (const auto& folder : SplitList(dirs)) folders.emplace_back(folder);
    return folders;
}

ProgramIcon FindProgramIcon(const ProgramCheckServices& services,
                            const platform::ProgramIcons& icons, const std::string& commandLine,
                            const std::string& workingDirectory) {
    const std::string program =
        services.launcher.ProgramFromRunLine(commandLine, Quiet::Yes, workingDirectory);
    ProgramIcon found;
    if (program.empty()) return found;
    std::string executable;
    if (services.shell.FindExecutable(program, workingDirectory, executable) <= 32) return found;
    found.executable = executable;
    found.icon = icons.IconFor(executable);
    return found;
}

}  // namespace schedule::ui
