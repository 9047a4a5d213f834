// The run list over the list that the main window shows (offscreen), at
// 1,000 to 1,000,000 entries:
// AddEntry and RemoveEntryAt(0) as the program meets them, and making every
// display line of a loaded schedule. Prints rows of the benchmark table.

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>

#include "bench_support.h"
#include "collector.h"
#include "platform/clock.h"
#include "schedule/core/run_list.h"
#include "schedule/files/locale_text.h"
#include "schedule/ui/list_display.h"

namespace {

constexpr std::int32_t kFarEnd = 2082758399;
// main sets both before any benchmark runs: Entry draws its times relative to g_now, and
// WindowList looks for WIN.INI in g_folder.
std::int64_t g_now = 0;
std::filesystem::path g_folder;

// Members are built from top to bottom and destroyed in reverse; runList is built from display,
// text and boxes, so it must stay below them.
struct WindowList {
    QWidget window;
    schedule::ui::ListDisplay display{&window};
    schedule::LocaleText text{g_folder / "WIN.INI"};
    platform::SilentBoxes boxes;
    schedule::RunList runList{display, text, boxes};

    explicit WindowList(int count) {
        display.Widget()->resize(640, 480);
        window.resize(640, 480);
        window.show();
        std::mt19937 random(11);
        // With a fixed seed, lists of one size get the same times within a run. The display is
        // rebuilt once after the loop, not after each line.
        for (int i = 0; i < count; ++i) runList.AddSortedLine(FormatEntryLine(Entry(random)));
        runList.RebuildDisplayList();
        runList.LoadHeadEntry();
        // Handles the events left over from showing and filling the window, so they do not wait
        // until the timed loop.
        QApplication::processEvents();
    }

    // Only the time varies, from one hour to 365 days after g_now, both ends included. That is
    // 31,532,401 possible seconds, so a large list can hold equal times. The upper bound must fit
    // in 32 bits.
    static schedule::TimedEntry Entry(std::mt19937& random) {
        std::uniform_int_distribution<std::int32_t> time(
            static_cast<std::int32_t>(g_now) + 3600,
            static_cast<std::int32_t>(g_now) + 86400 * 365);
        return {time(random),        kFarEnd, 'D', 1, "/usr/bin/backup --quiet /srv", "/srv", '0',
                "Back up the server"};
    }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Times AddEntry alone: the entry is made before the clock starts, and its removal at the returned
// index, after the clock stops, brings the list back to its size for the next iteration.
void BM_WindowAddEntry(benchmark::State& state) {
    WindowList w(static_cast<int>(state.range(0)));
    std::mt19937 random(13);
    for (auto _ : state) {
        const auto entry = WindowList::Entry(random);
        const auto start = std::chrono::steady_clock::now();
        const int index = w.runList.AddEntry(entry);
        state.SetIterationTime(Seconds(start, std::chrono::steady_clock::now()));
        w.runList.RemoveEntryAt(index);
    }
}
// Manual time makes the library use the values from SetIterationTime; otherwise the removal would
// count too.
BENCHMARK(BM_WindowAddEntry)->Apply(bench::AtGrowthSizes)->UseManualTime()->BEST(3);

void BM_WindowRemoveEntryAt0(benchmark::State& state) {
    WindowList w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Held by value, so the entry is still there to be added back after the removal.
        const auto head = w.runList.CurrentEntry();
        const auto start = std::chrono::steady_clock::now();
        w.runList.RemoveEntryAt(0);
        state.SetIterationTime(Seconds(start, std::chrono::steady_clock::now()));
        w.runList.AddEntry(head);
    }
}
BENCHMARK(BM_WindowRemoveEntryAt0)->Apply(bench::AtGrowthSizes)->UseManualTime()->BEST(3);

void BM_WindowRebuild(benchmark::State& state) {
    WindowList w(static_cast<int>(state.range(0)));
    for (auto _ : state) w.runList.RebuildDisplayList();
}
// The list is built before the loop and so is not timed; each repetition measures a single rebuild
// by wall clock.
BENCHMARK(BM_WindowRebuild)
    ->Apply(bench::AtGrowthSizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->BEST(3);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform when constructed. A value set by the
    // caller is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/schedule-bench-XXXXXX";
    // mkdtemp writes the final name over the X's, so folder has to be a writable array.
    if (mkdtemp(folder) == nullptr) return 1;
    g_folder = folder;
    g_now = platform::SystemClock().Now();
    // Qt sees only the program name, which leaves the benchmark switches to RunAll. QApplication
    // keeps a reference to this count, so it must live as long as app.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    const bench::Collector collector = bench::RunAll(argc, argv);

    std::vector<bench::Row> rows;
    for (const std::string n : {"1000", "10000", "100000", "1000000"}) {
        const bool targeted = n == "100000";
        // The slash after the size closes the number: "/1000/" does not also begin a name with
        // 10000.
        const double add = collector.Ns("BM_WindowAddEntry/" + n + "/");
        // Figures are in nanoseconds, so 100e3 is 100 µs and 30e6 below is 30 ms. Exactly 100e3
        // gives "NO", as does a negative figure.
        rows.push_back({"AddEntry into " + n + " entries, window's list", bench::FormatNs(add), "",
                        "", targeted ? "< 100 µs" : "",
                        targeted ? (add >= 0 && add < 100e3 ? "yes" : "NO") : ""});
        rows.push_back({"RemoveEntryAt(0) of " + n + " entries, window's list",
                        bench::FormatNs(collector.Ns("BM_WindowRemoveEntryAt0/" + n + "/")), "", "",
                        "", ""});
        const double rebuild = collector.Ns("BM_WindowRebuild/" + n + "/");
        rows.push_back({"RebuildDisplayList of " + n + " entries, window's list",
                        bench::FormatNs(rebuild), "", "", targeted ? "< 30 ms" : "",
                        targeted ? (rebuild >= 0 && rebuild < 30e6 ? "yes" : "NO") : ""});
    }
    bench::PrintRows(rows);
    std::filesystem::remove_all(g_folder);
    // A missed target shows only in the table; the exit status stays 0.
    return 0;
}
