// The scheduler as a user meets it, started as a process: start-up to the
// first painted window at 1,000 to 1,000,000 entries against an empty
// schedule and against `sort -f` of the same lines, the memory that the
// entries take, the launch latency from an entry's due second to the start of
// the program it runs (the recorder test helper), 3,000 entries due at once,
// and the cost of idling.
//
//   program_bench BIN_FOLDER PLUGIN_FOLDER [PARTS]
// PARTS, a comma-separated choice of startup, latency, many and idle, runs
// only those (all when absent). BIN_FOLDER holds schedule and recorder; PLUGIN_FOLDER holds
// generic/libpaint_probe.so; idle_reference lies beside this program. With a
// DISPLAY the programs show their windows there (bench/run starts a virtual
// display with a window manager), otherwise offscreen. BENCH_CRON_LATENCY,
// when set, is cron's figure for the same launch measure (bench/run --peers).
// Prints rows of the benchmark table.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "schedule/core/entry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLaunchEntries = 24;  // two due in each second
constexpr int kLeadSeconds = 5;     // start-up time before the first one is due
constexpr int kManyDue = 3000;
constexpr int kIdleSeconds = 60;
constexpr int kIdleWindows = 6;  // of ten seconds each

struct Places {
    fs::path bin, plugins, self, folder;
};

std::vector<std::string> Environment(const Places& p) {
    const char* display = std::getenv("DISPLAY");
    const bool shown = display != nullptr && *display != '\0';
    return {std::string("QT_QPA_PLATFORM=") + (shown ? "xcb" : "offscreen"),
            "XDG_CONFIG_HOME=" + (p.folder / "config").string(),
            "XDG_RUNTIME_DIR=" + (p.folder / "runtime").string(), "TK_RECORD_FILE="};
}

struct StartUp {
    double ns = -1;
    double residentBytes = -1;
};

/// From starting schedule on `file` to its first painted window, and the
/// resident memory then.
StartUp StartUpOnce(const Places& p, const fs::path& file) {
    const fs::path probe = p.folder / "painted.txt";
    fs::remove(probe);
    auto env = Environment(p);
    env.push_back("QT_PLUGIN_PATH=" + p.plugins.string());
    env.push_back("QT_QPA_GENERIC_PLUGINS=paintprobe");
    env.push_back("TK_PAINT_PROBE_FILE=" + probe.string());
    const auto start = bench::MonotonicNs();
    const pid_t pid = bench::Spawn({(p.bin / "schedule").string(), file.string()}, env);
    if (pid < 0 || bench::WaitBounded(pid, 300000) < 0) return {};
    std::ifstream in(probe);
    long long painted = 0, resident = 0;
    if (!(in >> painted >> resident)) return {};
    return {static_cast<double>(painted - start), static_cast<double>(resident)};
}

/// The best of `runs` start-ups (the machine is shared: load only slows).
StartUp Best(const Places& p, const fs::path& file, int runs) {
    StartUp best;
    for (int i = 0; i < runs; ++i) {
        const auto one = StartUpOnce(p, file);
        if (one.ns < 0) continue;
        if (best.ns < 0 || one.ns < best.ns) best.ns = one.ns;
        if (best.residentBytes < 0 || one.residentBytes < best.residentBytes)
            best.residentBytes = one.residentBytes;
    }
    return best;
}

/// The best time of `sort -f` over `lines`, in nanoseconds.
double SortNs(const fs::path& lines, int runs) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        const auto start = bench::MonotonicNs();
        const pid_t pid = bench::Spawn({"sort", "-f", lines.string()}, {"LC_ALL=C"});
        const int status = bench::WaitBounded(pid, 120000);
        if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
        const double ns = static_cast<double>(bench::MonotonicNs() - start);
        if (best < 0 || ns < best) best = ns;
    }
    return best;
}

