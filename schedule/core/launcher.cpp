#include "schedule/core/launcher.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/text.h"

namespace schedule {
namespace {

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

/// The end of the program in a text holding ".EXE", ".BAT" or ".COM" followed
/// by a blank or tab (the earliest one counts), or npos.
std::size_t MarkedProgramEnd(std::string_view text) {
    const std::string upper = platform::AsciiUpper(text);
    std::size_t earliest = std::string::npos;
    for (const char* extension : {".EXE", ".BAT", ".COM"}) {
        for (const char* separator : {" ", "\t"}) {
            const auto at = upper.find(std::string(extension) + separator);
            earliest = std::min(earliest, at);
        }
    }
    return earliest == std::string::npos ? earliest : earliest + 4;
}

/// The end of the first text before a blank or tab that names a program, or
/// npos. No text longer than a file's name can be is looked up, so a command
/// of many thousand words costs no more than one of a few.
std::size_t ProgramPrefixEnd(std::string_view text, std::string_view directory,
                             const platform::FileLookup& files) {
    const std::size_t longest = std::min(text.size(), platform::kLongestPath);
    for (std::size_t at = 1; at < longest; ++at) {
        if (!IsBlankOrTab(text[at]) || IsBlankOrTab(text[at - 1])) continue;
        if (files.Kind(text.substr(0, at), directory) == platform::FileKind::Program) return at;
    }
    return std::string_view::npos;
}

/// Program up to `end`, parameters after the one blank or tab there.
RunLineParts SplitAt(std::string_view text, std::size_t end) {
    return {std::string(text.substr(0, end)), std::string(text.substr(end + 1))};
}

/// A program, which is never printed: extension "EXE" or "COM" in any case,
/// or a file we may execute.
bool IsProgram(const std::string& program, std::string_view directory,
               const platform::FileLookup& files) {
    const auto extension = ProgramExtension(program);
    return platform::EqualsIgnoringCase(extension, "EXE") ||
           platform::EqualsIgnoringCase(extension, "COM") ||
           files.Kind(program, directory) == platform::FileKind::Program;
}

}  // namespace

struct Launcher::RunLogPort {
    std::mutex mutex;
    platform::RunLog* log = nullptr;  // guarded by mutex; null once the launcher is gone

    void Record(const platform::RunLogRecord& record) {
        std::lock_guard lock(mutex);
        if (log) log->Record(platform::RunLogLine(record));
    }
};

namespace {

/// The lines of one started program: its start, then how it ended, in this
/// order also when the reaper's thread tells the end before the launcher has
/// written the start.
class StartedProgram {
  public:
    StartedProgram(std::shared_ptr<Launcher::RunLogPort> port, platform::RunLogRecord record)
        : m_port(std::move(port)), m_record(std::move(record)) {}

    void Started() {
        std::lock_guard lock(m_mutex);
        m_record.what = "started";
        m_port->Record(m_record);
        m_started = true;
        if (m_end) WriteEnd(*m_end);
    }
    void Ended(const platform::ProgramEnd& end) {
        std::lock_guard lock(m_mutex);
        if (m_started) {
            WriteEnd(end);
        } else {
            m_end = end;
        }
    }

  private:
    void WriteEnd(const platform::ProgramEnd& end) {
        m_record.what = platform::ProgramEndText(end);
        if (!m_record.what.empty()) m_port->Record(m_record);  // a clean exit is not written
    }

