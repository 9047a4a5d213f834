/*
 * Finds the icon of an executable among the applications GIO knows. IconFor walks that list and
 * stops at the first application that starts the file, judged by its Exec program and then by its
 * TryExec key. Programs are compared as files on disk, not as text, so different paths to one file
 * can match.
 */
#include "platform/program_icons.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "glib_refs.h"
#include "platform/files.h"

namespace platform {
namespace {

// The list from GIO owns a reference to each application, so both are released here. Applications
// and their icons must not be used after the list is gone.
struct AppList {
    void operator()(GList* apps) const { g_list_free_full(apps, g_object_unref); }
};

/// Whether a program named in a desktop entry is the file `executable`.
bool NamesExecutable(const char* program, const std::filesystem::path& executable) {
    if (!program || !*program) return false;
    const std::string name(program);
    // Comparing file names first spares most entries a path search. It also means that a link with
    // another name does not match, even if it leads to the same file.
    if (std::filesystem::path(name).filename() != executable.filename()) return false;
    const std::string file = name.find('/') != std::string::npos ? name : ProgramOnPath(name, "");
    std::error_code error;
    return !file.empty() && std::filesystem::equivalent(file, executable, error);
}

/// The program of a desktop entry's Exec line, quotes and escapes taken out
/// (GIO's own answer keeps them).
std::string ExecProgram(GDesktopAppInfo* app) {
    const std::unique_ptr<char, GFree> exec(
        g_desktop_app_info_get_string(app, G_KEY_FILE_DESKTOP_KEY_EXEC));
    gchar** words = nullptr;
    if (!exec || !g_shell_parse_argv(exec.get(), nullptr, &words, nullptr)) return {};
    // A successful parse gives at least one word, so words[0] is there. `"/opt/My App/run" %f`
    // gives /opt/My App/run.
    std::string program = words[0];
    g_strfreev(words);
    return program;
}

bool Starts(GAppInfo* app, const std::filesystem::path& executable) {
    if (!G_IS_DESKTOP_APP_INFO(app))
        return NamesExecutable(g_app_info_get_executable(app), executable);
    auto* entry = G_DESKTOP_APP_INFO(app);
    if (NamesExecutable(ExecProgram(entry).c_str(), executable)) return true;
    // An Exec line such as "env A=1 tool" gives "env"; TryExec can still name the tool itself.
    const std::unique_ptr<char, GFree> tryExec(
        g_desktop_app_info_get_string(entry, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC));
    return NamesExecutable(tryExec.get(), executable);
}

}  // namespace

std::string GioProgramIcons::IconFor(const std::string& executable) const {
    if (executable.empty()) return {};
    const std::filesystem::path target(executable);
    const std::unique_ptr<GList, AppList> apps(g_app_info_get_all());
    for (GList* item = apps.get(); item; item = item->next) {
        auto* app = G_APP_INFO(item->data);
        if (!Starts(app, target)) continue;
        GIcon* icon = g_app_info_get_icon(app);
        // The first match decides: if it has no icon, later entries are not tried.
        if (!icon) return {};
        const std::unique_ptr<char, GFree> name(g_icon_to_string(icon));
        return name ? name.get() : "";
    }
    return {};
}

}  // namespace platform
