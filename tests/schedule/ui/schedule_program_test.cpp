// The built schedule program on a machine without a display: it says so once
// on standard error, runs its schedule on time, and writes its message boxes
// to standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing_support::TempFolder;

/// The environment of this process without a display, settings in `folder`.
std::vector<std::string> HeadlessEnvironment(const TempFolder& folder) {
    std::vector<std::string> env;
    for (char** item = environ; *item; ++item) {
        const std::string entry = *item;
        if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
            entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("XDG_CONFIG_HOME=") ||
            entry.starts_with("XDG_RUNTIME_DIR="))
            continue;
        env.push_back(entry);
    }
    std::filesystem::create_directory(folder / "runtime");
    chmod((folder / "runtime").c_str(), 0700);
    env.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
    env.push_back("XDG_RUNTIME_DIR=" + (folder / "runtime").string());
    return env;
}

/// Starts `program` with `args`, its standard error into `errorFile`.
pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, const std::filesystem::path& errorFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(ScheduleProgram, RunsItsScheduleWithoutADisplay) {
    TempFolder folder;
    const auto ran = folder / "ran";
    const long now = static_cast<long>(std::time(nullptr));
    // Due in two seconds: touch a file. Due in one second: a program that is
    // not there, whose failure box goes to standard error.
    const std::string schedule =
        "Version=4.0\r\n" + std::to_string(now + 2) + " 2082758399 O 1 touch " + ran.string() +
        " \x12" + folder.Path().string() + " p0 dTouch\r\n" + std::to_string(now + 1) +
        " 2082758399 O 1 " + (folder / "missing-program").string() + " \x12 p0 dMissing\r\n";
    const auto file = folder.Write("headless.plx", schedule);
    const auto errors = folder / "stderr.txt";

    const pid_t pid =
        Start(TK_SCHEDULE_PROGRAM, {file.string()}, HeadlessEnvironment(folder), errors);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 200 && !std::filesystem::exists(ran); ++i)
        std::this_thread::sleep_for(50ms);
    const bool fired = std::filesystem::exists(ran);
    std::this_thread::sleep_for(200ms);
    int status = 0;
    const bool stillRunning = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);

    EXPECT_TRUE(fired);
    EXPECT_TRUE(stillRunning);
    const std::string text = testing_support::ReadFile(errors);
    EXPECT_EQ(text.find("no display found"), text.rfind("no display found")) << text;
    EXPECT_NE(text.find("schedule: no display found"), std::string::npos) << text;
    EXPECT_NE(text.find("[Error] File not found"), std::string::npos) << text;
    EXPECT_EQ(text.find("propagateSizeHints"), std::string::npos) << text;
}

}  // namespace
