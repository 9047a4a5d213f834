#pragma once
// What the benchmarks share: silent stand-ins for the desktop, a generator of
// large schedule files, heap and process measurements, and the one table
// every benchmark program prints its figures into.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/timer.h"
#include "schedule/files/schedule_file.h"

namespace bench {

/// Starts nothing; every request succeeds.
class NullShell final : public platform::Shell {
  public:
    platform::ShellResult Execute(platform::WindowHandle, const platform::LaunchRequest&) override {
        return {platform::kShellSuccess, {}};
    }
    int FindExecutable(const std::string& file, const std::string&, std::string& program) override {
        program = file;
        return platform::kShellSuccess;
    }
};

class NullTimers final : public platform::Timers {
  public:
    bool Start(int, std::uint32_t) override { return true; }
    void Stop(int) override {}
};

/// Writes a schedule file of `count` entries in random order: all nine
/// frequencies, most of them due in the past (so loading catches them up),
/// some Once entries and ended entries that loading drops, some to print,
/// some without a description. The same seed gives the same file for the same
/// `now`. Gives the file's size in bytes.
std::uintmax_t WriteLargeSchedule(const std::filesystem::path& file, int count, std::int64_t now,
                                  unsigned seed = 7);

/// The entry lines of a schedule file without its header (the reference sorts
/// these).
std::uintmax_t WriteEntryLinesOnly(const std::filesystem::path& schedule,
                                   const std::filesystem::path& lines);

/// Bytes the heap holds for the program right now.
std::uint64_t HeapInUse();

/// Nanoseconds of the monotonic clock.
std::int64_t MonotonicNs();
/// Nanoseconds of the wall clock since 1970.
std::int64_t WallNs();

/// Starts `argv` with `env` added to this process's environment, its standard
/// output to `stdoutFile` (or /dev/null when empty). Gives its process id, or
/// -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
            const std::string& stdoutFile = {});
/// Waits at most `timeoutMs` for `pid` to end; gives its exit status, or -1 after
/// killing it when the time ran out.
int WaitBounded(pid_t pid, int timeoutMs);

/// One row of the benchmark table.
struct Row {
    std::string name;
    std::string figure;
    std::string reference;  ///< what it is measured against, with its figure
    std::string ratio;
    std::string target;
    std::string met;  ///< "yes", "NO" or empty when there is no target
};

/// Prints rows as the lines of one Markdown table (without its header, so
/// several programs can add to the same table).
void PrintRows(const std::vector<Row>& rows);

/// "12.3 ns", "45.6 µs", "7.89 ms", "1.23 s" for a time in nanoseconds.
std::string FormatNs(double ns);
/// "12.3 MB" for bytes.
std::string FormatBytes(double bytes);
/// "1.23x".
std::string FormatRatio(double ratio);

}  // namespace bench
