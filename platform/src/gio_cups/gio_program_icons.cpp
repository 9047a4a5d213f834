#include "platform/gio_cups/gio_program_icons.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "glib_refs.h"
#include "platform/files.h"

namespace platform {
namespace {

/// How long the entry dialog's preview waits for an icon.
constexpr auto kLongestIconWait = std::chrono::seconds(3);

struct AppList {
    void operator()(GList* apps) const { g_list_free_full(apps, g_object_unref); }
};

/// Whether a program named in a desktop entry is the file `executable`.
bool NamesExecutable(const char* program, const std::filesystem::path& executable) {
    if (!program || !*program) return false;
    const std::string name(program);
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
    std::string program = words[0];
    g_strfreev(words);
    return program;
}

bool Starts(GAppInfo* app, const std::filesystem::path& executable) {
    if (!G_IS_DESKTOP_APP_INFO(app))
        return NamesExecutable(g_app_info_get_executable(app), executable);
    auto* entry = G_DESKTOP_APP_INFO(app);
    if (NamesExecutable(ExecProgram(entry).c_str(), executable)) return true;
    const std::unique_ptr<char, GFree> tryExec(
        g_desktop_app_info_get_string(entry, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC));
    return NamesExecutable(tryExec.get(), executable);
}

/// The icon of the application that starts `executable`, as GIO knows it.
std::string LookUpIcon(const std::string& executable) {
    const std::filesystem::path target(executable);
    const std::unique_ptr<GList, AppList> apps(g_app_info_get_all());
    for (GList* item = apps.get(); item; item = item->next) {
        auto* app = G_APP_INFO(item->data);
        if (!Starts(app, target)) continue;
        GIcon* icon = g_app_info_get_icon(app);
        if (!icon) return {};
        const std::unique_ptr<char, GFree> name(g_icon_to_string(icon));
        return name ? name.get() : "";
    }
    return {};
}

/// A question to GIO on a thread of its own, and its answer.
struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;  // guarded by mutex
    std::string icon;   // guarded by mutex
};

/// Whether a question is still with GIO.
std::atomic<bool> g_asking{false};

}  // namespace

std::string GioProgramIcons::IconFor(const std::string& executable) const {
    if (executable.empty()) return {};
    // GIO reads the desktop entries with a blocking open, so a FIFO named like
    // one would never let it answer. The window never waits for more than a
    // moment: the question goes to a thread of its own, an answer that has not
    // come in time counts as none, and while a question is still out no other
    // is asked.
    if (g_asking.exchange(true)) return {};
    auto question = std::make_shared<Question>();
    try {
        std::thread([question, executable] {
            auto icon = LookUpIcon(executable);
            g_asking = false;
            std::lock_guard lock(question->mutex);
            question->icon = std::move(icon);
            question->done = true;
            question->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        g_asking = false;
        return {};
    }
    std::unique_lock lock(question->mutex);
    if (!question->answered.wait_for(lock, kLongestIconWait, [&] { return question->done; }))
        return {};
    return question->icon;
}

}  // namespace platform
