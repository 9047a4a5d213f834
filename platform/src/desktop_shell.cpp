#include "platform/desktop_shell.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/file_io.h"
#include "platform/files.h"
#include "shell_parts.h"

namespace platform {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// 3 when the folder that should hold the missing file is missing as well.
int MissingResult(const FoundFile& found) {
    const auto parent = std::filesystem::path(found.path).parent_path();
    return parent.empty() || IsFolder(parent.string()) ? kShellFileNotFound : kShellPathNotFound;
}

/// An executable or a script by its first bytes, whatever its permissions.
/// Only a regular file is looked into (a FIFO would never answer).
bool LooksLikeProgram(const std::string& path) {
    const auto head = ReadWholeFile(path, 4).bytes;
    return head.starts_with("#!") || head.starts_with(
                                         "\x7f"
                                         "ELF");
}

/// The run log's words for a program's end; empty for a clean exit.
std::string EndText(const ProgramEnd& end) {
    if (end.killed) {
        const char* name = sigabbrev_np(end.code);
        return "killed by signal " + std::to_string(end.code) +
               (name ? std::string(" (SIG") + name + ")" : std::string());
    }
    return end.code == 0 ? std::string() : "exited with status " + std::to_string(end.code);
}

}  // namespace

struct DesktopShell::Listener {
    std::mutex mutex;
    RunLog* runLog = nullptr;  // guarded by mutex; null once the shell is gone

    void Record(const std::string& name, const std::string& program, const std::string& what) {
        std::lock_guard lock(mutex);
        if (runLog) runLog->Record(RunLogLine(name, program, what));
    }
};

namespace {

/// Opens a document or folder with its application, or prints a document;
/// never a program.
int OpenOrPrint(ShellVerb verb, const FoundFile& found, const std::string& directory) {
    const bool open = verb == ShellVerb::Open;
    switch (found.kind) {
        case FileKind::Missing:
            return MissingResult(found);
        case FileKind::Program:
            return kShellNoAssociation;  // a program is started, never printed
        case FileKind::Folder:
            return open ? shell_parts::OpenDocument(found.path, directory) : kShellNoAssociation;
        case FileKind::Document:
            if (!open) return shell_parts::PrintDocument(found.path);
            if (LooksLikeProgram(found.path)) return kShellAccessDenied;
            return shell_parts::OpenDocument(found.path, directory);
    }
    return kShellFailed;
}

}  // namespace

DesktopShell::DesktopShell(RunLog* runLog, ChildReaper* reaper)
    : m_listener(std::make_shared<Listener>()),
      m_reaper(reaper ? *reaper : ChildReaper::Instance()) {
    m_listener->runLog = runLog;
}

DesktopShell::~DesktopShell() {
    std::lock_guard lock(m_listener->mutex);
    m_listener->runLog = nullptr;
}

int DesktopShell::Execute(WindowHandle /*owner*/, ShellVerb verb, const std::string& file,
                          const std::string& parameters, const std::string& directory,
                          int /*showCommand*/) {
    const auto name = std::exchange(m_nextName, {});
    if (!directory.empty() && !IsFolder(directory)) return kShellPathNotFound;
    const auto found = FindFile(file, directory);
    const int result = verb == ShellVerb::Open && found.kind == FileKind::Program
                           ? Start(found.path, file, parameters, directory, name)
                           : OpenOrPrint(verb, found, directory);
    if (result > 32 && found.kind != FileKind::Program) m_listener->Record(name, file, "started");
    return result;
}

int DesktopShell::Start(const std::string& path, const std::string& file,
                        const std::string& parameters, const std::string& directory,
                        const std::string& name) {
    pid_t pid = 0;
    const int result = shell_parts::StartProgram(path, file, parameters, directory, m_reaper, pid);
    if (result <= 32) return result;
    // Recorded before the reaper may tell how it ended.
    m_listener->Record(name, file, "started");
    m_reaper.Watch(pid, [listener = m_listener, name, file](const ProgramEnd& end) {
        if (const auto text = EndText(end); !text.empty()) listener->Record(name, file, text);
    });
    return result;
}

int DesktopShell::FindExecutable(const std::string& file, const std::string& directory,
                                 std::string& program) {
    const auto found = FindFile(file, directory);
    switch (found.kind) {
        case FileKind::Missing:
            return MissingResult(found);
        case FileKind::Program:
            program = std::filesystem::absolute(found.path).string();
            return kShellSuccess;
        case FileKind::Document:
            if (LooksLikeProgram(found.path)) return kShellAccessDenied;
            break;
        case FileKind::Folder:
            break;
    }
    return shell_parts::AssociatedProgram(found.path, program);
}

}  // namespace platform
