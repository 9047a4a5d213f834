/*
 * Checks how a launcher turns a schedule entry into a shell call and what it reports afterwards.
 * The command is split into program and parameters, the shell opens or prints the program under a
 * busy cursor, and the numeric result becomes a message or a run log line. The first groups use
 * fakes that record calls, boxes and cursor changes, or answer file lookups from a table. Later
 * groups run the launcher on a run list's selected row, then through the desktop shell, where a
 * recorder program notes the arguments and folder it was started with. The last group needs a
 * running print service.
 */
#include "schedule/core/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <utility>

#include "platform/gio_cups/desktop_shell.h"
#include "tests/schedule/core/run_list_fixture.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/fake_run_log.h"
#include "tests/support/fake_shell.h"
#include "tests/support/launch_record.h"
#include "tests/support/print_queue.h"
#include "tests/support/private_desktop.h"
#include "tests/support/temp_folder.h"

using platform::FileKind;
using platform::MbModality;
using platform::ShellVerb;
using schedule::Launcher;
using schedule::LaunchErrorText;
using schedule::LaunchSucceeded;
using schedule::ProgramExtension;
using schedule::Quiet;
using schedule::TimedEntry;
using testing_support::EnvGuard;
using testing_support::FakeBoxes;
using testing_support::FakeShell;
using testing_support::RecorderPath;
using testing_support::TempFolder;
using testing_support::WaitForRecords;

namespace fs = std::filesystem;

namespace {

// Registered while static objects are initialized, so the environment is known before the tests
// start. GoogleTest owns the object and deletes it; the pointer must not be deleted here.
const auto* const kDesktop =
    ::testing::AddGlobalTestEnvironment(new testing_support::PrivateDesktop);

/// Answers from a table of (directory, name) and records what was asked.
class FakeFiles final : public platform::FileLookup {
  public:
    FileKind Kind(std::string_view name, std::string_view directory) const override {
        asked.emplace_back(directory, name);
        const auto it = kinds.find({std::string(directory), std::string(name)});
        // A name missing from the table counts as missing on the disk. The directory is part of
        // the key, so a name added for one directory is not found when asked about from another.
        return it == kinds.end() ? FileKind::Missing : it->second;
    }
    void Add(std::string name, FileKind kind, std::string directory = "") {
        kinds[{std::move(directory), std::move(name)}] = kind;
    }

    std::map<std::pair<std::string, std::string>, FileKind> kinds;
    // Mutable because Kind is const in the interface and still has to record its questions.
    mutable std::vector<std::pair<std::string, std::string>> asked;
};

/// Notes how many shell calls had been made when the cursor changed.
class FakeCursors final : public platform::Cursors {
  public:
    // Keeps a reference to the shell, which must therefore outlive the cursors.
    explicit FakeCursors(const FakeShell& shell) : m_shell(shell) {}
    void ShowBusy(platform::WindowHandle window) override {
        // The number of shell calls so far goes into the event, which turns it into a check of
        // order: "busy 0" then "restore 1" means that exactly the one call lay between the two
        // cursor changes.
        events.push_back("busy " + std::to_string(m_shell.calls.size()));
        busyWindow = window;
    }
    void RestoreCursor() override {
        events.push_back("restore " + std::to_string(m_shell.calls.size()));
    }

    std::vector<std::string> events;
    platform::WindowHandle busyWindow = nullptr;

  private:
    const FakeShell& m_shell;
};

// Only the address matters: it gives a non-null window handle that the tests can recognize in the
// cursor and message box records.
int g_owner;
platform::WindowHandle const kOwner = &g_owner;

// Run mode 3 shows up again as the show command of the shell call and in the logged entry line.
// The description stays empty unless a test sets it.
TimedEntry Entry(std::string command, char print = '0', std::string directory = "") {
    return {835000001, 2082758399, 'O', 3, std::move(command), std::move(directory), print, ""};
}

// The order of the members matters: cursors is built from shell, and launcher from the four before
// it, so it is constructed last and destroyed first. Each test gets a fresh fixture, so records do
// not carry over.
struct LogicFixture : ::testing::Test {
    FakeShell shell;
    FakeBoxes boxes;
    FakeCursors cursors{shell};
    FakeFiles files;
    Launcher launcher{shell, boxes, cursors, files};
};

}  // namespace

// ---- Splitting a command line ---------------------------------------------

using SplitRunLine = LogicFixture;

