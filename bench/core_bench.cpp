// The scheduler's core against its references: the idle tick of the
// dispatcher, insertion into and removal from the run list, and loading and
// saving a schedule of 100,000 entries. Progress goes to stderr; the figures
// come out as rows of the benchmark table on stdout.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>

#include "bench_support.h"
#include "collector.h"
#include "platform/clock.h"
#include "platform/wait_cursor.h"
#include "schedule/core/dispatcher.h"
#include "schedule/core/launcher.h"
#include "schedule/core/run_list.h"
#include "schedule/files/locale_text.h"
#include "schedule/files/schedule_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFileEntries = 100000;
constexpr std::int32_t kFarEnd = 2082758399;

fs::path g_folder;       // scratch folder of this run
fs::path g_schedule;     // the generated schedule file
fs::path g_lines;        // its entry lines, for the reference
std::int64_t g_now = 0;  // the time the file was generated for

/// A run list as the program holds it, over an in-memory display list and
/// the user's regional settings.
struct Schedule {
    schedule::VectorDisplayList display;
    schedule::LocaleText text{g_folder / "WIN.INI"};
    platform::SilentBoxes boxes;
    schedule::RunList runList{display, text, boxes};
    platform::SystemClock clock;
    platform::NoCursors cursors;
    schedule::NoTitle title;
    platform::NoFileLocks locks;
    schedule::ScheduleFile file{runList, clock, boxes, cursors, title, locks};

    Schedule() { file.ReadVersion(); }

    /// What the program does with a file name: load, show, take the head.
    void Load() { file.LoadScheduleFile(g_schedule.string()); }
};

schedule::TimedEntry FutureEntry(std::mt19937& random) {
    std::uniform_int_distribution<std::int32_t> time(
        static_cast<std::int32_t>(g_now) + 3600, static_cast<std::int32_t>(g_now) + 86400 * 365);
    return {time(random),        kFarEnd, 'D', 1, "/usr/bin/backup --quiet /srv", "/srv", '0',
            "Back up the server"};
}

/// Fills the run list the way loading a file does (hSort first, then the
/// display list in one pass), which is quicker than one AddEntry per entry.
void FillRunList(schedule::RunList& runList, int count) {
    std::mt19937 random(11);
    for (int i = 0; i < count; ++i) runList.AddSortedLine(FormatEntryLine(FutureEntry(random)));
    runList.RebuildDisplayList();
    runList.LoadHeadEntry();
}

// --- the idle tick -------------------------------------------------------

void BM_IdleTick(benchmark::State& state) {
    Schedule s;
    FillRunList(s.runList, 1000);
    bench::NullShell shell;
    bench::NullTimers timers;
    const platform::DiskFileLookup files;
    schedule::Launcher launcher(shell, s.boxes, s.cursors, files);
    schedule::Dispatcher dispatcher(
        s.runList, launcher, s.clock, timers, s.boxes, [] { return 100u; }, [] {});
    for (auto _ : state) dispatcher.FireDueEntries(nullptr);
    if (s.runList.hSort.Count() != 1000) state.SkipWithError("an entry was fired");
}
BENCHMARK(BM_IdleTick)->BEST(3);

// The reference: one reading of the same clock and one comparison.
void BM_ClockAndCompare(benchmark::State& state) {
    platform::SystemClock system;
    const platform::Clock& clock = system;
    std::int64_t due = platform::kTimeMax;
    for (auto _ : state) {
        benchmark::DoNotOptimize(due);
        bool isDue = due <= clock.Now();
        benchmark::DoNotOptimize(isDue);
    }
}
BENCHMARK(BM_ClockAndCompare)->BEST(3);

// --- the run list ----------------------------------------------------------

