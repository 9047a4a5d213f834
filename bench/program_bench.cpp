// The scheduler as a user meets it, started as a process: start-up on a
// schedule of 100,000 entries to the first painted window (offscreen) against
// start-up on an empty schedule, and the launch latency from an entry's due
// second to the start of the program it runs (the recorder test helper).
//
//   program_bench BIN_FOLDER PLUGIN_FOLDER
// BIN_FOLDER holds schedule and recorder; PLUGIN_FOLDER holds
// generic/libpaint_probe.so. Prints rows of the benchmark table.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "schedule/core/entry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStartRuns = 5;
constexpr int kLaunchEntries = 24;       // two due in each second
constexpr int kLeadSeconds = 5;          // start-up time before the first one is due
constexpr double kCheckPeriodMs = 1000;  // "Time" 100, the default

struct Places {
    fs::path bin, plugins, folder;
};

std::vector<std::string> Environment(const Places& p) {
    return {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + (p.folder / "config").string(),
            "XDG_RUNTIME_DIR=" + (p.folder / "runtime").string(), "TK_RECORD_FILE="};
}

/// Nanoseconds from starting schedule on `file` to its first painted window,
/// or -1.
double StartUpNs(const Places& p, const fs::path& file) {
    const fs::path probe = p.folder / "painted.txt";
    fs::remove(probe);
    auto env = Environment(p);
    env.push_back("QT_PLUGIN_PATH=" + p.plugins.string());
    env.push_back("QT_QPA_GENERIC_PLUGINS=paintprobe");
    env.push_back("TK_PAINT_PROBE_FILE=" + probe.string());
    const auto start = bench::MonotonicNs();
    const pid_t pid = bench::Spawn({(p.bin / "schedule").string(), file.string()}, env);
    if (pid < 0 || bench::WaitBounded(pid, 120000) < 0) return -1;
    std::ifstream in(probe);
    long long painted = 0;
    if (!(in >> painted)) return -1;
    return static_cast<double>(painted - start);
}

double Best(const Places& p, const fs::path& file) {
    double best = -1;
    for (int i = 0; i < kStartRuns; ++i) {
        const double ns = StartUpNs(p, file);
        if (ns >= 0 && (best < 0 || ns < best)) best = ns;
    }
    return best;
}

/// The modification time of a file in nanoseconds since 1970, or -1.
std::int64_t ModifiedNs(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

struct Latencies {
    std::vector<double> ms;
    int expected = 0;
};

/// Runs a schedule of Once entries, two due in each second, each starting the
/// recorder in a folder of its own; the recorder's record file is written as
/// it starts.
Latencies LaunchLatencies(const Places& p) {
    Latencies result;
    result.expected = kLaunchEntries;
    const std::int64_t first = bench::WallNs() / 1000000000 + kLeadSeconds;
    const fs::path file = p.folder / "launch.plx";
    std::ofstream out(file, std::ios::binary);
    out << "Version=4.0\r\n";
    std::vector<std::pair<fs::path, std::int64_t>> runs;
    for (int i = 0; i < kLaunchEntries; ++i) {
        const fs::path dir = p.folder / "launch" / std::to_string(i);
        fs::create_directories(dir);
        const auto due = static_cast<std::int32_t>(first + i / 2);
        schedule::TimedEntry entry{due,
                                   due + 3600,
                                   'O',
                                   1,
                                   (p.bin / "recorder").string(),
                                   dir.string(),
                                   '0',
                                   "Launch " + std::to_string(i)};
        out << schedule::FormatEntryLine(entry) << "\r\n";
        runs.emplace_back(dir / "recorder.out", static_cast<std::int64_t>(due) * 1000000000);
    }
    out.close();

    const pid_t pid = bench::Spawn({(p.bin / "schedule").string(), file.string()}, Environment(p));
    if (pid < 0) return result;
    const std::int64_t last = runs.back().second / 1000000000;
    while (bench::WallNs() / 1000000000 < last + 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGTERM);
    bench::WaitBounded(pid, 10000);
    for (const auto& [record, due] : runs) {
        const auto started = ModifiedNs(record);
        if (started >= 0) result.ms.push_back(static_cast<double>(started - due) / 1e6);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: program_bench BIN_FOLDER PLUGIN_FOLDER\n");
        return 2;
    }
    Places p{fs::absolute(argv[1]), fs::absolute(argv[2]), {}};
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

    const fs::path large = p.folder / "large.plx", empty = p.folder / "empty.plx";
    bench::WriteLargeSchedule(large, 100000, bench::WallNs() / 1000000000);
    std::ofstream(empty, std::ios::binary) << "Version=4.0\r\n";

    std::fprintf(stderr, "program_bench: start-up, %d runs each\n", kStartRuns);
    const double startEmpty = Best(p, empty), startLarge = Best(p, large);
    std::vector<bench::Row> rows;
    rows.push_back(
        {"Start-up to the first painted window, 100,000 entries (offscreen)",
         startLarge < 0 ? "failed" : bench::FormatNs(startLarge),
         "empty schedule: " + (startEmpty < 0 ? "failed" : bench::FormatNs(startEmpty)),
         startLarge > 0 && startEmpty > 0 ? bench::FormatRatio(startLarge / startEmpty) : "", "",
         ""});

    std::fprintf(stderr, "program_bench: launch latency over %d entries\n", kLaunchEntries);
    auto latency = LaunchLatencies(p);
    std::sort(latency.ms.begin(), latency.ms.end());
    const bool all = static_cast<int>(latency.ms.size()) == latency.expected;
    const double median = latency.ms.empty() ? -1 : latency.ms[latency.ms.size() / 2];
    const double worst = latency.ms.empty() ? -1 : latency.ms.back();
    char figure[96];
    std::snprintf(figure, sizeof figure, "median %.0f ms, worst %.0f ms (%zu of %d started)",
                  median, worst, latency.ms.size(), latency.expected);
    rows.push_back(
        {"Launch latency, due second to the recorder's start", figure, "check period: 1000 ms",
         worst >= 0 ? bench::FormatRatio(worst / kCheckPeriodMs) : "", "≤ 1 check period + 100 ms",
         all && worst <= kCheckPeriodMs + 100 ? "yes" : "NO"});
    bench::PrintRows(rows);
    fs::remove_all(p.folder);
    return 0;
}