// The table fixes the order of the rules. A leading quote is taken first, then the earliest
// program extension followed by a blank or tab, then the disk, and with no match the whole command
// is the program. On the disk, the whole command wins over a shorter program: the letter under
// "/home/u/My Docs" stays whole although "/home/u/My" is a program.
TEST_F(SplitRunLine, FindsProgramAndParameters) {
    files.Add("/usr/bin/gzip", FileKind::Program);
    files.Add("gzip", FileKind::Program);
    files.Add("/usr/bin/env", FileKind::Program);
    files.Add("/home/u/My Docs/letter 1.txt", FileKind::Document);
    files.Add("/home/u/My", FileKind::Program);  // a program that a document's path passes through
    files.Add("/opt/my tools/run", FileKind::Program);
    files.Add("/srv/My Music", FileKind::Folder);
    struct Row {
        const char* name;
        const char* command;
        const char* program;
        const char* parameters;
    };
    // Blanks and tabs at both ends are trimmed first. A split at an extension or a disk match then
    // removes one separator, so two blanks before /A leave " /A". A split at a closing quote
    // removes none, so " -x" keeps its blank.
    const Row rows[] = {
        {"marker", "C:\\TOOLS\\BACKUP.EXE /A /B", "C:\\TOOLS\\BACKUP.EXE", "/A /B"},
        {"further blanks stay", "c:\\tools\\backup.exe  /A", "c:\\tools\\backup.exe", " /A"},
        {"earliest marker", "C:\\UTIL\\RUN.BAT C:\\APPS\\X.EXE /Q", "C:\\UTIL\\RUN.BAT",
         "C:\\APPS\\X.EXE /Q"},
        {"marker before a tab", "C:\\DOS\\X.COM\t/Y", "C:\\DOS\\X.COM", "/Y"},
        {"marker in lower case", "/wine/app.exe -v", "/wine/app.exe", "-v"},
        {"marker wins over the disk", "/home/u/My Docs/tool.bat x", "/home/u/My Docs/tool.bat",
         "x"},
        {"quoted program", "\"C:\\Program Files\\App\\App.exe\" -x",
         "C:\\Program Files\\App\\App.exe", " -x"},
        {"quoted program, nothing after", "\"/opt/a b/prog\"", "/opt/a b/prog", ""},
        {"quotes taken before markers", "\"/x/a.exe b\" c", "/x/a.exe b", " c"},
        {"blanks and tabs at both ends", " \t/usr/bin/gzip -k file \t ", "/usr/bin/gzip",
         "-k file"},
        {"program path without extension", "/usr/bin/gzip -k file", "/usr/bin/gzip", "-k file"},
        {"bare name on PATH", "gzip -k file", "gzip", "-k file"},
        {"first program wins", "/usr/bin/env FOO=1 gzip", "/usr/bin/env", "FOO=1 gzip"},
        {"program before a tab", "/usr/bin/gzip\t-d", "/usr/bin/gzip", "-d"},
        {"one blank taken, the rest kept", "/usr/bin/gzip  -k", "/usr/bin/gzip", " -k"},
        {"program path holding a blank", "/opt/my tools/run now --all", "/opt/my tools/run",
         "now --all"},
        {"document holding blanks stays whole", "/home/u/My Docs/letter 1.txt",
         "/home/u/My Docs/letter 1.txt", ""},
        {"folder holding a blank stays whole", "/srv/My Music", "/srv/My Music", ""},
        {"nothing on the disk: all one name", "NOTEPAD README.TXT", "NOTEPAD README.TXT", ""},
        {"missing document stays whole", "/data/report 2024.pdf", "/data/report 2024.pdf", ""},
        {"empty", "", "", ""},
        {"blanks only", " \t ", "", ""},
    };
    for (const auto& row : rows) {
        const auto parts = launcher.SplitRunLine(row.command);
        EXPECT_EQ(parts.program, row.program) << row.name;
        EXPECT_EQ(parts.parameters, row.parameters) << row.name;
        // The shorter call has to agree with the full split on each row.
        EXPECT_EQ(launcher.ProgramFromRunLine(row.command, Quiet::Yes), row.program) << row.name;
    }
    // None of the rows has an unbalanced quote, so neither call had anything to report.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SplitRunLine, UnbalancedQuoteIsReportedUnlessQuiet) {
    const auto parts = launcher.SplitRunLine("  \"C:\\APPS\\MY APP.EXE -x");
    // After an opening quote without a partner, the rest of the line is the program. The .EXE
    // followed by a blank does not split it, because quotes are looked at before extensions.
    EXPECT_EQ(parts.program, "C:\\APPS\\MY APP.EXE -x");
    EXPECT_EQ(parts.parameters, "");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Unbalanced quotes in run line");
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].modality, MbModality::Task);
    // The split is given no window, so the box has no owner and is made modal to the task instead.
    EXPECT_EQ(boxes.shown[0].owner, nullptr);

    EXPECT_EQ(launcher.ProgramFromRunLine("\"C:\\APPS\\MY APP.EXE -x", Quiet::Yes),
              "C:\\APPS\\MY APP.EXE -x");
    EXPECT_EQ(launcher.ProgramFromRunLine("\"C:\\APPS\\MY APP.EXE -x"), "C:\\APPS\\MY APP.EXE -x");
    // One box came from the split and one from the call without Quiet::Yes; the program returned
    // is the same in both forms.
    EXPECT_EQ(boxes.shown.size(), 2u);  // the quiet form showed nothing
}

