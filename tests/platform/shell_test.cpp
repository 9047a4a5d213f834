#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/desktop_shell.h"
#include "tests/support/fake_run_log.h"
#include "tests/support/launch_record.h"
#include "tests/support/print_queue.h"
#include "tests/support/private_desktop.h"
#include "tests/support/temp_folder.h"

using platform::DesktopShell;
using platform::ShellVerb;
using testing_support::EnvGuard;
using testing_support::PrintQueue;
using testing_support::ReadRecords;
using testing_support::RecorderPath;
using testing_support::TempFolder;
using testing_support::WaitForRecords;

namespace fs = std::filesystem;

namespace {

const auto* const kDesktop =
    ::testing::AddGlobalTestEnvironment(new testing_support::PrivateDesktop);

constexpr int kNormal = 1;

void MakeExecutable(const fs::path& file, bool executable) {
    fs::permissions(file, executable ? fs::perms(0755) : fs::perms(0644));
}

/// Children of this program that have ended and were not waited for.
int ZombieChildren() {
    int zombies = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
            parent == getpid() && state == 'Z')
            ++zombies;
    }
    return zombies;
}

/// A folder of files that programs and documents can be: one per situation
/// the shell meets.
class ShellFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "work");
        fs::create_directories(dir / "my tools");
        fs::copy_file(RecorderPath(), dir / "my tools" / "recorder");
        dir.Write("no-exec.sh", "#!/bin/sh\necho hi\n");
        fs::copy_file(RecorderPath(), dir / "no-exec-elf");
        MakeExecutable(dir / "no-exec-elf", false);
        dir.Write("garbage", "\x01\x02\x03 this is no program\n");
        MakeExecutable(dir / "garbage", true);
        dir.Write("lost-interpreter.sh", "#!/nowhere/sh\n");
        MakeExecutable(dir / "lost-interpreter.sh", true);
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        dir.Write("data.bin", bytes);
        dir.Write("docs/letter.txt", "Dear reader,\n");
        dir.Write("a-file", "not a folder\n");
    }

    std::string P(const std::string& name) const { return (dir / name).string(); }
    std::vector<testing_support::LaunchRecord> Records(std::size_t count = 1) const {
        return WaitForRecords(record, count);
    }

    TempFolder dir;
    fs::path record = dir / "record.txt";
    EnvGuard recordFile{"TK_RECORD_FILE", record.string()};
    DesktopShell shell;
};

}  // namespace

TEST_F(ShellFiles, StartsAProgramDirectlyInItsFolder) {
    const int result =
        shell.Execute(nullptr, ShellVerb::Open, P("my tools/recorder"),
                      R"( one "two  three" 'four' $HOME ; `id` * ~ a\ b)", P("work"), kNormal);
    EXPECT_GT(result, 32);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].cwd, fs::canonical(dir / "work").string());
    EXPECT_EQ(records[0].args, (std::vector<std::string>{"one", "two  three", "four", "$HOME", ";",
                                                         "`id`", "*", "~", "a b"}));
    EXPECT_NE(records[0].session, getsid(0));  // detached from our session
}

TEST_F(ShellFiles, FindsProgramsByPathAndByBareName) {
    // A relative path is taken from the working folder.
    EXPECT_GT(
        shell.Execute(nullptr, ShellVerb::Open, "./recorder", "relative", P("my tools"), kNormal),
        32);
    ASSERT_EQ(Records(1).size(), 1u);
    {
        EnvGuard path("PATH", P("my tools") + ":/usr/bin:/bin");
        EXPECT_GT(shell.Execute(nullptr, ShellVerb::Open, "recorder", "bare", "", kNormal), 32);
    }
    const auto records = Records(2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].args, std::vector<std::string>{"relative"});
    EXPECT_EQ(records[1].args, std::vector<std::string>{"bare"});
    EXPECT_EQ(records[1].cwd, fs::current_path().string());
}

TEST_F(ShellFiles, OpensADocumentWithItsAssociatedApplication) {
    EXPECT_GT(shell.Execute(nullptr, ShellVerb::Open, P("docs/letter.txt"), "ignored", P("work"),
                            kNormal),
              32);
    // A bare name of a document is looked for in the working folder.
    EXPECT_GT(shell.Execute(nullptr, ShellVerb::Open, "letter.txt", "", P("docs"), kNormal), 32);
    const auto records = Records(2);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.args, (std::vector<std::string>{
                              "--opened", fs::canonical(dir / "docs/letter.txt").string()}));
    }
    std::vector<std::string> folders{records[0].cwd, records[1].cwd};
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{fs::canonical(dir / "docs").string(),
                                                 fs::canonical(dir / "work").string()}));
}

