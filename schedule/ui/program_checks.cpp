#include "schedule/ui/program_checks.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/file_io.h"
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

/// The program of a desktop entry's Exec line: its first word, quotes and
/// backslash escapes taken out.
std::string ExecProgram(std::string_view exec) {
    std::size_t i = exec.find_first_not_of(" \t");
    if (i == std::string_view::npos) return {};
    std::string program;
    if (exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            program += exec[i];
        }
        return program;
    }
    const std::size_t end = exec.find_first_of(" \t", i);
    return std::string(exec.substr(i, end == std::string_view::npos ? end : end - i));
}

/// Whether a program named in a desktop entry is the file `executable`.
bool NamesExecutable(const std::string& program, const fs::path& executable) {
    if (program.empty() || fs::path(program).filename() != executable.filename()) return false;
    std::error_code error;
    if (program.find('/') != std::string::npos) return fs::equivalent(program, executable, error);
    const std::string found = platform::ProgramOnPath(program, "");
    return !found.empty() && fs::equivalent(found, executable, error);
}

struct DesktopEntry {
    std::string exec, tryExec, icon;
    bool hidden = false;
};

DesktopEntry ReadDesktopEntry(const fs::path& file) {
    DesktopEntry entry;
    // Read without blocking: a FIFO among the desktop entries reads as empty.
    std::istringstream in(platform::ReadWholeFile(file).bytes);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::string value = line.substr(equals + 1);
        value.erase(0, std::min(value.find_first_not_of(' '), value.size()));
        if (key == "Exec") entry.exec = value;
        if (key == "TryExec") entry.tryExec = value;
        if (key == "Icon") entry.icon = value;
        if (key == "Hidden") entry.hidden = value == "true";
    }
    return entry;
}

std::vector<fs::path> DesktopFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    const auto options = fs::directory_options::skip_permission_denied;
    for (fs::recursive_directory_iterator it(folder, options, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() == ".desktop") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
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

std::string DesktopIconFor(const std::string& executable,
                           const std::vector<fs::path>& dataFolders) {
    if (executable.empty()) return {};
    const fs::path target(executable);
    for (const auto& folder : dataFolders) {
        for (const auto& file : DesktopFiles(folder / "applications")) {
            const DesktopEntry entry = ReadDesktopEntry(file);
            if (entry.hidden) continue;
            if (NamesExecutable(ExecProgram(entry.exec), target) ||
                NamesExecutable(entry.tryExec, target))
                return entry.icon;
        }
    }
    return {};
}

ProgramIcon FindProgramIcon(const ProgramCheckServices& services, const std::string& commandLine,
                            const std::string& workingDirectory,
                            const std::vector<fs::path>& dataFolders) {
    const std::string program =
        services.launcher.ProgramFromRunLine(commandLine, Quiet::Yes, workingDirectory);
    ProgramIcon found;
    if (program.empty()) return found;
    std::string executable;
    if (services.shell.FindExecutable(program, workingDirectory, executable) <= 32) return found;
    found.executable = executable;
    found.icon = DesktopIconFor(executable, dataFolders);
    return found;
}

}  // namespace schedule::ui