TEST_F(SplitRunLine, RelativeNamesAreLookedUpFromTheWorkingDirectory) {
    files.Add("./backup.sh", FileKind::Program, "/home/u/bin");
    EXPECT_EQ(launcher.SplitRunLine("./backup.sh --all", Quiet::No, "/home/u/bin").parameters,
              "--all");
    // Without the directory the lookup misses, and the command falls back to being one whole name.
    EXPECT_EQ(launcher.SplitRunLine("./backup.sh --all").program, "./backup.sh --all");

    // Launching has to hand the entry's directory to the split; otherwise the shell would be asked
    // for a file named "./backup.sh --all".
    launcher.LaunchEntry(nullptr, Entry("./backup.sh --all", '0', "/home/u/bin"));
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].file, "./backup.sh");
    EXPECT_EQ(shell.calls[0].parameters, "--all");
}

// A command of 100,000 words: no prefix longer than a file's name can be is
// looked up, so the split asks about a few thousand short names at most, not
// about every prefix of the whole command.
TEST_F(SplitRunLine, ManyWordsAreNotLookedUpOneByOne) {
    class CountingFiles final : public platform::FileLookup {
      public:
        FileKind Kind(std::string_view name, std::string_view) const override {
            ++calls;
            // Counts names at or above the length limit, which the split should skip unless the
            // name is the whole command.
            if (name.size() >= platform::kLongestPath) ++tooLong;
            return FileKind::Missing;
        }
        mutable std::size_t calls = 0, tooLong = 0;
    } counting;
    Launcher wordy{shell, boxes, cursors, counting};
    std::string command = "tool";
    // Each round adds two characters, so the command ends up 200,004 characters long, with a
    // possible split at each blank.
    for (int i = 0; i < 100000; ++i) command += " w";
    EXPECT_EQ(wordy.SplitRunLine(command).program, command);
    // Prefixes grow by two characters, so those below the limit number only about half of it; the
    // bound leaves room for the whole command and still fails if the prefixes beyond the limit are
    // asked about.
    EXPECT_LT(counting.calls, platform::kLongestPath);
    EXPECT_EQ(counting.tooLong, 1u) << "only the whole command, once";
}

TEST(ProgramExtension, IsEverythingAfterTheFirstDot) {
    // A dot in a folder name counts as well: C:\WIN.31\APP.EXE gives 31\APP.EXE. Callers comparing
    // with EXE therefore do not recognize such a program by its extension. A trailing dot gives
    // the same empty result as no dot.
    const std::pair<const char*, const char*> rows[] = {
        {"C:\\APPS\\EDIT.EXE", "EXE"}, {"C:\\WIN.31\\APP.EXE", "31\\APP.EXE"},
        {"/opt/app.d/tool", "d/tool"}, {"archive.tar.gz", "tar.gz"},
        {"/usr/bin/gzip", ""},         {"trailing.", ""},
        {".hidden", "hidden"},
    };
    for (const auto& [program, extension] : rows)
        EXPECT_EQ(ProgramExtension(program), extension) << program;
}

// ---- Messages ---------------------------------------------------------------

TEST(LaunchErrorText, EveryResultHasItsText) {
    const std::pair<int, const char*> rows[] = {
        {0, "System out of memory or executable is corrupt"},
        {2, "File not found"},
        {3, "Path was not found"},
        {5, "Attempt was made to dynamically link to a task or sharing error"},
        {6, "Library requires separate data segments for each task"},
        {8, "There was insufficient memory to start the task"},
        {10, "Incorrect version of Windows"},
        {11, "Invalid executable, corrupt executable or non-Windows executable"},
        {12, "The program is designed for another operating system"},
        {13, "Application was designed for MS-DOS 4.0"},
        {14, "Type of executable file was unknown"},
        {15,
         "Attempt was made to load a real-mode application(developed for an earlier version of "
         "Windows)"},
        {16,
         "Attempt was made to load a second instance of an executable file containing multiple "
         "data segments that were not marked read-only. "},
        {19,
         "Attempt was made to load a compressed executable file. The file must be decompressed "
         "before it can be loaded."},
        {20,
         "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this "
         "application was corrupt. "},
        {21, "Application requires Microsoft Windows 32-bit extensions. "},
    };
    for (const auto& [result, text] : rows) {
        // These texts do not depend on the print flag, so both values must give the same one.
        EXPECT_EQ(LaunchErrorText(result, "X", '0').text, text) << result;
        EXPECT_EQ(LaunchErrorText(result, "X", '1').text, text) << result;
    }
    // With the table above and 31, which names the program and is tested separately, these numbers
    // complete the range from 0 to 32.
    for (int result : {1, 4, 7, 9, 17, 18, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32})
        EXPECT_EQ(LaunchErrorText(result, "X", '0').text, "Error Launching Program") << result;
}

