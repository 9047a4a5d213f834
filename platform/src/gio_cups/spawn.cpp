// Programs started directly: the parameters split by the shell's quoting
// rules with nothing expanded, no command interpreter in between.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gio_cups/desktop_shell.h"
#include "platform/shell.h"
#include "shell_parts.h"

// Starts a program directly with posix_spawn, handing it this process's environment. StartProgram
// builds the argument list, makes the path absolute and asks the reaper before it spawns;
// SpawnSetup holds the child's folder, input, signal and session settings for that call, and
// ResultForErrno turns a failure into a shell result.
extern char** environ;

namespace platform {
namespace {

// Takes the error number posix_spawn returns, not errno. A missing working folder would also
// arrive as ENOENT and read as file not found.
int ResultForErrno(int error) {
    switch (error) {
        case ENOENT:
            return kShellFileNotFound;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return kShellPathNotFound;
        case EACCES:
        case EPERM:
        case ETXTBSY:
            return kShellAccessDenied;
        case ENOMEM:
        case EAGAIN:
        case E2BIG:
            return kShellOutOfMemory;
        case ENOEXEC:
        case EINVAL:
            return kShellBadFormat;
        default:
            return kShellFailed;
    }
}

class SpawnSetup {
  public:
    explicit SpawnSetup(const std::string& directory) {
        posix_spawn_file_actions_init(&actions);
        // The folder changes in the child only; ours stays as it is.
        if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        // Blocked and ignored signals survive an exec, so the child gets an empty mask here and
        // default handling for all signals below.
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // Without these flags the mask and default set stored above would have no effect.
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

}  // namespace

namespace shell_parts {

int StartProgram(const std::string& path, const std::string& name, const std::string& parameters,
                 const std::string& directory, ChildReaper& reaper, pid_t& pid) {
    // The name as requested becomes argv[0]; with parameters `a "b c"` the list is the name, `a`
    // and `b c`.
    std::vector<std::string> arguments{name};
    if (!SplitParameters(parameters, arguments)) return kShellFailed;
    std::vector<char*> argv;
    // These pointers lead into the strings of `arguments`, which must stay unchanged until the
    // spawn returns.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // A relative path would be taken from the new working directory.
    const auto program = std::filesystem::absolute(path).string();
    // Nothing is started that nobody would wait for.
    if (!reaper.Ready()) return kShellOutOfMemory;
    SpawnSetup setup(directory);
    const int error =
        posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    return error == 0 ? kShellSuccess : ResultForErrno(error);
}

}  // namespace shell_parts
}  // namespace platform
