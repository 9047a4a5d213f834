#pragma once
// The run log: one line for every program started or refused, and one for
// every started program that ended badly, each with the local time to the
// second. Writing it never delays or fails a launch: a log that cannot be
// written is passed over, with one notice on standard error.
//
// A line is the time stamp, the entry's description, the program and what
// became of the launch, separated by tabs; a launch that failed and removed
// its entry adds the entry's whole line as a fifth field, so that it can be
// put back in a schedule file. RunLogLine writes that form and ParseRunLogLine
// reads it (older lines of four fields too); nothing else knows it.

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_reaper.h"

namespace platform {

/// The local date and time to the second, "2026-12-17 08:30:00", as the run
/// log and the messages on standard error carry it.
std::string LocalTimeStamp();

/// One line of the run log.
struct RunLogRecord {
    std::string time;  ///< "2026-12-17 08:30:00"; empty until the log stamps the line
    std::string name;  ///< what was launched: the entry's description
    std::string program;
    /// "started", how the program ended (ProgramEndText) or the failure text.
    std::string what;
    /// The whole line of an entry that the failure removed; empty otherwise.
    std::string entryLine;

    bool operator==(const RunLogRecord&) const = default;
};

/// What a line tells, by its `what`.
enum class RunLogEvent { Started, Ended, Failed };
RunLogEvent EventOf(const RunLogRecord& record);

/// The line of `record` as Record takes it (without the time stamp). Tabs and
/// line ends inside the description, program and text become blanks, so the
/// fields can always be told apart; the entry line goes last and whole, but
/// for line ends, which no entry line holds.
std::string RunLogLine(const RunLogRecord& record);

/// A line of the log file (without its line end) read back; nothing for a
/// line that is not one (no time stamp, too few fields).
std::optional<RunLogRecord> ParseRunLogLine(std::string_view line);

/// How a program ended, in the log's words: "exited with status 3", "killed
/// by signal 15 (SIGTERM)"; empty for an exit with status 0, which the log
/// leaves out.
std::string ProgramEndText(const ProgramEnd& end);

/// The last whole lines of the log file, oldest first, at most the last
/// `maxBytes` of it; empty when it cannot be read. A line cut by the byte
/// limit is left out.
std::vector<std::string> ReadRunLogTail(const std::filesystem::path& file, std::size_t maxBytes);

class RunLog {
  public:
    virtual ~RunLog() = default;
    /// Adds `line` (a line end is added) after the time stamp. May be called
    /// from any thread.
    virtual void Record(std::string_view line) = 0;
    /// The file the lines go to; empty when they go to no file.
    virtual std::filesystem::path File() const { return {}; }
};

/// A log file, made private to the user with its folder when needed
/// (AppendToFile). Each line is appended whole in one write, or not at all,
/// so lines from several threads or programs never mix or break.
class FileRunLog final : public RunLog {
  public:
    /// `program` names the program in the notice on standard error.
    FileRunLog(std::filesystem::path file, std::string program);
    void Record(std::string_view line) override;
    std::filesystem::path File() const override { return m_file; }

  private:
    std::filesystem::path m_file;
    std::string m_program;
    std::mutex m_mutex;
    bool m_noticed = false;  // guarded by m_mutex
};

}  // namespace platform