TEST(LaunchErrorText, NamesTheProgramAndTakesTheCaptionFromThePrintFlag) {
    // Result 31 is the case where the print flag changes the text as well as the caption: opening
    // and printing word the missing association differently.
    const auto open = LaunchErrorText(31, "C:\\DOCS\\LETTER.XYZ", '0');
    EXPECT_EQ(open.text,
              "C:\\DOCS\\LETTER.XYZ is not an executable file and no application is associated "
              "with this file type, create an association by using File Manager.");
    EXPECT_EQ(open.caption, "Error");
    const auto print = LaunchErrorText(31, "C:\\DOCS\\LETTER.XYZ", '1');
    EXPECT_EQ(print.text,
              "C:\\DOCS\\LETTER.XYZ has no application associated with it and therefore does not "
              "know how to print it, create an association by using File Manager.");
    EXPECT_EQ(print.caption, "Unable to Print");
    const auto refused = LaunchErrorText(schedule::kPrintRefused, "C:\\APPS\\EDIT.EXE", '1');
    EXPECT_EQ(refused.text,
              "Error printing C:\\APPS\\EDIT.EXE. You cannot print an executable file.");
    EXPECT_EQ(refused.caption, "Unable to Print");
    // A shared text such as "File not found" still gets the printing caption, since the caption
    // follows the flag and not the result.
    EXPECT_EQ(LaunchErrorText(2, "X", '1').caption, "Unable to Print");
}

TEST(LaunchSucceeded, AboveThirtyTwoButNotARefusedPrint) {
    EXPECT_FALSE(LaunchSucceeded(0));
    // The boundary lies between 32, the last failure, and 33, the first success. A refused print
    // has to be excluded by its own value, because the shell was never asked.
    EXPECT_FALSE(LaunchSucceeded(32));
    EXPECT_TRUE(LaunchSucceeded(33));
    EXPECT_TRUE(LaunchSucceeded(platform::kShellSuccess));
    EXPECT_FALSE(LaunchSucceeded(schedule::kPrintRefused));
}

// ---- Launching, with a fake shell -------------------------------------------

using LaunchEntry = LogicFixture;

TEST_F(LaunchEntry, OpensUnderTheWaitCursor) {
    const auto outcome =
        launcher.LaunchEntry(kOwner, Entry("C:\\TOOLS\\BACKUP.EXE /A /B", '0', "C:\\TOOLS"));
    EXPECT_EQ(outcome.result, platform::kShellSuccess);
    EXPECT_EQ(outcome.program, "C:\\TOOLS\\BACKUP.EXE");
    ASSERT_EQ(shell.calls.size(), 1u);
    const auto& call = shell.calls[0];
    EXPECT_EQ(call.verb, ShellVerb::Open);
    EXPECT_EQ(call.file, "C:\\TOOLS\\BACKUP.EXE");
    EXPECT_EQ(call.parameters, "/A /B");
    EXPECT_EQ(call.directory, "C:\\TOOLS");
    EXPECT_EQ(call.showCommand, 3);
    // The cursor turned busy before the shell was called and was restored only after the call had
    // returned.
    EXPECT_EQ(cursors.events, (std::vector<std::string>{"busy 0", "restore 1"}));
    EXPECT_EQ(cursors.busyWindow, kOwner);
}

TEST_F(LaunchEntry, GivesTheShellsResultAndShowsNothing) {
    // The fake answers 2 for this file. The launcher passes the number on in its outcome and shows
    // no box; telling the user is left to the caller, as TestEntry does further down.
    shell.results["/bin/missing"] = 2;
    const auto outcome = launcher.LaunchEntry(kOwner, Entry("/bin/missing"));
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(outcome.program, "/bin/missing");
    EXPECT_TRUE(boxes.shown.empty());
    // A failed launch must restore the cursor too, or it would stay busy.
    EXPECT_EQ(cursors.events.back(), "restore 1");
}

TEST_F(LaunchEntry, PrintsDocumentsButNeverPrograms) {
    // Added under /srv because the entries below use that working directory, and the lookup is
    // keyed by it.
    files.Add("/usr/bin/gzip", FileKind::Program, "/srv");
    files.Add("/srv/doc", FileKind::Document, "/srv");
    struct Row {
        const char* command;
        bool refused;
    };
    // A print is refused when the extension is EXE or COM in either case, or when the disk says
    // the file is a program, as for gzip. RUN.BAT passes, and so does C:\WIN.31\APP.EXE, whose
    // extension starts at the first dot and is not EXE.
    const Row rows[] = {
        {"C:\\DOCS\\LETTER.DOC", false}, {"C:\\APPS\\EDIT.EXE", true},
        {"c:\\apps\\edit.exe /p", true}, {"C:\\DOS\\MORE.Com", true},
        {"C:\\UTIL\\RUN.BAT", false},    {"C:\\WIN.31\\APP.EXE", false},  // extension 31\APP.EXE
        {"/usr/bin/gzip", true},         {"/srv/doc", false},
    };
    for (const auto& row : rows) {
        // Cleared for each row so that the shell calls can be counted per launch. The cursor
        // events are left to add up: eight rows give sixteen at the end, refused prints included.
        shell.calls.clear();
        const auto outcome = launcher.LaunchEntry(kOwner, Entry(row.command, '1', "/srv"));
        if (row.refused) {
            EXPECT_EQ(outcome.result, schedule::kPrintRefused) << row.command;
            EXPECT_TRUE(shell.calls.empty()) << row.command;
        } else {
            EXPECT_EQ(outcome.result, platform::kShellSuccess) << row.command;
            ASSERT_EQ(shell.calls.size(), 1u) << row.command;
            EXPECT_EQ(shell.calls[0].verb, ShellVerb::Print) << row.command;
        }
    }
    EXPECT_EQ(cursors.events.size(), 2 * std::size(rows));  // every launch put the cursor back
}

