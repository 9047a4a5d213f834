/*
 * Builds the folders for a program's settings, state, locks and data from the XDG environment
 * variables, and finds the path the program was started by. An unset or empty variable counts as
 * missing: a folder below HOME, a fixed list or nothing takes its place. The folder functions only
 * put paths together; they neither create a folder nor check that it exists.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace platform {
namespace {

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return (home && *home) ? std::filesystem::path(home) : std::filesystem::path("/");
}

std::filesystem::path XdgBase(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return (value && *value) ? std::filesystem::path(value) : Home() / fallback;
}

std::filesystem::path RuntimeBase() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    return (value && *value) ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path ConfigFolder(std::string_view program) {
    return XdgBase("XDG_CONFIG_HOME", ".config") / std::string(program);
}

std::filesystem::path StateFolder(std::string_view program) {
    return XdgBase("XDG_STATE_HOME", ".local/state") / std::string(program);
}

std::vector<OwnFolder> LockFolders(std::string_view program) {
    const std::filesystem::path below = std::filesystem::path(std::string(program)) / "locks";
    std::vector<OwnFolder> folders;
    // Without a runtime folder the list holds the state folder alone; otherwise the runtime folder
    // comes first.
    if (const auto runtime = RuntimeBase(); !runtime.empty())
        folders.push_back({runtime, below, false});
    folders.push_back({XdgBase("XDG_STATE_HOME", ".local/state"), below, true});
    return folders;
}

std::vector<std::filesystem::path> DataFolders() {
    std::vector<std::filesystem::path> folders;
    folders.push_back(XdgBase("XDG_DATA_HOME", ".local/share"));
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = (dirs && *dirs) ? dirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const auto end = list.find(':');
        // Empty parts are skipped: "/a::/b" gives "/a" and "/b".
        if (const auto folder = list.substr(0, end); !folder.empty()) folders.emplace_back(folder);
        // For the last part, npos + 1 would wrap to 0, remove nothing and loop for ever.
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return folders;
}

std::filesystem::path OwnProgramPath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

// Keeps the link a program was started through: if /usr/bin/tool links to ownPath /opt/tool/run,
// the answer is /usr/bin/tool. As argv0 is whatever the starter passed, a candidate counts only if
// it is the same file as ownPath; otherwise ownPath is returned.
std::filesystem::path StartedProgramPath(std::string_view argv0,
                                         const std::filesystem::path& ownPath,
                                         std::string_view searchPath) {
    if (ownPath.empty() || argv0.empty()) return ownPath;
    std::error_code error;
    const auto isOwn = [&](const std::filesystem::path& candidate) {
        return std::filesystem::equivalent(candidate, ownPath, error);
    };
    // A name with a slash is relative to the current folder, so this must run before the program
    // changes folder.
    if (argv0.find('/') != std::string_view::npos) {
        auto candidate = std::filesystem::absolute(argv0, error).lexically_normal();
        return isOwn(candidate) ? candidate : ownPath;
    }
    if (searchPath.empty()) return ownPath;
    const std::string found =
        FirstOnSearchPath(argv0, searchPath, "", [&](const std::string& c) { return isOwn(c); });
    return found.empty() ? ownPath : std::filesystem::absolute(found, error);
}

}  // namespace platform