TEST_F(ShellFiles, FailuresGiveTheOldShellsCodesAndStartNothing) {
    struct Row {
        const char* name;
        ShellVerb verb;
        std::string file, parameters, directory;
        int expected;
    };
    const auto open = ShellVerb::Open;
    const auto print = ShellVerb::Print;
    const Row rows[] = {
        {"missing program", open, P("nothing-here"), "", "", 2},
        {"empty name", open, "", "", "", 2},
        {"bare name found nowhere", open, "tk-no-such-program-anywhere", "", P("work"), 2},
        {"missing folder in the program's path", open, P("gone/recorder"), "", "", 3},
        {"file used as a folder in the path", open, P("a-file/recorder"), "", "", 3},
        {"missing working folder", open, P("my tools/recorder"), "", P("gone"), 3},
        {"file as working folder", open, P("my tools/recorder"), "", P("a-file"), 3},
        {"script without execute permission", open, P("no-exec.sh"), "", "", 5},
        {"program without execute permission", open, P("no-exec-elf"), "", "", 5},
        {"garbage with execute permission", open, P("garbage"), "", "", 11},
        {"script whose interpreter is missing", open, P("lost-interpreter.sh"), "", "", 2},
        {"unclosed quote in the parameters", open, P("my tools/recorder"), "\"open", "", 32},
        {"document of a type nothing opens", open, P("data.bin"), "", "", 31},
        {"folder with nothing to open it", open, P("work"), "", "", 31},
        {"printing a program", print, P("my tools/recorder"), "", "", 31},
        {"printing a folder", print, P("work"), "", "", 31},
        {"printing a missing document", print, P("gone.txt"), "", "", 2},
        {"printing from a missing working folder", print, P("docs/letter.txt"), "", P("gone"), 3},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(
            shell.Execute(nullptr, row.verb, row.file, row.parameters, row.directory, kNormal),
            row.expected)
            << row.name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ReadRecords(record).empty()) << "a failed start ran the program";
}

TEST_F(ShellFiles, LeavesNoZombies) {
    for (int i = 0; i < 3; ++i)
        ASSERT_GT(shell.Execute(nullptr, ShellVerb::Open, P("my tools/recorder"), "", "", kNormal),
                  32);
    ASSERT_GT(shell.Execute(nullptr, ShellVerb::Open, P("docs/letter.txt"), "", "", kNormal), 32);
    ASSERT_GT(shell.Execute(nullptr, ShellVerb::Open, "/bin/sleep", "0.2", "", kNormal), 32);
    ASSERT_EQ(Records(4).size(), 4u);
    // The programs have ended; give the reaper a moment.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ZombieChildren(), 0);
}