TEST_F(LaunchEntry, UnbalancedQuoteStillLaunches) {
    // The unbalanced quote is a warning and not a failure: the box is shown, and the launch goes
    // on with the rest of the line as the program and no parameters.
    const auto outcome = launcher.LaunchEntry(kOwner, Entry("\"/opt/a b/prog -x"));
    EXPECT_EQ(outcome.program, "/opt/a b/prog -x");
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].file, "/opt/a b/prog -x");
    EXPECT_EQ(shell.calls[0].parameters, "");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Unbalanced quotes in run line");
}

// The launcher writes every line of the run log: starts, failures (with the
// entry's line when the failure removes the entry) and bad ends, each end
// after its start even when the program ends before the shell has answered.
TEST_F(LaunchEntry, WritesEveryLineOfTheRunLog) {
    testing_support::MemoryRunLog log;
    launcher.SetRunLog(&log);
    files.Add("/usr/bin/backup", FileKind::Program);
    files.Add("/bin/gone", FileKind::Program);  // found when split, gone when started
    // The fake shell answers by file name: 2 for a program that has vanished, 32 for a table that
    // cannot be shown. The reason set next is expected in parentheses after the general text.
    shell.results = {{"/bin/gone", 2}, {"/srv/table.csv", 32}};
    shell.reasons["/srv/table.csv"] = "Unable to find terminal required for application";
    // This program ends with status 4 while the shell call is still running. Its start must
    // nevertheless come first in the log, or the log would show an end without a start.
    shell.endsAtOnce["/bin/quick"] = {false, 4};
    struct Row {
        const char* command;
        char print;
        schedule::LaunchBy by;
        std::vector<std::string> lines;
    };
    using enum schedule::LaunchBy;
    // A scheduled failure carries the whole entry line as a last field, so the entry can still be
    // read from the log after its removal. The same failure under TestEntry has no such field,
    // because a test leaves the entry in place. A refused print is logged like other failures
    // although the shell was not called.
    const Row rows[] = {
        {"/usr/bin/backup --all", '0', Schedule, {"Nightly\t/usr/bin/backup\tstarted"}},
        {"/bin/gone -x",
         '0',
         Schedule,
         {"Nightly\t/bin/gone\tFile not found\t835000001 2082758399 O 3 /bin/gone -x \x12 p0 "
          "dNightly"}},
        {"/bin/gone", '0', TestEntry, {"Nightly\t/bin/gone\tFile not found"}},
        {"C:\\APPS\\EDIT.EXE",
         '1',
         Schedule,
         {"Nightly\tC:\\APPS\\EDIT.EXE\tError printing C:\\APPS\\EDIT.EXE. You cannot print an "
          "executable file.\t835000001 2082758399 O 3 C:\\APPS\\EDIT.EXE \x12 p1 dNightly"}},
        {"/srv/table.csv",
         '0',
         Schedule,
         {"Nightly\t/srv/table.csv\tError Launching Program (Unable to find terminal required for "
          "application)\t835000001 2082758399 O 3 /srv/table.csv \x12 p0 dNightly"}},
        {"/bin/quick",
         '0',
         Schedule,
         {"Nightly\t/bin/quick\tstarted", "Nightly\t/bin/quick\texited with status 4"}},
    };
    // Collected over the rows and compared once, so the order of the lines across launches is
    // checked too.
    std::vector<std::string> expected;
    for (const auto& row : rows) {
        auto entry = Entry(row.command, row.print);
        // Log lines start with the description, which Entry leaves empty.
        entry.szDescription = "Nightly";
        launcher.LaunchEntry(kOwner, entry, row.by);
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
    }
    EXPECT_EQ(log.Lines(), expected);

    // Ends told later, from the reaper's thread: a clean exit is not written.
    ASSERT_EQ(shell.calls[0].file, "/usr/bin/backup");
    // The callback kept from the first launch is called twice: status 0 adds no line, while the
    // signal told next does.
    shell.ends[0]({false, 0});
    // Joined before the log is read, so the line from the other thread is complete by then.
    std::thread([&] { shell.ends[0]({true, 9}); }).join();
    expected.push_back("Nightly\t/usr/bin/backup\tkilled by signal 9 (SIGKILL)");
    EXPECT_EQ(log.Lines(), expected);
}

// The reaper may tell an end after the launcher is gone: nothing is written
// then, and nothing freed is touched.
TEST_F(LaunchEntry, EndsToldAfterTheLauncherIsGoneAreDropped) {
    testing_support::MemoryRunLog log;
    // Declared outside the block, like the log, so that both outlive the launcher and the callback
    // can still be called afterwards.
    std::function<void(const platform::ProgramEnd&)> end;
    {
        Launcher brief{shell, boxes, cursors, files};
        brief.SetRunLog(&log);
        brief.LaunchEntry(kOwner, Entry("/usr/bin/backup"));
        // Keeps a copy of the callback that the launcher gave to the shell; the launcher is
        // destroyed at the end of this block.
        end = shell.ends.back();
    }
    end({false, 3});
    // Only the start is there: status 3 would have been logged as a bad end had the launcher still
    // existed. The line opens with a tab because the entry has no description.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"\t/usr/bin/backup\tstarted"});
}