    std::shared_ptr<Launcher::RunLogPort> m_port;
    platform::RunLogRecord m_record;
    std::mutex m_mutex;
    bool m_started = false;
    std::optional<platform::ProgramEnd> m_end;
};

}  // namespace

bool LaunchSucceeded(int result) {
    return result > 32 && result != kPrintRefused;
}

LaunchMessage LaunchErrorText(int result, std::string_view program, char chPrint) {
    using namespace platform;
    static constexpr std::pair<int, const char*> kTexts[] = {
        {kShellOutOfResources, "System out of memory or executable is corrupt"},
        {kShellFileNotFound, "File not found"},
        {kShellPathNotFound, "Path was not found"},
        {kShellAccessDenied, "Attempt was made to dynamically link to a task or sharing error"},
        {kShellSeparateDataSegments, "Library requires separate data segments for each task"},
        {kShellOutOfMemory, "There was insufficient memory to start the task"},
        {kShellWrongSystemVersion, "Incorrect version of Windows"},
        {kShellBadFormat, "Invalid executable, corrupt executable or non-Windows executable"},
        {kShellOtherSystem, "The program is designed for another operating system"},
        {kShellOldDosProgram, "Application was designed for MS-DOS 4.0"},
        {kShellUnknownProgramType, "Type of executable file was unknown"},
        {kShellRealModeProgram,
         "Attempt was made to load a real-mode application(developed for an earlier version of "
         "Windows)"},
        {kShellSecondInstance,
         "Attempt was made to load a second instance of an executable file containing multiple "
         "data segments that were not marked read-only. "},
        {kShellCompressedProgram,
         "Attempt was made to load a compressed executable file. The file must be decompressed "
         "before it can be loaded."},
        {kShellBadLibrary,
         "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this "
         "application was corrupt. "},
        {kShellNeeds32BitExtensions, "Application requires Microsoft Windows 32-bit extensions. "},
    };
    const bool print = chPrint == '1';
    LaunchMessage message{{}, print ? "Unable to Print" : "Error"};
    if (result == kShellNoAssociation) {
        message.text = std::string(program) +
                       (print ? " has no application associated with it and therefore does not "
                                "know how to print it"
                              : " is not an executable file and no application is associated "
                                "with this file type") +
                       ", create an association by using File Manager.";
    } else if (result == kPrintRefused) {
        message.text =
            "Error printing " + std::string(program) + ". You cannot print an executable file.";
    } else {
        const auto* row = std::find_if(std::begin(kTexts), std::end(kTexts),
                                       [result](const auto& r) { return r.first == result; });
        message.text = row != std::end(kTexts) ? row->second : "Error Launching Program";
    }
    return message;
}

namespace {

/// `text`, then the reason the launch gave, in brackets, where it gave one.
std::string WithReason(std::string text, const LaunchOutcome& outcome) {
    if (!outcome.reason.empty()) text += " (" + outcome.reason + ")";
    return text;
}

}  // namespace

std::string FailureText(const LaunchOutcome& outcome, char chPrint) {
    return WithReason(LaunchErrorText(outcome.result, outcome.program, chPrint).text, outcome);
}

LaunchMessage FailureMessage(const LaunchOutcome& outcome, const TimedEntry& entry) {
    const auto description =
        entry.szDescription.empty() ? std::string("(no description)") : entry.szDescription;
    LaunchMessage message = LaunchErrorText(outcome.result, outcome.program, entry.chPrint);
    message.text = WithReason(std::move(message.text), outcome) + "\n\nEntry: " + description +
                   "\nCommand line: " + entry.szCommand;
    return message;
}

std::string ProgramExtension(std::string_view program) {
    const auto dot = program.find('.');
    return dot == std::string_view::npos ? std::string() : std::string(program.substr(dot + 1));
}

Launcher::Launcher(platform::Shell& shell, platform::MessageBoxes& boxes,
                   platform::Cursors& cursors, const platform::FileLookup& files)
    : m_shell(shell),
      m_boxes(boxes),
      m_cursors(cursors),
      m_files(files),
      m_runLog(std::make_shared<RunLogPort>()),
      m_failures(boxes) {}

Launcher::~Launcher() {
    SetRunLog(nullptr);
}

void Launcher::SetRunLog(platform::RunLog* runLog) {
    std::lock_guard lock(m_runLog->mutex);
    m_runLog->log = runLog;
}

RunLineParts Launcher::SplitRunLine(std::string_view command, Quiet quiet,
                                    std::string_view directory) const {
    const auto text = platform::Trimmed(command);
    if (text.starts_with('"')) {
        const auto close = text.find('"', 1);
        if (close != std::string_view::npos)
            return {std::string(text.substr(1, close - 1)), std::string(text.substr(close + 1))};
        if (quiet == Quiet::No) {
            m_boxes.Show({"Unbalanced quotes in run line", "Error", platform::MbButtons::Ok,
                          platform::MbIcon::None, platform::MbModality::Task, nullptr});
        }
        return {std::string(text.substr(1)), {}};
    }
    if (const auto end = MarkedProgramEnd(text); end != std::string::npos)
        return SplitAt(text, end);
    // Programs here carry no extension: what lies on the disk decides.
    if (m_files.Kind(text, directory) != platform::FileKind::Missing)
        return {std::string(text), {}};
    if (const auto end = ProgramPrefixEnd(text, directory, m_files); end != std::string::npos)
        return SplitAt(text, end);
    return {std::string(text), {}};
}

std::string Launcher::ProgramFromRunLine(std::string_view command, Quiet quiet,
                                         std::string_view directory) const {
    return SplitRunLine(command, quiet, directory).program;
}

LaunchOutcome Launcher::LaunchEntry(platform::WindowHandle owner, const TimedEntry& entry,
                                    LaunchBy by) {
    BeginWaitCursor(owner);
    auto [program, parameters] = SplitRunLine(entry.szCommand, Quiet::No, entry.szDirectory);
    const bool print = entry.chPrint == '1';
    platform::RunLogRecord record;
    record.name = entry.szDescription;
    record.program = program;
    // The start is written once the shell has answered; the program may end
    // before that, and its end waits for the start's line.
    auto started = std::make_shared<StartedProgram>(m_runLog, record);
    platform::LaunchRequest request{
        .verb = print ? platform::ShellVerb::Print : platform::ShellVerb::Open,
        .file = program,
        .parameters = std::move(parameters),
        .directory = entry.szDirectory,
        .showCommand = entry.wRunMode,
        .onEnd = [started](const platform::ProgramEnd& end) { started->Ended(end); },
    };
    platform::ShellResult answer{kPrintRefused, {}};
    if (!print || !IsProgram(program, entry.szDirectory, m_files))
        answer = m_shell.Execute(owner, request);
    EndWaitCursor();
    LaunchOutcome outcome{answer.code, std::move(program), std::move(answer.reason)};
    if (LaunchSucceeded(outcome.result)) {
        started->Started();
    } else {
        record.what = FailureText(outcome, entry.chPrint);
        // The entry is gone from the schedule: its line is kept to put it back.
        if (by == LaunchBy::Schedule) record.entryLine = FormatEntryLine(entry);
        m_runLog->Record(record);
    }
    return outcome;
}

void Launcher::TestEntry(platform::WindowHandle owner, RunList& runList) {
    const auto line = runList.SelectedLine();
    if (!line) return;
    const auto entry = ParseEntryLine(*line, LineForm::Full);
    const auto outcome = LaunchEntry(owner, entry, LaunchBy::TestEntry);
    if (LaunchSucceeded(outcome.result)) return;
    m_failures.Show(owner, FailureMessage(outcome, entry));
}

void Launcher::BeginWaitCursor(platform::WindowHandle window) {
    m_cursors.ShowBusy(window);
}

void Launcher::EndWaitCursor() {
    m_cursors.RestoreCursor();
}

}  // namespace schedule
