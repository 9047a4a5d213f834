/*
 * Turns a launch request into one of three actions: start a program, open a document or folder, or
 * print a document. Execute checks the working folder, resolves the name with FindFile and sends a
 * program to Start only for the open verb; everything else goes through OpenOrPrint.
 * FindExecutable resolves names the same way but launches nothing.
 */
#include "platform/gio_cups/desktop_shell.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "platform/files.h"
#include "shell_parts.h"

namespace platform {
namespace {

bool IsFolder(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts; a failed stat counts as no
    // folder.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// 3 when the folder that should hold the missing file is missing as well.
int MissingResult(const FoundFile& found) {
    // For a missing /a/b.txt the result is file not found when /a exists, else path not found. A
    // bare name has an empty parent and gives file not found.
    const auto parent = std::filesystem::path(found.path).parent_path();
    return parent.empty() || IsFolder(parent.string()) ? kShellFileNotFound : kShellPathNotFound;
}

/// An executable or a script by its first bytes, whatever its permissions.
/// Only a regular file is looked into (a FIFO would never answer).
bool LooksLikeProgram(const std::string& path) {
    // Four bytes cover the longer mark, ELF's; an empty file matches neither.
    const auto head = ReadWholeFile(path, 4).bytes;
    return head.starts_with("#!") || head.starts_with(
                                         "\x7f"
                                         "ELF");
}

/// Opens a document or folder with its application, or prints a document;
/// never a program.
ShellResult OpenOrPrint(ShellVerb verb, const FoundFile& found, const std::string& directory) {
    const bool open = verb == ShellVerb::Open;
    switch (found.kind) {
        case FileKind::Missing:
            return {MissingResult(found), {}};
        case FileKind::Program:
            return {kShellNoAssociation, {}};  // a program is started, never printed
        case FileKind::Folder:
            if (!open) return {kShellNoAssociation, {}};
            return shell_parts::OpenDocument(found.path, directory);
        case FileKind::Document:
            if (!open) return {shell_parts::PrintDocument(found.path), {}};
            // Checked only after the print case has returned, so a script can still be printed as
            // text but not opened.
            if (LooksLikeProgram(found.path)) return {kShellAccessDenied, {}};
            return shell_parts::OpenDocument(found.path, directory);
    }
    return {};
}

}  // namespace

DesktopShell::DesktopShell(ChildReaper* reaper)
    : m_reaper(reaper ? *reaper : ChildReaper::Instance()) {}

ShellResult DesktopShell::Execute(WindowHandle /*owner*/, const LaunchRequest& request) {
    const auto& directory = request.directory;
    // Tested before the file is looked up, so a bad folder gives path not found even when the file
    // is missing too.
    if (!directory.empty() && !IsFolder(directory)) return {kShellPathNotFound, {}};
    const auto found = FindFile(request.file, directory);
    if (request.verb == ShellVerb::Open && found.kind == FileKind::Program)
        return Start(found.path, request);
    return OpenOrPrint(request.verb, found, directory);
}

ShellResult DesktopShell::Start(const std::string& path, const LaunchRequest& request) {
    pid_t pid = 0;
    const int result = shell_parts::StartProgram(path, request.file, request.parameters,
                                                 request.directory, m_reaper, pid);
    // The process id is meaningful only after a successful start, so a failed one is never
    // watched.
    if (result > 32) m_reaper.Watch(pid, request.onEnd);
    return {result, {}};
}

int DesktopShell::FindExecutable(const std::string& file, const std::string& directory,
                                 std::string& program) {
    const auto found = FindFile(file, directory);
    switch (found.kind) {
        case FileKind::Missing:
            return MissingResult(found);
        case FileKind::Program:
            // Made absolute because the path found may be relative to the current folder;
            // `program` is left alone on the failures returned here.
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