TEST(FailureMessage, NamesTheFailureTheEntryAndItsCommandLine) {
    struct Row {
        const char* name;
        schedule::LaunchOutcome outcome;
        const char* description;
        char print;
        const char* text;
        const char* caption;
    };
    // The outcome and the entry name different things so that their sources can be told apart: the
    // name inside the text comes from the outcome's program, the command line from the entry. A
    // reason is added in parentheses, and an empty description is replaced by a placeholder.
    const Row rows[] = {
        {"missing program",
         {2, "/bin/gone", ""},
         "Nightly",
         '0',
         "File not found\n\nEntry: Nightly\nCommand line: /bin/gone -x",
         "Error"},
        {"the shell says why",
         {32, "/srv/t.csv", "no terminal"},
         "Table",
         '0',
         "Error Launching Program (no terminal)\n\nEntry: Table\nCommand line: /bin/gone -x",
         "Error"},
        {"no description",
         {31, "/srv/x.doc", ""},
         "",
         '1',
         "/srv/x.doc has no application associated with it and therefore does not know how to "
         "print it, create an association by using File Manager.\n\nEntry: (no "
         "description)\nCommand line: /bin/gone -x",
         "Unable to Print"},
    };
    for (const auto& row : rows) {
        auto entry = Entry("/bin/gone -x", row.print);
        entry.szDescription = row.description;
        const auto message = schedule::FailureMessage(row.outcome, entry);
        EXPECT_EQ(message.text, row.text) << row.name;
        EXPECT_EQ(message.caption, row.caption) << row.name;
    }
}

// ---- Test Entry ----------------------------------------------------------------

struct TestEntryFixture : ::testing::Test, RunListFixture {
    FakeShell shell;
    platform::NoCursors cursors;
    platform::DiskFileLookup files;
    // The boxes come from the RunListFixture base, which is constructed before these members, so
    // the reference is valid here.
    Launcher launcher{shell, boxes, cursors, files};

    // Passes an empty description. The list shows one derived from the command, which is why the
    // messages below speak of "gone" and "EDIT".
    void AddLine(std::int32_t next, std::string command, char print = '0') {
        runList.AddEntry({next, 2082758399, 'O', 1, std::move(command), "", print, ""});
        runList.LoadHeadEntry();
    }
};

TEST_F(TestEntryFixture, LaunchesTheSelectedRowAndChangesNothing) {
    AddLine(900000000, "/bin/first");
    AddLine(900000100, "/bin/second");
    // The stored lines and the current entry are noted before the test launch and compared after
    // it, since trying an entry must neither remove nor reschedule it.
    const auto before = SortLines();
    const auto current = runList.CurrentEntry();
    // Row 1 is the later of the two entries, so this launch shows that the selection decides and
    // not the time.
    display.Select(1);
    launcher.TestEntry(kOwner, runList);
    EXPECT_EQ(shell.Files(), std::vector<std::string>{"/bin/second"});
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(SortLines(), before);
    EXPECT_EQ(runList.CurrentEntry(), current);
    EXPECT_EQ(display.Count(), 2);
}

TEST_F(TestEntryFixture, ShowsWhyALaunchFailed) {
    AddLine(900000000, "/bin/gone");
    AddLine(900000100, "C:\\APPS\\EDIT.EXE", '1');
    // The two rows fail in different ways: this one through the shell's result, the other because
    // its print is refused before the shell is called. Both must end in a box owned by the window
    // passed in.
    shell.results["/bin/gone"] = 2;
    display.Select(0);
    launcher.TestEntry(kOwner, runList);
    display.Select(1);
    launcher.TestEntry(kOwner, runList);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "File not found\n\nEntry: gone\nCommand line: /bin/gone");
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].icon, platform::MbIcon::Error);
    EXPECT_EQ(boxes.shown[0].buttons, platform::MbButtons::Ok);
    EXPECT_EQ(boxes.shown[0].owner, kOwner);
    EXPECT_EQ(boxes.shown[1].text,
              "Error printing C:\\APPS\\EDIT.EXE. You cannot print an executable file.\n\nEntry: "
              "EDIT\nCommand line: C:\\APPS\\EDIT.EXE");
    EXPECT_EQ(boxes.shown[1].caption, "Unable to Print");
    EXPECT_EQ(runList.hSort.Count(), 2);  // a failed test removes nothing
}