void BM_AddEntry(benchmark::State& state) {
    Schedule s;
    FillRunList(s.runList, static_cast<int>(state.range(0)));
    std::mt19937 random(13);
    for (auto _ : state) {
        const auto entry = FutureEntry(random);
        const auto start = std::chrono::steady_clock::now();
        const int index = s.runList.AddEntry(entry);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        s.runList.RemoveEntryAt(index);
    }
}
BENCHMARK(BM_AddEntry)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->BEST(3);

void BM_RemoveEntryAt0(benchmark::State& state) {
    Schedule s;
    FillRunList(s.runList, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto head = s.runList.CurrentEntry();
        const auto start = std::chrono::steady_clock::now();
        s.runList.RemoveEntryAt(0);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        s.runList.AddEntry(head);
    }
}
BENCHMARK(BM_RemoveEntryAt0)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->BEST(3);

// Where AddEntry's time goes: the sorted insertion into hSort, making the
// display line, and inserting it into the display list.
void BM_HSortAdd(benchmark::State& state) {
    Schedule s;
    FillRunList(s.runList, static_cast<int>(state.range(0)));
    schedule::SortedLines lines;
    s.runList.hSort.ForEach([&](std::string_view line) { lines.Add(line); });
    std::mt19937 random(13);
    for (auto _ : state) {
        auto line = FormatEntryLine(FutureEntry(random));
        const auto start = std::chrono::steady_clock::now();
        const int index = lines.Add(std::move(line));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        lines.RemoveAt(index);
    }
}
BENCHMARK(BM_HSortAdd)->Arg(100000)->UseManualTime()->BEST(3);

void BM_DisplayLine(benchmark::State& state) {
    Schedule s;
    std::mt19937 random(13);
    const auto entry = FutureEntry(random);
    for (auto _ : state) benchmark::DoNotOptimize(s.runList.DisplayLine(entry));
}
BENCHMARK(BM_DisplayLine)->BEST(3);

void BM_DisplayInsert(benchmark::State& state) {
    Schedule s;
    FillRunList(s.runList, static_cast<int>(state.range(0)));
    std::mt19937 random(13);
    std::uniform_int_distribution<int> row(0, static_cast<int>(state.range(0)));
    const std::string text = "06/14/2026 at 22:05 Back up the server";
    for (auto _ : state) {
        const int index = row(random);
        const auto start = std::chrono::steady_clock::now();
        s.display.InsertLine(index, text);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        s.display.DeleteLine(index);
    }
}
BENCHMARK(BM_DisplayInsert)->Arg(100000)->UseManualTime()->BEST(3);

// One conversion of a time to local calendar fields (every display line and
// every catch-up of a loaded entry makes one).
void BM_ToLocal(benchmark::State& state) {
    platform::LocalFields fields;
    std::int64_t t = g_now;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::ToLocal(t, fields));
        ++t;
    }
}
BENCHMARK(BM_ToLocal)->BEST(3);

// --- the schedule file -------------------------------------------------------

void BM_LoadSchedule(benchmark::State& state) {
    Schedule s;
    for (auto _ : state) {
        state.PauseTiming();
        s.runList.Clear();
        state.ResumeTiming();
        s.Load();
    }
    state.counters["entries"] = s.runList.hSort.Count();
}
BENCHMARK(BM_LoadSchedule)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->BEST(3);

// How the load grows: files of 1,000 to 1,000,000 entries, each against sort -f
// of its own lines.
std::map<std::int64_t, std::pair<fs::path, fs::path>> g_sized;  // entries: schedule, lines

