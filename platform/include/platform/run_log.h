#pragma once
// The run log: one line for every program started or refused, and one for
// every started program that ended badly, each with the local time to the
// second. Writing it never delays or fails a launch: a log that cannot be
// written is passed over, with one notice on standard error.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

/// The local date and time to the second, "2026-12-17 08:30:00", as the run
/// log and the messages on standard error carry it.
std::string LocalTimeStamp();

/// A run log line: what was launched (an entry's description), the program
/// and what became of it, separated by tabs.
std::string RunLogLine(std::string_view name, std::string_view program, std::string_view what);

class RunLog {
  public:
    virtual ~RunLog() = default;
    /// Adds `line` (a line end is added) after the time stamp. May be called
    /// from any thread.
    virtual void Record(std::string_view line) = 0;
};

/// A log file, made private to the user with its folder when needed
/// (AppendToFile). Each line is appended whole in one write, or not at all,
/// so lines from several threads or programs never mix or break.
class FileRunLog final : public RunLog {
  public:
    /// `program` names the program in the notice on standard error.
    FileRunLog(std::filesystem::path file, std::string program);
    void Record(std::string_view line) override;
    const std::filesystem::path& File() const { return m_file; }

  private:
    std::filesystem::path m_file;
    std::string m_program;
    std::mutex m_mutex;
    bool m_noticed = false;  // guarded by m_mutex
};

}  // namespace platform