TEST_F(TestEntryFixture, WithoutASelectionDoesNothing) {
    AddLine(900000000, "/bin/first");
    launcher.TestEntry(kOwner, runList);
    // Only one row was added, so row 5 does not exist; it is treated like having no selection.
    display.Select(5);
    launcher.TestEntry(kOwner, runList);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

// ---- Real launches: the recorder through the desktop shell -----------------------

namespace {

class RealLaunch : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "work");
        fs::create_directories(dir / "my tools");
        fs::create_directories(dir / "bin");
        // The folder name holds a blank, so an unquoted command has to be split with the help of
        // the disk.
        fs::copy_file(RecorderPath(), dir / "my tools" / "recorder");
        // The same program under a name ending in .EXE, for the split by extension.
        fs::copy_file(RecorderPath(), dir / "bin" / "Rec.EXE");
        dir.Write("no-exec.sh", "#!/bin/sh\n");
        dir.Write("garbage", "\x01\x02 no program here\n");
        // Executable by permission but neither a binary nor a script, so starting it fails on its
        // content (result 11) and not on its rights (result 5).
        fs::permissions(dir / "garbage", fs::perms(0755));
        std::string bytes;
        // One byte of each value makes a file that fits no text type, and no program is associated
        // with it.
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        dir.Write("data.bin", bytes);
        dir.Write("docs/my letter.txt", "Dear reader,\n");
        // Opening a FIFO for reading blocks until a writer appears, so the launch has to recognize
        // it by its kind without opening it.
        mkfifo((dir / "fifo").c_str(), 0600);
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    // Resolves symbolic links, as the folder a process reports for itself has them resolved too.
    // The file must exist, or this throws.
    std::string Canonical(const std::string& name) const { return fs::canonical(dir / name); }

    /// Launches a command with the recorder's record going to a file of its own.
    schedule::LaunchOutcome Launch(const TimedEntry& entry, const fs::path& record) {
        // Has to be set before the launch, because a child process receives its environment when
        // it is started.
        EnvGuard recordFile("TK_RECORD_FILE", record.string());
        return launcher.LaunchEntry(nullptr, entry);
    }

    TempFolder dir;
    platform::DesktopShell shell;
    FakeBoxes boxes;
    platform::NoCursors cursors;
    platform::DiskFileLookup files;
    Launcher launcher{shell, boxes, cursors, files};
};

}  // namespace

TEST_F(RealLaunch, ParametersReachTheProgramLiterally) {
    const std::string recorder = P("my tools/recorder");
    struct Row {
        const char* name;
        std::string command, directory;
        std::vector<std::string> args;
    };
    const Row rows[] = {
        {"words", "\"" + recorder + "\" one two", "", {"one", "two"}},
        {"quotes and blanks",
         "\"" + recorder + R"(" "a  b" 'c d' e\ f)",
         "",
         {"a  b", "c d", "e f"}},
        {"nothing expanded",
         "\"" + recorder + R"(" $HOME ~ * `id` $(id) ; | & > out a;b)",
         "",
         {"$HOME", "~", "*", "`id`", "$(id)", ";", "|", "&", ">", "out", "a;b"}},
        {"hash and a last backslash kept",
         "\"" + recorder + R"(" issue #3 '#x' a\b C:\data\)",
         "",
         {"issue", "#3", "#x", "ab", "C:data\\"}},
        {"unquoted path holding a blank", recorder + " -x  y", "", {"-x", "y"}},
        {"marker", P("bin/Rec.EXE") + "  /A /B", "", {"/A", "/B"}},
        {"relative program", "./recorder rel", P("my tools"), {"rel"}},
        {"no parameters, blanks around", "  " + recorder + " \t", "", {}},
    };
    int n = 0;
    for (const auto& row : rows) {
        // Each row has a record file of its own, so a count of one cannot include an earlier row's
        // start.
        const auto record = dir / ("record-" + std::to_string(++n));
        const auto outcome = Launch(Entry(row.command, '0', row.directory), record);
        EXPECT_TRUE(LaunchSucceeded(outcome.result)) << row.name << ": " << outcome.result;
        // The launch can return before the started program has written its record, so the test has
        // to wait for it.
        const auto records = WaitForRecords(record);
        ASSERT_EQ(records.size(), 1u) << row.name;
        EXPECT_EQ(records[0].args, row.args) << row.name;
        // Without a directory in the entry, the program runs in the folder the test itself runs
        // in.
        const auto folder =
            row.directory.empty() ? fs::current_path() : fs::canonical(row.directory);
        EXPECT_EQ(records[0].cwd, folder.string()) << row.name;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RealLaunch, BareNameIsFoundOnPath) {
    // The entry's folder, work, holds no recorder, so the name can only be found through PATH. The
    // system folders stay on it for other programs.
    EnvGuard path("PATH", P("my tools") + ":/usr/bin:/bin");
    const auto record = dir / "record";
    EXPECT_TRUE(LaunchSucceeded(Launch(Entry("recorder --bare", '0', P("work")), record).result));
    const auto records = WaitForRecords(record);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args, std::vector<std::string>{"--bare"});
    EXPECT_EQ(records[0].cwd, Canonical("work"));
}

