/*
 * Drives the desktop shell with real programs, documents and a print service, and checks the
 * returned code against what actually ran. The fixture makes a folder of sample files and names a
 * record file in TK_RECORD_FILE; the recorder program writes its arguments, folder and session
 * there, and the tests wait for those records and compare them. A code above 32 means started, and
 * 32 or less is a failure. Programs end on their own time, so the tests on reaping poll /proc up
 * to a deadline. The printing tests share one queue and are skipped without it.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/gio_cups/desktop_shell.h"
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

// Initialized before main, so the environment is registered before the tests run. GoogleTest takes
// ownership of the object, so nothing here may delete it.
const auto* const kDesktop =
    ::testing::AddGlobalTestEnvironment(new testing_support::PrivateDesktop);

/// Opens or prints through `shell` with a normal window; gives the result.
int Launch(platform::Shell& shell, ShellVerb verb, const std::string& file,
           const std::string& parameters, const std::string& directory,
           std::function<void(const platform::ProgramEnd&)> onEnd = {}) {
    // Keeps the code and drops the reason; a test that needs the failure's words has to call
    // Execute itself.
    return shell.Execute(nullptr, {verb, file, parameters, directory, 1, std::move(onEnd)}).code;
}

// Sets the whole mode instead of adding or removing one bit, so the outcome does not depend on the
// mode a copied or newly written file started with.
void MakeExecutable(const fs::path& file, bool executable) {
    fs::permissions(file, executable ? fs::perms(0755) : fs::perms(0644));
}

/// Children of this program that have ended and were not waited for.
int ZombieChildren() {
    // Looks through /proc for processes in state Z whose parent is this one. Entries without a
    // readable stat file are passed over, which covers both the non-process entries and a process
    // that goes away during the scan.
    int zombies = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        // The program's name stands in parentheses and may itself hold blanks or a ")", so the
        // fields are read from the last ")" on: "71 (a) b) Z 42" gives state Z and parent 42.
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
    // The recorder's folder has a blank in its name, so each launch by that path also shows that
    // the path is not split.
    void SetUp() override {
        fs::create_directories(dir / "work");
        fs::create_directories(dir / "my tools");
        fs::copy_file(RecorderPath(), dir / "my tools" / "recorder");
        dir.Write("no-exec.sh", "#!/bin/sh\necho hi\n");
        // A real program that lacks just the permission: the copy brings the recorder's execute
        // bits along, and the next line takes them away.
        fs::copy_file(RecorderPath(), dir / "no-exec-elf");
        MakeExecutable(dir / "no-exec-elf", false);
        // Executable, but with neither a "#!" line nor a program header, so the system refuses its
        // format. This is the case expected to give 11.
        dir.Write("garbage", "\x01\x02\x03 this is no program\n");
        MakeExecutable(dir / "garbage", true);
        // The script exists and may be executed, yet starting it fails as "not found" because its
        // interpreter is missing; the expected code is therefore 2, as for a missing file.
        dir.Write("lost-interpreter.sh", "#!/nowhere/sh\n");
        MakeExecutable(dir / "lost-interpreter.sh", true);
        // Holds each byte value once, the zero byte included, so the content cannot pass for text.
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        dir.Write("data.bin", bytes);
        dir.Write("docs/letter.txt", "Dear reader,\n");
        dir.Write("a-file", "not a folder\n");
    }

    std::string P(const std::string& name) const { return (dir / name).string(); }
    // A started program writes its record after Execute has returned, so this waits for `count`
    // records. Callers assert the size before they index into the result.
    std::vector<testing_support::LaunchRecord> Records(std::size_t count = 1) const {
        return WaitForRecords(record, count);
    }

    // The order of these members matters: `record` is built from `dir` and `recordFile` from
    // `record`, and the variable is set before the shell exists, so the programs it starts inherit
    // it.
    TempFolder dir;
    fs::path record = dir / "record.txt";
    EnvGuard recordFile{"TK_RECORD_FILE", record.string()};
    DesktopShell shell;
};

}  // namespace

TEST_F(ShellFiles, StartsAProgramDirectlyInItsFolder) {
    const int result = Launch(shell, ShellVerb::Open, P("my tools/recorder"),
                              R"( one "two  three" 'four' $HOME ; `id` * ~ a\ b)", P("work"));
    EXPECT_GT(result, 32);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    // Compared in canonical form, because a process is told its folder with symbolic links
    // resolved.
    EXPECT_EQ(records[0].cwd, fs::canonical(dir / "work").string());
    EXPECT_EQ(records[0].args, (std::vector<std::string>{"one", "two  three", "four", "$HOME", ";",
                                                         "`id`", "*", "~", "a b"}));
    EXPECT_NE(records[0].session, getsid(0));  // detached from our session
}

TEST_F(ShellFiles, FindsProgramsByPathAndByBareName) {
    // A relative path is taken from the working folder.
    EXPECT_GT(Launch(shell, ShellVerb::Open, "./recorder", "relative", P("my tools")), 32);
    // Waiting for the first record before the second launch fixes their order in the file, so
    // records[0] and records[1] can be told apart below.
    ASSERT_EQ(Records(1).size(), 1u);
    {
        // The bare name is looked up in this process's PATH at the time of the call, so the guard
        // has to live just as long as the launch.
        EnvGuard path("PATH", P("my tools") + ":/usr/bin:/bin");
        EXPECT_GT(Launch(shell, ShellVerb::Open, "recorder", "bare", ""), 32);
    }
    const auto records = Records(2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].args, std::vector<std::string>{"relative"});
    EXPECT_EQ(records[1].args, std::vector<std::string>{"bare"});
    // With an empty directory the program starts in this process's own current folder.
    EXPECT_EQ(records[1].cwd, fs::current_path().string());
}

TEST_F(ShellFiles, OpensADocumentWithItsAssociatedApplication) {
    // The parameters belong to programs; for a document they are dropped, so "ignored" must not
    // appear among the recorded arguments.
    EXPECT_GT(Launch(shell, ShellVerb::Open, P("docs/letter.txt"), "ignored", P("work")), 32);
    // A bare name of a document is looked for in the working folder.
    EXPECT_GT(Launch(shell, ShellVerb::Open, "letter.txt", "", P("docs")), 32);
    const auto records = Records(2);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.args, (std::vector<std::string>{
                              "--opened", fs::canonical(dir / "docs/letter.txt").string()}));
    }
    // Both applications were started without waiting in between, so either may record first.
    // Sorting the folders takes that order out of the comparison.
    std::vector<std::string> folders{records[0].cwd, records[1].cwd};
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{fs::canonical(dir / "docs").string(),
                                                 fs::canonical(dir / "work").string()}));
}

// The codes separate the causes: 2 for a missing file, 3 for a missing or unusable folder on the
// way to it or as working folder, 5 for no permission, 11 for a bad format, 31 for no association
// and 32 for parameters that cannot be split.
TEST_F(ShellFiles, FailuresGiveTheOldShellsCodesAndStartNothing) {
    struct Row {
        const char* name;
        ShellVerb verb;
        std::string file, parameters, directory;
        int expected;
    };
    const auto open = ShellVerb::Open;
    const auto print = ShellVerb::Print;
    // Where two causes could be confused, both have a row: P("nothing-here") lacks its last name
    // and gives 2, while P("gone/recorder") lacks the folder before it and gives 3. The printing
    // rows show that a program, although it can be opened, has nothing to print it.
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
        EXPECT_EQ(Launch(shell, row.verb, row.file, row.parameters, row.directory), row.expected)
            << row.name;
    }
    // There is no event to wait for when nothing should happen. The pause gives a wrongly started
    // program time to write its record, once for all rows.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ReadRecords(record).empty()) << "a failed start ran the program";
}

TEST_F(ShellFiles, LeavesNoZombies) {
    for (int i = 0; i < 3; ++i)
        ASSERT_GT(Launch(shell, ShellVerb::Open, P("my tools/recorder"), "", ""), 32);
    ASSERT_GT(Launch(shell, ShellVerb::Open, P("docs/letter.txt"), "", ""), 32);
    // Still running when Execute returns, and so ends later than the call that started it.
    ASSERT_GT(Launch(shell, ShellVerb::Open, "/bin/sleep", "0.2", ""), 32);
    // Four of the five launches leave a record: three recorders and the document's application.
    // The sleep writes none.
    ASSERT_EQ(Records(4).size(), 4u);
    // The programs have ended; give the reaper a moment.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Longer than the 0.2 seconds of the sleep, so that it has normally ended before the first
    // count. Without the pause the loop could see no zombie merely because the program was still
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The deadline turns a child that is never reaped into a failed check instead of a test that
    // hangs.
    while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ZombieChildren(), 0);
}

/// Threads of this process now.
int OwnThreads() {
    // The system keeps one folder for each thread under /proc/self/task, so counting the entries
    // counts the threads.
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

TEST_F(ShellFiles, OneThreadWaitsForEveryProgram) {
    DesktopShell first;  // starts the process's reaper if no test has yet
    ASSERT_GT(Launch(first, ShellVerb::Open, "/bin/true", "", ""), 32);
    // Counted after a first launch, so the reaper's own thread is already in the number; counted
    // earlier, it could make the later count one higher.
    const int before = OwnThreads();
    // Three seconds keep these twenty alive while the threads are counted. A thread waiting for
    // each program would raise the count by twenty.
    for (int i = 0; i < 20; ++i)
        ASSERT_GT(Launch(shell, ShellVerb::Open, "/bin/sleep", "3", ""), 32);
    EXPECT_EQ(OwnThreads(), before);
    // Still reaped: ended at once, they leave no zombie behind.
    for (int i = 0; i < 20; ++i) ASSERT_GT(Launch(shell, ShellVerb::Open, "/bin/true", "", ""), 32);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST_F(ShellFiles, NoThreadToWaitMeansNothingIsStarted) {
    // The reaper is given the function that starts its thread, and this one fails as the system
    // does when it has no thread to give.
    platform::ChildReaper refusing([](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    // The shell holds a pointer to the reaper, so the reaper is declared first and outlives it.
    DesktopShell starved(&refusing);
    EXPECT_EQ(Launch(starved, ShellVerb::Open, P("my tools/recorder"), "", ""),
              platform::kShellOutOfMemory);
    // The code alone does not prove that nothing ran: a shell that started the program first and
    // then failed to get its thread could return the same one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ReadRecords(record).empty()) << "a program ran that nothing would wait for";
}

// The shell keeps no log: it tells the request how a program it started
// ended, on the reaper's thread; a document's application is not its own child.
TEST_F(ShellFiles, TellsHowEachStartedProgramEnded) {
    // Shared between the test's thread and the reaper's: `mutex` guards `ends`, and `changed` is
    // signalled after each entry.
    struct Told {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<std::string, platform::ProgramEnd> ends;
    };
    // Each callback holds a share of this, so a program that ends after a failed assertion has
    // left the test still writes to living memory.
    const auto told = std::make_shared<Told>();
    const auto tell = [told](std::string name) {
        return [told, name](const platform::ProgramEnd& end) {
            std::lock_guard lock(told->mutex);
            told->ends[name] = end;
            told->changed.notify_all();
        };
    };
    struct Row {
        const char* name;
        const char* parameters;
        bool killed;
        int code;
    };
    // `code` is the exit status of a program that ended by itself and the signal's number for one
    // that was killed. In the third row $$ is the shell's own process, which sends itself TERM,
    // number 15.
    const Row rows[] = {
        {"clean", "-c 'exit 0'", false, 0},
        {"failing", "-c 'exit 3'", false, 3},
        {"killed", "-c 'kill -TERM $$'", true, 15},
    };
    for (const auto& row : rows)
        ASSERT_GT(Launch(shell, ShellVerb::Open, "/bin/sh", row.parameters, "", tell(row.name)),
                  32);
    ASSERT_GT(Launch(shell, ShellVerb::Open, P("docs/letter.txt"), "", "", tell("letter")), 32);
    ASSERT_EQ(Records(1).size(), 1u);  // the document's application has run
    std::unique_lock lock(told->mutex);
    // The condition is tested under the lock before waiting, so ends told earlier are not missed.
    // Should one never come, the wait runs out and the assertions below name the row.
    told->changed.wait_for(lock, std::chrono::seconds(30),
                           [&] { return told->ends.size() >= std::size(rows); });
    for (const auto& row : rows) {
        // Asserted first because operator[] would add an empty entry for a missing name, and the
        // checks after it would then compare made-up values.
        ASSERT_TRUE(told->ends.contains(row.name)) << row.name;
        EXPECT_EQ(told->ends[row.name].killed, row.killed) << row.name;
        EXPECT_EQ(told->ends[row.name].code, row.code) << row.name;
    }
    EXPECT_FALSE(told->ends.contains("letter"));
}

// An application that runs in a terminal, with no terminal to be found: the
// failure comes with GIO's words for why.
TEST_F(ShellFiles, ApplicationThatCannotStartSaysWhy) {
    const auto table = dir.Write("docs/table.csv", "a,b\n1,2\n").string();
    // Leaves a PATH in which no terminal program can be found, whatever the machine has installed.
    EnvGuard path("PATH", P("my tools"));
    const auto failed = shell.Execute(nullptr, {ShellVerb::Open, table, "", "", 1, {}});
    EXPECT_EQ(failed.code, platform::kShellFailed);
    // The sentence is GIO's own, so the test looks for the one word that tells the cause and not
    // for the full wording.
    EXPECT_NE(failed.reason.find("terminal"), std::string::npos) << failed.reason;
    // The same shell opens a document afterwards under the same PATH: the earlier reason must not
    // stick to a launch that succeeds.
    const auto opened =
        shell.Execute(nullptr, {ShellVerb::Open, P("docs/letter.txt"), "", "", 1, {}});
    EXPECT_GT(opened.code, 32);
    EXPECT_EQ(opened.reason, "");
    EXPECT_EQ(Records(1).size(), 1u);
}

TEST_F(ShellFiles, FindExecutableNamesTheProgramThatOpensAFile) {
    std::string program;
    EXPECT_GT(shell.FindExecutable("./recorder", P("my tools"), program), 32);
    EXPECT_EQ(fs::canonical(program), fs::canonical(dir / "my tools/recorder"));
    // Emptied so that the second answer cannot be the first one left in place.
    program.clear();
    EXPECT_GT(shell.FindExecutable("letter.txt", P("docs"), program), 32);
    // For a document the answer is the application associated with it, not the document.
    EXPECT_EQ(fs::canonical(program), fs::canonical(RecorderPath()));

    // The failures give the same codes as Execute does, and none of them may write to the output
    // string.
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
    // Started once and shared by the tests of this suite, so a test that stops the service has to
    // start it again.
    static void SetUpTestSuite() { queue = new PrintQueue(TK_PRINT_QUEUE_SCRIPT); }
    static void TearDownTestSuite() {
        delete queue;
        queue = nullptr;
    }
    void SetUp() override {
        // The skip returns from SetUp at once: the files are not made and the test's body does not
        // run.
        if (!queue->Running()) GTEST_SKIP() << "no print service: " << queue->Reason();
        ShellFiles::SetUp();
    }
    static inline PrintQueue* queue = nullptr;
};

TEST_F(Printing, DocumentGoesToTheDefaultQueue) {
    // The process number keeps this job apart from one that another run of the test sent under a
    // similar name.
    const std::string name = "invoice-" + std::to_string(getpid()) + ".txt";
    dir.Write(name, "Invoice 42\nTotal: 10.00\n");
    EXPECT_GT(Launch(shell, ShellVerb::Print, name, "", dir.Path().string()), 32);
    const auto output = queue->WaitForJob(name);
    // The job carries the file's name as its title, and the "%PDF" below shows that the plain text
    // reached the printer's side as PDF.
    EXPECT_NE(output.find("JOB NAME = \"" + name + "\""), std::string::npos)
        << output.substr(0, 300);
    EXPECT_NE(output.find("%PDF"), std::string::npos);
}

TEST_F(Printing, TypeThePrintServiceCannotPrintHasNoAssociation) {
    // The service is running here, so 31 comes from the document's type and not from a missing
    // queue.
    EXPECT_EQ(Launch(shell, ShellVerb::Print, P("data.bin"), "", ""), 31);
}

TEST_F(Printing, ServiceThatIsDownFailsAndNeverSucceeds) {
    queue->Stop();
    EXPECT_EQ(Launch(shell, ShellVerb::Print, P("docs/letter.txt"), "", ""), 32);
    // Needed twice over: the queue is shared with the other tests, and the print that follows
    // shows that the same shell works again once the service is back.
    ASSERT_TRUE(queue->Start()) << queue->Reason();
    EXPECT_GT(Launch(shell, ShellVerb::Print, P("docs/letter.txt"), "", ""), 32);
    EXPECT_NE(queue->WaitForJob("letter.txt").find("letter.txt"), std::string::npos);
}

// A print service that takes the connection but never answers: the print
// fails as for a service that is down, within seconds rather than after
// libcups's minute on the program's only thread. A test program of its own:
// libcups keeps the service it first talked to.
TEST(SilentPrintService, PrintFailsWithinSeconds) {
    TempFolder dir;
    const auto socketPath = dir / "cups.sock";
    // Bound and listening, but never accepted from. The system completes the connection from the
    // waiting queue, so the client gets through and then waits for an answer that does not come.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminating zero. The structure was zeroed and at most its size less one is
    // copied, so the last byte stays zero.
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    // Set before the first print, because libcups reads the server's name when it first needs one.
    EnvGuard server("CUPS_SERVER", socketPath.string());
    const auto document = dir.Write("letter.txt", "Dear reader,\n");

    DesktopShell shell;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Launch(shell, ShellVerb::Print, document.string(), "", ""), 32);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Thirty seconds lies well between the few the shell may take and libcups's minute, so a slow
    // machine passes and a full wait does not.
    EXPECT_LT(waited, std::chrono::seconds(30))
        << "waited " << std::chrono::duration_cast<std::chrono::seconds>(waited).count() << " s";
    ::close(listener);
}