/// Threads of this process now.
int OwnThreads() {
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

TEST_F(ShellFiles, OneThreadWaitsForEveryProgram) {
    DesktopShell first;  // starts the process's reaper if no test has yet
    ASSERT_GT(first.Execute(nullptr, ShellVerb::Open, "/bin/true", "", "", kNormal), 32);
    const int before = OwnThreads();
    for (int i = 0; i < 20; ++i)
        ASSERT_GT(shell.Execute(nullptr, ShellVerb::Open, "/bin/sleep", "3", "", kNormal), 32);
    EXPECT_EQ(OwnThreads(), before);
    // Still reaped: ended at once, they leave no zombie behind.
    for (int i = 0; i < 20; ++i)
        ASSERT_GT(shell.Execute(nullptr, ShellVerb::Open, "/bin/true", "", "", kNormal), 32);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST_F(ShellFiles, NoThreadToWaitMeansNothingIsStarted) {
    platform::ChildReaper refusing([](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    DesktopShell starved(nullptr, &refusing);
    EXPECT_EQ(starved.Execute(nullptr, ShellVerb::Open, P("my tools/recorder"), "", "", kNormal),
              platform::kShellOutOfMemory);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ReadRecords(record).empty()) << "a program ran that nothing would wait for";
}

TEST_F(ShellFiles, StartsAndBadEndsAreRecorded) {
    testing_support::MemoryRunLog log;
    DesktopShell logged(&log);
    struct Row {
        const char* name;
        const char* parameters;
        const char* line;  ///< null: nothing recorded
    };
    const Row rows[] = {
        {"Clean", "-c 'exit 0'", nullptr},
        {"Failing", "-c 'exit 3'", "exited with status 3"},
        {"Killed", "-c 'kill -TERM $$'", "killed by signal 15 (SIGTERM)"},
    };
    std::vector<std::string> ends;
    for (const auto& row : rows) {
        logged.NameNextLaunch(row.name);
        ASSERT_GT(logged.Execute(nullptr, ShellVerb::Open, "/bin/sh", row.parameters, "", kNormal),
                  32);
        if (row.line) ends.push_back(std::string(row.name) + "\t/bin/sh\t" + row.line);
    }
    logged.NameNextLaunch("Letter");
    ASSERT_GT(logged.Execute(nullptr, ShellVerb::Open, P("docs/letter.txt"), "", "", kNormal), 32);
    const auto lines = log.WaitForLines(std::size(rows) + 1 + ends.size());
    // Each program's start comes before its end.
    for (const auto& row : rows) {
        const auto start =
            std::find(lines.begin(), lines.end(), std::string(row.name) + "\t/bin/sh\tstarted");
        ASSERT_NE(start, lines.end()) << row.name;
        if (row.line) {
            EXPECT_NE(
                std::find(start, lines.end(), std::string(row.name) + "\t/bin/sh\t" + row.line),
                lines.end())
                << row.name;
        }
    }
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Letter\t" + P("docs/letter.txt") + "\tstarted"),
        lines.end());
    EXPECT_EQ(lines.size(), std::size(rows) + 1 + ends.size());
}

TEST_F(ShellFiles, FindExecutableNamesTheProgramThatOpensAFile) {
    std::string program;
    EXPECT_GT(shell.FindExecutable("./recorder", P("my tools"), program), 32);
    EXPECT_EQ(fs::canonical(program), fs::canonical(dir / "my tools/recorder"));
    program.clear();
    EXPECT_GT(shell.FindExecutable("letter.txt", P("docs"), program), 32);
    EXPECT_EQ(fs::canonical(program), fs::canonical(RecorderPath()));

    program = "untouched";
    EXPECT_EQ(shell.FindExecutable(P("data.bin"), "", program), 31);
    EXPECT_EQ(shell.FindExecutable(P("nothing-here"), "", program), 2);
    EXPECT_EQ(shell.FindExecutable(P("gone/letter.txt"), "", program), 3);
    EXPECT_EQ(shell.FindExecutable(P("no-exec.sh"), "", program), 5);
    EXPECT_EQ(program, "untouched");
}

// The print service runs for this suite alone; without it the suite is
// skipped with the reason.
class Printing : public ShellFiles {
  protected:
    static void SetUpTestSuite() { queue = new PrintQueue(TK_PRINT_QUEUE_SCRIPT); }
    static void TearDownTestSuite() {
        delete queue;
        queue = nullptr;
    }
    void SetUp() override {
        if (!queue->Running()) GTEST_SKIP() << "no print service: " << queue->Reason();
        ShellFiles::SetUp();
    }
    static inline PrintQueue* queue = nullptr;
};

TEST_F(Printing, DocumentGoesToTheDefaultQueue) {
    const std::string name = "invoice-" + std::to_string(getpid()) + ".txt";
    dir.Write(name, "Invoice 42\nTotal: 10.00\n");
    EXPECT_GT(shell.Execute(nullptr, ShellVerb::Print, name, "", dir.Path().string(), kNormal), 32);
    const auto output = queue->WaitForJob(name);
    EXPECT_NE(output.find("JOB NAME = \"" + name + "\""), std::string::npos)
        << output.substr(0, 300);
    EXPECT_NE(output.find("%PDF"), std::string::npos);
}

TEST_F(Printing, TypeThePrintServiceCannotPrintHasNoAssociation) {
    EXPECT_EQ(shell.Execute(nullptr, ShellVerb::Print, P("data.bin"), "", "", kNormal), 31);
}

TEST_F(Printing, ServiceThatIsDownFailsAndNeverSucceeds) {
    queue->Stop();
    EXPECT_EQ(shell.Execute(nullptr, ShellVerb::Print, P("docs/letter.txt"), "", "", kNormal), 32);
    ASSERT_TRUE(queue->Start()) << queue->Reason();
    EXPECT_GT(shell.Execute(nullptr, ShellVerb::Print, P("docs/letter.txt"), "", "", kNormal), 32);
    EXPECT_NE(queue->WaitForJob("letter.txt").find("letter.txt"), std::string::npos);
}

// A print service that takes the connection but never answers: the print
// fails as for a service that is down, within seconds rather than after
// libcups's minute on the program's only thread. A test program of its own:
// libcups keeps the service it first talked to.
TEST(SilentPrintService, PrintFailsWithinSeconds) {
    TempFolder dir;
    const auto socketPath = dir / "cups.sock";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    EnvGuard server("CUPS_SERVER", socketPath.string());
    const auto document = dir.Write("letter.txt", "Dear reader,\n");

    DesktopShell shell;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(shell.Execute(nullptr, ShellVerb::Print, document.string(), "", "", kNormal), 32);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(30))
        << "waited " << std::chrono::duration_cast<std::chrono::seconds>(waited).count() << " s";
    ::close(listener);
}