TEST_F(RealLaunch, DocumentOpensInItsAssociatedProgram) {
    const auto record = dir / "record";
    const auto outcome = Launch(Entry(P("docs/my letter.txt"), '0', P("work")), record);
    EXPECT_TRUE(LaunchSucceeded(outcome.result)) << outcome.result;
    // The outcome names the document and not the program that opened it, so messages speak of the
    // file the entry asked for.
    EXPECT_EQ(outcome.program, P("docs/my letter.txt"));
    const auto records = WaitForRecords(record);
    ASSERT_EQ(records.size(), 1u);
    // The associated program is the recorder, which receives --opened ahead of the document's
    // path. The blank in the file name must not split that path in two.
    EXPECT_EQ(records[0].args,
              (std::vector<std::string>{"--opened", Canonical("docs/my letter.txt")}));
    EXPECT_EQ(records[0].cwd, Canonical("work"));
}

TEST_F(RealLaunch, EachFailureHasItsMessage) {
    struct Row {
        const char* name;
        std::string command, directory;
        char print;
        int result;
        std::string text;
    };
    const std::string recorder = P("my tools/recorder");
    // Similar causes are kept apart: a missing file in an existing folder gives 2, a missing
    // folder gives 3, whether it lies on the program's path or is the working folder. An unclosed
    // quote in the parameters gives 32, because they cannot be cut into words.
    const Row rows[] = {
        {"missing program", P("nothing-here") + " -x", "", '0', 2, "File not found"},
        {"missing folder in the path", P("gone/tool"), "", '0', 3, "Path was not found"},
        {"missing working folder", recorder, P("gone"), '0', 3, "Path was not found"},
        {"no execute permission", P("no-exec.sh"), "", '0', 5,
         "Attempt was made to dynamically link to a task or sharing error"},
        {"garbage binary", P("garbage"), "", '0', 11,
         "Invalid executable, corrupt executable or non-Windows executable"},
        {"document of a type nothing opens", P("data.bin"), "", '0', 31,
         P("data.bin") +
             " is not an executable file and no application is associated with this file type, "
             "create an association by using File Manager."},
        {"printing a program", recorder, "", '1', schedule::kPrintRefused,
         "Error printing " + recorder + ". You cannot print an executable file."},
        {"unclosed quote in the parameters", recorder + " \"open", "", '0', 32,
         "Error Launching Program"},
        {"a FIFO, never opened", P("fifo"), "", '0', 31,
         P("fifo") +
             " is not an executable file and no application is associated with this file type, "
             "create an association by using File Manager."},
    };
    // One record file serves the whole table, as none of these launches may start the recorder.
    const auto record = dir / "record";
    for (const auto& row : rows) {
        const auto outcome = Launch(Entry(row.command, row.print, row.directory), record);
        EXPECT_EQ(outcome.result, row.result) << row.name;
        // The text is built from the outcome's own program and the entry's print flag, so the
        // program name is checked along with the number.
        EXPECT_EQ(LaunchErrorText(outcome.result, outcome.program, row.print).text, row.text)
            << row.name;
    }
    EXPECT_TRUE(testing_support::ReadRecords(record).empty())
        << "a failed launch started something";
}

// The print service runs for this suite alone; without it the suite is
// skipped with the reason.
class LaunchPrinting : public RealLaunch {
  protected:
    // Runs once before the suite's first test, so the tests share one print service instead of
    // starting their own.
    static void SetUpTestSuite() { queue = new testing_support::PrintQueue(TK_PRINT_QUEUE_SCRIPT); }
    static void TearDownTestSuite() {
        delete queue;
        queue = nullptr;
    }
    void SetUp() override {
        // Skipping returns from SetUp at once: the folder is not prepared and the test body does
        // not run.
        if (!queue->Running()) GTEST_SKIP() << "no print service: " << queue->Reason();
        RealLaunch::SetUp();
    }
    static inline testing_support::PrintQueue* queue = nullptr;
};

TEST_F(LaunchPrinting, DocumentIsPrintedOnTheDefaultQueue) {
    // The process number sets the job apart from those of other runs, so waiting by name finds
    // this one.
    const std::string name = "report " + std::to_string(getpid()) + ".txt";
    dir.Write(name, "Quarterly report\n");
    const auto outcome = launcher.LaunchEntry(nullptr, Entry(P(name), '1'));
    EXPECT_TRUE(LaunchSucceeded(outcome.result)) << outcome.result;
    EXPECT_EQ(outcome.program, P(name));
    const auto output = queue->WaitForJob(name);
    // The queue's output has to carry the job under the document's name, and the next check asks
    // for PDF data in it.
    EXPECT_NE(output.find("JOB NAME = \"" + name + "\""), std::string::npos) << queue->Errors();
    EXPECT_NE(output.find("%PDF"), std::string::npos);
}

TEST_F(LaunchPrinting, TypeThatCannotBePrintedHasNoAssociation) {
    const auto outcome = launcher.LaunchEntry(nullptr, Entry(P("data.bin"), '1'));
    // Printing gives the same number as opening this file; only the print flag passed below
    // selects the wording about printing.
    EXPECT_EQ(outcome.result, 31);
    EXPECT_EQ(LaunchErrorText(outcome.result, outcome.program, '1').text,
              P("data.bin") +
                  " has no application associated with it and therefore does not know how to "
                  "print it, create an association by using File Manager.");
}
