// Documents and folders opened with the desktop's default application for
// their type, through GIO.

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "glib_refs.h"
#include "platform/gio_cups/desktop_shell.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "shell_parts.h"

namespace platform::shell_parts {
namespace {

int ResultForGError(const GError* error) {
    if (error->domain == G_SPAWN_ERROR) {
        switch (error->code) {
            case G_SPAWN_ERROR_NOENT:
                return kShellFileNotFound;
            case G_SPAWN_ERROR_CHDIR:
            case G_SPAWN_ERROR_NOTDIR:
            case G_SPAWN_ERROR_LOOP:
            case G_SPAWN_ERROR_NAMETOOLONG:
                return kShellPathNotFound;
            case G_SPAWN_ERROR_ACCES:
            case G_SPAWN_ERROR_PERM:
            case G_SPAWN_ERROR_TXTBUSY:
                return kShellAccessDenied;
            case G_SPAWN_ERROR_NOMEM:
            case G_SPAWN_ERROR_TOO_BIG:
                return kShellOutOfMemory;
            case G_SPAWN_ERROR_NOEXEC:
            case G_SPAWN_ERROR_INVAL:
                return kShellBadFormat;
            default:
                return kShellFailed;
        }
    }
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_NOT_FOUND:
                return kShellFileNotFound;
            case G_IO_ERROR_NOT_DIRECTORY:
                return kShellPathNotFound;
            case G_IO_ERROR_PERMISSION_DENIED:
                return kShellAccessDenied;
            case G_IO_ERROR_NOT_SUPPORTED:
                return kShellNoAssociation;
            default:
                return kShellFailed;
        }
    }
    return kShellFailed;
}

}  // namespace

/// The document's content type from the desktop's type database, or empty.
std::string ContentType(const std::string& path, int& result) {
    GRef<GFile> file(g_file_new_for_path(path.c_str()));
    GError* failure = nullptr;
    GRef<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                           G_FILE_QUERY_INFO_NONE, nullptr, &failure));
    if (!info) {
        result = ResultForGError(GErrorRef(failure).get());
        return {};
    }
    const char* type = g_file_info_get_content_type(info.get());
    if (!type) result = kShellNoAssociation;
    return type ? type : "";
}

/// The default application for a file's content type, or null.
GRef<GAppInfo> DefaultApplication(const std::string& path, int& result) {
    const auto type = ContentType(path, result);
    if (type.empty()) return nullptr;
    GRef<GAppInfo> app(g_app_info_get_default_for_type(type.c_str(), FALSE));
    if (!app) result = kShellNoAssociation;
    return app;
}

/// Runs in the started application just before it executes.
void EnterFolder(gpointer folder) {
    if (folder && chdir(static_cast<const char*>(folder)) != 0) _exit(127);
}

ShellResult OpenDocument(const std::string& path, const std::string& directory) {
    const auto absolute = std::filesystem::absolute(path).string();
    GRef<GFile> file(g_file_new_for_path(absolute.c_str()));
    int result = kShellFailed;
    const auto app = DefaultApplication(absolute, result);
    if (!app) return {result, {}};
    GError* failure = nullptr;
    gboolean started = FALSE;
    if (G_IS_DESKTOP_APP_INFO(app.get())) {
        // The desktop entry may name its own folder; the entry's folder wins.
        const std::unique_ptr<char, GFree> uri(g_file_get_uri(file.get()));
        GList uris{uri.get(), nullptr, nullptr};
        gpointer folder = directory.empty() ? nullptr : const_cast<char*>(directory.c_str());
        started = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(app.get()), &uris, nullptr, G_SPAWN_SEARCH_PATH, EnterFolder, folder,
            nullptr, nullptr, &failure);
    } else {
        GList files{file.get(), nullptr, nullptr};
        started = g_app_info_launch(app.get(), &files, nullptr, &failure);
    }
    if (!started) {
        const GErrorRef error(failure);
        return {ResultForGError(error.get()), error->message ? error->message : ""};
    }
    return {kShellSuccess, {}};
}

int AssociatedProgram(const std::string& path, std::string& program) {
    int result = kShellFailed;
    const auto app = DefaultApplication(path, result);
    if (!app) return result;
    // The executable GIO gives may still hold the quotes of the desktop
    // entry's command; its first word is the program.
    std::vector<std::string> words;
    const char* command = g_app_info_get_commandline(app.get());
    if (!command || !SplitParameters(command, words) || words.empty()) return kShellFileNotFound;
    // Found as the programs of entries are: a path as it is, a bare name on
    // PATH (not with GLib's own default path, which holds the current folder).
    const auto& name = words.front();
    auto found = name.find('/') == std::string::npos ? ProgramOnPath(name, "")
                 : FindFile(name, "").kind == FileKind::Program
                     ? std::filesystem::absolute(name).string()
                     : std::string();
    if (found.empty()) return kShellFileNotFound;
    program = std::move(found);
    return kShellSuccess;
}

}  // namespace platform::shell_parts