void BM_LoadSized(benchmark::State& state) {
    Schedule s;
    for (auto _ : state) {
        state.PauseTiming();
        s.runList.Clear();
        // Every size loads into memory fresh from the system, as a program
        // starting on the file and the reference (a process of its own) do:
        // the heap freed by the last round is given back first.
        malloc_trim(0);
        state.ResumeTiming();
        s.file.LoadScheduleFile(g_sized.at(state.range(0)).first.string());
    }
}
BENCHMARK(BM_LoadSized)
    ->Apply(bench::AtGrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->BEST(3);

void BM_SortSized(benchmark::State& state) {
    for (auto _ : state) {
        const auto& lines = g_sized.at(state.range(0)).second;
        const pid_t pid = bench::Spawn({"sort", "-f", lines.string()}, {"LC_ALL=C"});
        const int status = bench::WaitBounded(pid, 120000);
        if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("sort -f failed");
    }
}
BENCHMARK(BM_SortSized)
    ->Apply(bench::AtGrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->BEST(3);

// The second half of the load, making every display line; the first, reading
// the file into hSort, is the rest.
void BM_RebuildDisplayList(benchmark::State& state) {
    Schedule s;
    s.Load();
    for (auto _ : state) s.runList.RebuildDisplayList();
}
BENCHMARK(BM_RebuildDisplayList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->BEST(3);

void BM_SaveSchedule(benchmark::State& state) {
    Schedule s;
    s.Load();
    s.file.szFileName = (g_folder / "saved.plx").string();
    for (auto _ : state) s.file.SaveScheduleFile(nullptr);
}
BENCHMARK(BM_SaveSchedule)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->BEST(3);

// The reference for reading and ordering lines of text.
void BM_SortReference(benchmark::State& state) {
    for (auto _ : state) {
        const pid_t pid = bench::Spawn({"sort", "-f", g_lines.string()}, {"LC_ALL=C"});
        const int status = bench::WaitBounded(pid, 60000);
        if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("sort -f failed");
    }
}
BENCHMARK(BM_SortReference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->BEST(5);

// --- the table -----------------------------------------------------------------

std::string Met(bool met) {
    return met ? "yes" : "NO";
}

std::vector<bench::Row> Rows(const bench::Collector& c, std::uint64_t heapBytes,
                             std::uintmax_t fileBytes, int loaded) {
    using bench::FormatNs;
    using bench::FormatRatio;
    std::vector<bench::Row> rows;
    const double tick = c.Ns("BM_IdleTick"), clock = c.Ns("BM_ClockAndCompare");
    rows.push_back({"Idle tick (FireDueEntries, nothing due)", FormatNs(tick),
                    "one clock reading and one comparison: " + FormatNs(clock),
                    FormatRatio(tick / clock), "< 50 ns", Met(tick >= 0 && tick < 50)});
    for (const char* n : {"1000", "10000", "100000"}) {
        const double add = c.Ns(std::string("BM_AddEntry/") + n + "/");
        // The target is the program's (the window's list, below); the
        // in-memory list of the tests moves its lines like a plain vector.
        rows.push_back({std::string("AddEntry into ") + n + " entries, in-memory display list",
                        FormatNs(add), "", "", "", ""});
    }
    rows.push_back(
        {"  of which hSort.Add at 100000", FormatNs(c.Ns("BM_HSortAdd/")), "", "", "", ""});
    rows.push_back(
        {"  of which making the display line", FormatNs(c.Ns("BM_DisplayLine")), "", "", "", ""});
    rows.push_back({"  of which the in-memory list's insert at 100000",
                    FormatNs(c.Ns("BM_DisplayInsert/")), "", "", "", ""});
    for (const char* n : {"1000", "10000", "100000"}) {
        const double remove = c.Ns(std::string("BM_RemoveEntryAt0/") + n + "/");
        rows.push_back(
            {std::string("RemoveEntryAt(0) of ") + n + " entries, in-memory display list",
             FormatNs(remove), "", "", "", ""});
    }
    const double load = c.Ns("BM_LoadSchedule"), save = c.Ns("BM_SaveSchedule"),
                 sort = c.Ns("BM_SortReference");
    rows.push_back({"Load 100,000 entries (" + std::to_string(loaded) + " kept after catch-up)",
                    FormatNs(load), "sort -f of the same lines: " + FormatNs(sort),
                    FormatRatio(load / sort), "≤ 3x sort -f",
                    Met(load >= 0 && sort > 0 && load <= 3 * sort)});
    const double rebuild = c.Ns("BM_RebuildDisplayList");
    rows.push_back({"  of which reading the file into hSort (the rest)",
                    FormatNs(load >= 0 && rebuild >= 0 ? load - rebuild : -1), "", "", "", ""});
    rows.push_back({"  of which RebuildDisplayList", FormatNs(rebuild), "", "", "", ""});
    rows.push_back(
        {"  one local-time conversion (ToLocal)", FormatNs(c.Ns("BM_ToLocal")), "", "", "", ""});
    rows.push_back({"Save " + std::to_string(loaded) + " entries", FormatNs(save),
                    "sort -f of the same lines: " + FormatNs(sort), FormatRatio(save / sort), "",
                    ""});
    double previous = -1;
    for (const std::int64_t n : {1000, 10000, 100000, 1000000}) {
        const auto name = std::to_string(n);
        const double sized = c.Ns("BM_LoadSized/" + name + "/"),
                     sortSized = c.Ns("BM_SortSized/" + name + "/");
        const bool last = n == 1000000;
        rows.push_back({"Load " + name + " entries (in-memory display list)", FormatNs(sized),
                        "sort -f of the same lines: " + FormatNs(sortSized),
                        FormatRatio(sized / sortSized), last ? "≤ 3x sort -f" : "",
                        last ? Met(sized >= 0 && sortSized > 0 && sized <= 3 * sortSized) : ""});
        if (previous > 0 && sized > 0) {
            // n log n from n/10 to n grows by 10 log n / log(n/10).
            const double nlogn =
                10 * std::log(static_cast<double>(n)) / std::log(static_cast<double>(n) / 10);
            char reference[64];
            std::snprintf(reference, sizeof reference, "n log n: %.1fx", nlogn);
            rows.push_back({"  growth of the load from " + std::to_string(n / 10) + " to " + name,
                            FormatRatio(sized / previous), reference,
                            FormatRatio(sized / previous / nlogn), "≤ n log n, within 10%",
                            Met(sized / previous <= nlogn * 1.1)});
        }
        previous = sized;
    }
    const double memory = static_cast<double>(heapBytes) / static_cast<double>(fileBytes);
    rows.push_back({"Memory at the end of the load",
                    bench::FormatBytes(static_cast<double>(heapBytes)),
                    "file size: " + bench::FormatBytes(static_cast<double>(fileBytes)),
                    FormatRatio(memory), "< 4x file size", Met(memory < 4)});
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/schedule-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    g_folder = folder;
    g_schedule = g_folder / "large.plx";
    g_lines = g_folder / "lines.txt";
    g_now = platform::SystemClock().Now();
    const auto fileBytes = bench::WriteLargeSchedule(g_schedule, kFileEntries, g_now);
    bench::WriteEntryLinesOnly(g_schedule, g_lines);
    for (const std::int64_t n : {1000, 10000, 1000000}) {
        const auto name = std::to_string(n);
        const auto schedule = g_folder / ("sized-" + name + ".plx");
        const auto lines = g_folder / ("sized-" + name + ".txt");
        bench::WriteLargeSchedule(schedule, static_cast<int>(n), g_now);
        bench::WriteEntryLinesOnly(schedule, lines);
        g_sized[n] = {schedule, lines};
    }
    g_sized[kFileEntries] = {g_schedule, g_lines};

    // Memory first, on a heap that holds nothing else of ours yet.
    std::uint64_t heapBytes = 0;
    int loaded = 0;
    {
        const auto before = bench::HeapInUse();
        auto s = std::make_unique<Schedule>();
        s->Load();
        heapBytes = bench::HeapInUse() - before;
        loaded = s->runList.hSort.Count();
    }

    const bench::Collector collector = bench::RunAll(argc, argv);

    const bool table = argc < 2 || std::string(argv[1]) != "--no-table";
    if (table) bench::PrintRows(Rows(collector, heapBytes, fileBytes, loaded));
    fs::remove_all(g_folder);
    return 0;
}