/// The modification time of a file in nanoseconds since 1970, or -1.
std::int64_t ModifiedNs(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

schedule::TimedEntry RecorderEntry(const Places& p, std::int32_t due, const fs::path& dir, int i) {
    return {due,
            due + 3600,
            'O',
            1,
            (p.bin / "recorder").string(),
            dir.string(),
            '0',
            "Launch " + std::to_string(i)};
}

void WriteSchedule(const fs::path& file, const std::vector<schedule::TimedEntry>& entries) {
    std::ofstream out(file, std::ios::binary);
    out << "Version=4.0\r\n";
    for (const auto& entry : entries) out << schedule::FormatEntryLine(entry) << "\r\n";
}

/// Ends schedule and waits for it.
void End(pid_t pid) {
    kill(pid, SIGTERM);
    bench::WaitBounded(pid, 10000);
}

void SleepUntilWallSecond(std::int64_t second) {
    while (bench::WallNs() / 1000000000 < second)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

/// Milliseconds from each entry's due second to its program's start: Once
/// entries, two due in each second, each starting the recorder in a folder of
/// its own, whose record file is written as it starts.
std::vector<double> LaunchLatencies(const Places& p) {
    const std::int64_t first = bench::WallNs() / 1000000000 + kLeadSeconds;
    std::vector<schedule::TimedEntry> entries;
    std::vector<std::pair<fs::path, std::int64_t>> runs;
    for (int i = 0; i < kLaunchEntries; ++i) {
        const fs::path dir = p.folder / "launch" / std::to_string(i);
        fs::create_directories(dir);
        const auto due = static_cast<std::int32_t>(first + i / 2);
        entries.push_back(RecorderEntry(p, due, dir, i));
        runs.emplace_back(dir / "recorder.out", static_cast<std::int64_t>(due) * 1000000000);
    }
    const fs::path file = p.folder / "launch.plx";
    WriteSchedule(file, entries);
    const pid_t pid = bench::Spawn({(p.bin / "schedule").string(), file.string()}, Environment(p));
    if (pid < 0) return {};
    SleepUntilWallSecond(runs.back().second / 1000000000 + 3);
    End(pid);
    std::vector<double> ms;
    for (const auto& [record, due] : runs) {
        const auto started = ModifiedNs(record);
        if (started >= 0) ms.push_back(static_cast<double>(started - due) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

std::size_t CountRecords(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::size_t records = 0;
    while (std::getline(in, line))
        if (line == "end") ++records;
    return records;
}

struct ManyDue {
    double lastMs = -1;  ///< due second to the last program's start
    std::size_t started = 0;
};

/// kManyDue Once entries due in the same second, each starting the recorder,
/// which appends its record to one shared file.
ManyDue ManyDueAtOnce(const Places& p) {
    const fs::path dir = p.folder / "many";
    fs::create_directories(dir);
    const fs::path record = dir / "records.out";
    const std::int64_t due = bench::WallNs() / 1000000000 + kLeadSeconds;
    std::vector<schedule::TimedEntry> entries;
    for (int i = 0; i < kManyDue; ++i)
        entries.push_back(RecorderEntry(p, static_cast<std::int32_t>(due), dir, i));
    const fs::path file = p.folder / "many.plx";
    WriteSchedule(file, entries);
    auto env = Environment(p);
    env.back() = "TK_RECORD_FILE=" + record.string();
    const pid_t pid = bench::Spawn({(p.bin / "schedule").string(), file.string()}, env);
    if (pid < 0) return {};
    ManyDue result;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(kLeadSeconds + 90);
    while (std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        result.started = CountRecords(record);
        if (result.started >= static_cast<std::size_t>(kManyDue)) break;
    }
    End(pid);
    const auto last = ModifiedNs(record);
    if (last >= 0) result.lastMs = static_cast<double>(last - due * 1000000000) / 1e6;
    return result;
}

/// The reference for ManyDueAtOnce: a shell loop starting the same kManyDue
/// recorders one after another (in the background, as schedule starts them),
/// from its start to the last record, in milliseconds.
double ShellLoopStartsMany(const Places& p) {
    const fs::path dir = p.folder / "loop";
    fs::create_directories(dir);
    const fs::path record = dir / "records.out";
    const std::string loop = "cd \"$1\" && for ((i = 0; i < " + std::to_string(kManyDue) +
                             "; i++)); do \"$2\" & done; wait";
    auto env = Environment(p);
    env.back() = "TK_RECORD_FILE=" + record.string();
    const auto start = bench::WallNs();
    const pid_t pid = bench::Spawn(
        {"/bin/bash", "-c", loop, "loop", dir.string(), (p.bin / "recorder").string()}, env);
    if (pid < 0 || bench::WaitBounded(pid, 300000) < 0) return -1;
    if (CountRecords(record) != static_cast<std::size_t>(kManyDue)) return -1;
    return static_cast<double>(ModifiedNs(record) - start) / 1e6;
}

struct Usage {
    long long switches = 0;  ///< voluntary context switches, every thread
    long long cpuNs = 0;     ///< time on a processor, every thread
};

Usage ReadUsage(pid_t pid) {
    Usage usage;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                usage.switches += std::stoll(line.substr(line.find(':') + 1));
        std::ifstream schedstat(task.path() / "schedstat");
        long long onCpu = 0;
        if (schedstat >> onCpu) usage.cpuNs += onCpu;
    }
    return usage;
}

struct Idle {
    double switchesPerTick = -1, cpuNsPerTick = -1;
    double referenceSwitches = -1, referenceCpuNs = -1;
};

/// schedule idling on one entry due in a year, at the default period of one
/// second, beside a bare Qt program with a one-second timer; both measured
/// over the same kIdleSeconds after they have settled. Wake-ups are counted
/// over the whole time. Processor time is taken in kIdleWindows windows of
/// equal length, and the median window counts for each program: on a shared
/// (virtual) machine a burst of the host's work lands now in one program's
/// wake-ups, now in the other's, and would otherwise decide the figure.
Idle Idling(const Places& p) {
    const fs::path file = p.folder / "idle.plx";
    const auto due = static_cast<std::int32_t>(bench::WallNs() / 1000000000 + 365 * 86400);
    WriteSchedule(file, {RecorderEntry(p, due, p.folder, 0)});
    const auto env = Environment(p);
    const pid_t program = bench::Spawn({(p.bin / "schedule").string(), file.string()}, env);
    const pid_t reference = bench::Spawn({(p.self / "idle_reference").string()}, env);
    Idle idle;
    if (program < 0 || reference < 0) return idle;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::vector<Usage> a{ReadUsage(program)}, b{ReadUsage(reference)};
    for (int w = 0; w < kIdleWindows; ++w) {
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds / kIdleWindows));
        a.push_back(ReadUsage(program));
        b.push_back(ReadUsage(reference));
    }
    End(program);
    End(reference);
    auto medianCpu = [](const std::vector<Usage>& usage) {
        std::vector<double> perTick;
        for (std::size_t w = 1; w < usage.size(); ++w)
            perTick.push_back(static_cast<double>(usage[w].cpuNs - usage[w - 1].cpuNs) /
                              (kIdleSeconds / kIdleWindows));
        std::sort(perTick.begin(), perTick.end());
        const std::size_t n = perTick.size();
        return n % 2 == 1 ? perTick[n / 2] : (perTick[n / 2 - 1] + perTick[n / 2]) / 2;
    };
    const double ticks = kIdleSeconds;
    idle.switchesPerTick = static_cast<double>(a.back().switches - a.front().switches) / ticks;
    idle.cpuNsPerTick = medianCpu(a);
    idle.referenceSwitches = static_cast<double>(b.back().switches - b.front().switches) / ticks;
    idle.referenceCpuNs = medianCpu(b);
    return idle;
}

std::string Fixed(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Met(bool met) {
    return met ? "yes" : "NO";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: program_bench BIN_FOLDER PLUGIN_FOLDER\n");
        return 2;
    }
    Places p{fs::absolute(argv[1]), fs::absolute(argv[2]), fs::absolute(argv[0]).parent_path(), {}};
    if (!fs::exists(p.bin / "schedule") || !fs::exists(p.bin / "recorder")) {
        bench::PrintRows(
            {{"Start-up and launch latency",
              "not measured: " + (p.bin / "schedule").string() + " or recorder not built", "", "",
              "", ""}});
        return 0;
    }
    char folder[] = "/tmp/schedule-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    p.folder = folder;
    fs::create_directories(p.folder / "config");
    fs::create_directories(p.folder / "runtime");
    fs::permissions(p.folder / "runtime", fs::perms::owner_all);
    const std::string parts = argc > 3 ? std::string(",") + argv[3] + "," : "";
    auto wanted = [&parts](const char* part) {
        return parts.empty() || parts.find(std::string(",") + part + ",") != std::string::npos;
    };
    const char* display = std::getenv("DISPLAY");
    const std::string where =
        display != nullptr && *display != '\0' ? "window manager" : "offscreen";

    std::vector<bench::Row> rows;
    const fs::path empty = p.folder / "empty.plx";
    std::ofstream(empty, std::ios::binary) << "Version=4.0\r\n";
    std::fprintf(stderr, "program_bench: start-up on an empty schedule\n");
    const auto startEmpty = wanted("startup") ? Best(p, empty, 5) : StartUp{};
    for (const int count : {1000, 10000, 100000, 1000000}) {
        if (!wanted("startup")) break;
        std::fprintf(stderr, "program_bench: start-up with %d entries\n", count);
        const fs::path large = p.folder / "large.plx", lines = p.folder / "lines.txt";
        const double fileBytes = static_cast<double>(
            bench::WriteLargeSchedule(large, count, bench::WallNs() / 1000000000));
        bench::WriteEntryLinesOnly(large, lines);
        const int runs = count >= 1000000 ? 2 : 5;
        const double sort = SortNs(lines, runs);
        const auto start = Best(p, large, runs);
        const double beyond = start.ns - startEmpty.ns;
        const bool measured = start.ns >= 0 && startEmpty.ns >= 0 && sort > 0;
        const bool targeted = count == 100000;
        rows.push_back({"Start-up to the first painted window, " + std::to_string(count) +
                            " entries, less an empty schedule's (" + where + ")",
                        measured ? bench::FormatNs(beyond) + " (" + bench::FormatNs(start.ns) +
                                       " − " + bench::FormatNs(startEmpty.ns) + ")"
                                 : "failed",
                        "sort -f of the same lines: " + bench::FormatNs(sort),
                        measured ? bench::FormatRatio(beyond / sort) : "",
                        targeted ? "≤ 2x sort -f" : "",
                        targeted ? Met(measured && beyond <= 2 * sort) : ""});
        const double memory = start.residentBytes - startEmpty.residentBytes;
        const bool memoryTargeted = count >= 100000;
        rows.push_back(
            {"  resident memory with " + std::to_string(count) +
                 " entries, less an empty schedule's",
             start.residentBytes >= 0 ? bench::FormatBytes(memory) : "failed",
             "file size: " + bench::FormatBytes(fileBytes), bench::FormatRatio(memory / fileBytes),
             memoryTargeted ? "< 2.5x file size" : "",
             memoryTargeted ? Met(start.residentBytes >= 0 && memory < 2.5 * fileBytes) : ""});
        fs::remove(large);
        fs::remove(lines);
    }

    if (wanted("latency")) {
        std::fprintf(stderr, "program_bench: launch latency over %d entries\n", kLaunchEntries);
        const auto latency = LaunchLatencies(p);
        const bool all = static_cast<int>(latency.size()) == kLaunchEntries;
        const double median = latency.empty() ? -1 : latency[latency.size() / 2];
        const double worst = latency.empty() ? -1 : latency.back();
        const char* cron = std::getenv("BENCH_CRON_LATENCY");
        rows.push_back(
            {"Launch latency, due second to the recorder's start (Time=100, " + where + ")",
             Fixed(median, "median %.1f ms") + Fixed(worst, ", worst %.1f ms") + " (" +
                 std::to_string(latency.size()) + " of " + std::to_string(kLaunchEntries) +
                 " started)",
             cron != nullptr && *cron != '\0'
                 ? std::string("cron, every-minute job: ") + cron
                 : std::string("cron: not measured (bench/run --peers)"),
             "", "median ≤ 20 ms, worst ≤ 50 ms", Met(all && median <= 20 && worst <= 50)});
    }
    if (wanted("many")) {
        std::fprintf(stderr, "program_bench: %d entries due at once\n", kManyDue);
        const auto many = ManyDueAtOnce(p);
        const double loopMs = ShellLoopStartsMany(p);
        const bool measured = many.lastMs >= 0 && loopMs > 0;
        rows.push_back({std::to_string(kManyDue) + " entries due in the same second, all started",
                        many.lastMs < 0
                            ? "failed"
                            : bench::FormatNs(many.lastMs * 1e6) + " after their second (" +
                                  std::to_string(many.started) + " started)",
                        loopMs < 0 ? "a shell loop starting the same programs: failed"
                                   : "a shell loop starting the same programs: " +
                                         bench::FormatNs(loopMs * 1e6),
                        measured ? bench::FormatRatio(many.lastMs / loopMs) : "",
                        "≤ 1.5x the shell loop",
                        Met(measured && many.started == static_cast<std::size_t>(kManyDue) &&
                            many.lastMs <= 1.5 * loopMs)});
    }
    if (wanted("idle")) {
        std::fprintf(stderr, "program_bench: idling for %d s\n", kIdleSeconds);
        const auto idle = Idling(p);
        rows.push_back(
            {"Idle, one entry, Time=100: wake-ups (voluntary context switches) per tick",
             Fixed(idle.switchesPerTick, "%.2f"),
             Fixed(idle.referenceSwitches, "a bare Qt loop with a 1 s timer: %.2f"), "",
             "≤ reference + 1",
             Met(idle.switchesPerTick >= 0 && idle.switchesPerTick <= idle.referenceSwitches + 1)});
        const bool measured = idle.cpuNsPerTick >= 0 && idle.referenceCpuNs > 0;
        const double ratio = measured ? idle.cpuNsPerTick / idle.referenceCpuNs : -1;
        rows.push_back(
            {"Idle, one entry, Time=100: processor time per tick (median of six 10 s "
             "windows)",
             bench::FormatNs(idle.cpuNsPerTick),
             "a bare Qt loop with a 1 s timer: " + bench::FormatNs(idle.referenceCpuNs),
             measured ? bench::FormatRatio(ratio) : "", "≤ 1.25x the bare Qt loop",
             Met(measured && ratio <= 1.25)});
    }
    bench::PrintRows(rows);
    fs::remove_all(p.folder);
    return 0;
}
