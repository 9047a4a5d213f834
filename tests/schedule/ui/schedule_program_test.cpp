// The built schedule program on a machine without a display: it says so once
// on standard error, runs its schedule on time, and writes its message boxes
// to standard error. Its command line: --help and --version, and file names
// that look like options.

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

/// Starts `program` with `args`, its standard error into `errorFile`, its
/// standard output into `outputFile` (none: discarded), in folder `folder`
/// (none: this one).
pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, const std::filesystem::path& errorFile,
            const std::filesystem::path& outputFile = "/dev/null",
            const std::filesystem::path& folder = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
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

/// Looks every 50 ms, for up to a minute, whether `done` holds.
template <class Done>
bool WaitFor(Done done) {
    for (int i = 0; i < 1200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

bool Holds(const std::filesystem::path& file, const std::string& text) {
    return testing_support::ReadFile(file).find(text) != std::string::npos;
}

/// Ends the program; gives whether it was still running until then.
bool Stop(pid_t pid) {
    int status = 0;
    const bool running = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    return running;
}

TEST(ScheduleProgram, AFifoIsNoScheduleFile) {
    TempFolder folder;
    const auto fifo = folder / "fifo.plx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto errors = folder / "stderr.txt";
    const pid_t pid =
        Start(TK_SCHEDULE_PROGRAM, {fifo.string()}, HeadlessEnvironment(folder), errors);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitFor([&] {
        return Holds(errors, "[Warning] |" + fifo.string() + "| not found.");
    })) << testing_support::ReadFile(errors);
    EXPECT_TRUE(Stop(pid));
}

// The last line was cut off after "victim": run, it would remove the whole
// folder instead of its cache.
TEST(ScheduleProgram, ALineCutOffIsNeverRun) {
    TempFolder folder;
    const auto victim = folder / "victim";
    std::filesystem::create_directories(victim / "cache");
    const auto ran = folder / "ran";
    const long now = static_cast<long>(std::time(nullptr));
    const auto file = folder.Write("cut.plx", "Version=4.0\r\n" + std::to_string(now + 3) +
                                                  " 2082758399 O 1 touch " + ran.string() +
                                                  " \x12 p0 dTouch\r\n" + std::to_string(now + 1) +
                                                  " 2082758399 O 1 rm -r " + victim.string());
    const auto errors = folder / "stderr.txt";
    const pid_t pid =
        Start(TK_SCHEDULE_PROGRAM, {file.string()}, HeadlessEnvironment(folder), errors);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(ran); }));
    EXPECT_TRUE(Stop(pid));
    EXPECT_TRUE(std::filesystem::exists(victim / "cache"));
    EXPECT_TRUE(Holds(errors, "[Warning] The last line of |" + file.string() +
                                  "| has no line end and was not loaded."))
        << testing_support::ReadFile(errors);
}

// The clock past 2038-01-19 03:14:07 UTC (the wall clock moved by a preloaded
// library): neither the empty list's "nothing due" time nor an entry due just
// before the limit counts as passed, tick after tick.
TEST(ScheduleProgram, ClockPastTheLastTimeFiresNothing) {
    TempFolder folder;
    folder.Write("config/schedule/SCHEDULE.INI", "[SCHEDULE]\nTime=1\n");  // ticks of 10 ms
    const auto ran = folder / "ran";
    const auto file =
        folder.Write("late.plx", "Version=4.0\r\n2147480000 2147483647 D 1 touch " + ran.string() +
                                     " \x12" + folder.Path().string() + " p0 dLate\r\n");
    const auto mark = folder / "ticked";
    auto env = HeadlessEnvironment(folder);
    bool asanOptions = false;
    for (auto& entry : env)
        if (entry.starts_with("ASAN_OPTIONS=")) {
            entry += ":verify_asan_link_order=0";
            asanOptions = true;
        }
    if (!asanOptions) env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    env.push_back(std::string("LD_PRELOAD=") + TK_FAKE_TIME_LIBRARY);
    env.push_back("TK_FAKE_TIME=" + std::to_string(2147483647LL + 100));
    // Far more readings than start-up makes: a few dozen ticks have come.
    env.push_back("TK_FAKE_TIME_CALLS=100");
    env.push_back("TK_FAKE_TIME_MARK=" + mark.string());
    const auto errors = folder / "stderr.txt";
    const pid_t pid = Start(TK_SCHEDULE_PROGRAM, {file.string()}, env, errors);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitFor([&] {
        return std::filesystem::exists(mark) || std::filesystem::exists(ran) ||
               Holds(errors, "[Error]");
    }));
    EXPECT_TRUE(Stop(pid));
    EXPECT_FALSE(Holds(errors, "[Error]")) << testing_support::ReadFile(errors).substr(0, 500);
    EXPECT_FALSE(std::filesystem::exists(ran)) << "an entry came due with the clock past the limit";
    EXPECT_TRUE(std::filesystem::exists(mark)) << "the program did not read the clock 100 times";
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

/// Waits at most `seconds` for the process to end; its exit status, or -1 when
/// it was still running (and has been ended).
int ExitStatus(pid_t pid, int seconds) {
    int status = 0;
    for (int i = 0;; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (i >= seconds * 20) break;
        std::this_thread::sleep_for(50ms);
    }
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(ScheduleProgram, HelpAndVersionPrintAndEnd) {
    TempFolder folder;
    struct Case {
        const char* argument;
        const char* output;
    };
    for (const Case& c :
         {Case{"--help", "Usage: schedule [FILE]\n"}, Case{"--version", "schedule 4.0\n"}}) {
        const auto output = folder / "stdout.txt";
        const pid_t pid = Start(TK_SCHEDULE_PROGRAM, {c.argument}, HeadlessEnvironment(folder),
                                folder / "stderr.txt", output, folder.Path());
        ASSERT_GT(pid, 0);
        EXPECT_EQ(ExitStatus(pid, 30), 0) << c.argument;
        const std::string text = testing_support::ReadFile(output);
        EXPECT_TRUE(text.starts_with(c.output)) << c.argument << ": " << text;
        EXPECT_EQ(testing_support::ReadFile(folder / "stderr.txt"), "") << c.argument;
    }
}

// A file whose name looks like an option is opened as the whole command line
// says: its entry runs. Neither our options nor Qt's (-reverse) are taken.
TEST(ScheduleProgram, AFileNamedLikeAnOptionIsOpened) {
    for (const char* name : {"--help", "--version", "-reverse"}) {
        TempFolder folder;
        const auto ran = folder / "ran";
        const long now = static_cast<long>(std::time(nullptr));
        // Every minute from two seconds on: a start that has passed by the time
        // the file is read moves on a minute rather than being dropped.
        folder.Write(name, "Version=4.0\r\n" + std::to_string(now + 2) + " 2082758399 M 1 touch " +
                               ran.string() + " \x12" + folder.Path().string() + " p0 dTouch\r\n");
        const pid_t pid = Start(TK_SCHEDULE_PROGRAM, {name}, HeadlessEnvironment(folder),
                                folder / "stderr.txt", folder / "stdout.txt", folder.Path());
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 1800 && !std::filesystem::exists(ran); ++i)
            std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(std::filesystem::exists(ran))
            << name << ": " << testing_support::ReadFile(folder / "stderr.txt");
        EXPECT_EQ(ExitStatus(pid, 0), -1) << name << " ended the program";
        EXPECT_EQ(testing_support::ReadFile(folder / "stdout.txt"), "") << name;
    }
}

}  // namespace
