/*
 * Generates large synthetic schedule files, reads the heap and the clocks, runs child processes
 * and turns figures into table rows for the benchmark programs. The file path runs from MakeEntry
 * through WriteLargeSchedule to disk, and WriteEntryLinesOnly then reads that result back to give
 * sort the same lines. A process id from Spawn is meant for WaitBounded, which also reaps the
 * child. No state is kept between calls.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "schedule/core/entry.h"

extern char** environ;

namespace bench {
namespace {

constexpr std::int32_t kFarEnd = 2082758399;  // the last second of 2035
constexpr std::int64_t kDay = 86400;

// Draws from the shared generator in a fixed order (kind, distance in time, end), so changing that
// order changes the file a seed produces.
schedule::TimedEntry MakeEntry(int i, std::int64_t now, std::mt19937& random) {
    static constexpr char kLetters[] = {'M', 'F', 'H', 'D', 'K', 'W', 'T', 'E'};
    static constexpr std::uint16_t kModes[] = {1, 2, 3, 4, 7};
    std::uniform_int_distribution<std::int64_t> span(0, 60 * kDay);
    std::uniform_int_distribution<int> percent(0, 99);

    schedule::TimedEntry entry;
    const int kind = percent(random);
    // One in ten runs once; seven in ten of the rest lie in the past.
    entry.chFrequency = kind < 10 ? 'O' : kLetters[static_cast<std::size_t>(i) % 8];
    // One roll settles both choices: 0-4 is Once and past, 5-9 Once and future, 10-72 repeating
    // and past, 73-99 repeating and future.
    const bool past = entry.chFrequency == 'O' ? kind < 5 : kind < 73;
    entry.tNextRun = static_cast<std::int32_t>(past ? now - span(random) : now + span(random));
    entry.tEnd = percent(random) < 5 ? static_cast<std::int32_t>(now - kDay) : kFarEnd;
    // Eight letters and five modes share no factor, so a letter and mode pair recurs only after 40
    // entries.
    entry.wRunMode = kModes[static_cast<std::size_t>(i) % 5];
    const bool print = i % 17 == 0;
    char command[160];
    if (print) {
        std::snprintf(command, sizeof command, "/home/user/Documents/report-%06d.txt", i);
    } else {
        std::snprintf(command, sizeof command,
                      "/usr/local/bin/backup-job%04d --target /srv/backup/set%03d --quiet",
                      i % 5000, i % 700);
    }
    entry.szCommand = command;
    entry.szDirectory = "/home/user/work" + std::to_string(i % 90);
    entry.chPrint = print ? '1' : '0';
    if (i % 4 != 0) entry.szDescription = "Nightly job number " + std::to_string(i);
    return entry;
}

}  // namespace

// One generator makes the entries and then shuffles them, so the seed fixes both content and
// order, given the same standard library.
std::uintmax_t WriteLargeSchedule(const std::filesystem::path& file, int count, std::int64_t now,
                                  unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) lines.push_back(FormatEntryLine(MakeEntry(i, now, random)));
    std::shuffle(lines.begin(), lines.end(), random);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "Version=4.0\r\n";
    for (const auto& line : lines) out << line << "\r\n";
    // Closing flushes the buffer; otherwise file_size could miss the last bytes.
    out.close();
    return std::filesystem::file_size(file);
}

std::uintmax_t WriteEntryLinesOnly(const std::filesystem::path& schedule,
                                   const std::filesystem::path& lines) {
    std::ifstream in(schedule, std::ios::binary);
    std::ofstream out(lines, std::ios::binary | std::ios::trunc);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        // Dropping the carriage return saves a byte per line: with the 13-byte header gone too,
        // 1,000 entries come out 1,013 bytes smaller.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << line << '\n';
    }
    out.close();
    return std::filesystem::file_size(lines);
}

std::uint64_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps directly are counted apart from ordinary ones, so both are
    // added.
    return info.uordblks + info.hblkhd;
}

// This clock is shared by all processes, so a reading here can be subtracted from one the paint
// probe writes.
std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t WallNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// argv needs at least the program's name, which is looked up in PATH.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& stdoutFile) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so "PATH=" does not match "PATH_X=1".
        const auto name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& mine) {
            return mine.compare(0, name.size(), name) == 0;
        });
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    // These pointers refer to strings in argv and environment, so environment must be complete
    // before they are taken.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = stdoutFile.empty() ? "/dev/null" : stdoutFile;
    // The file is opened as descriptor 1 in the child only, leaving this process's own table
    // output alone.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Gives the raw wait status, to be read with WIFEXITED and WEXITSTATUS: exit code 1 arrives as
// 256. The polling can add about a millisecond to a measured time.
int WaitBounded(pid_t pid, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, SIGKILL);
    // Reaps the killed child so that no zombie remains.
    waitpid(pid, &status, 0);
    return -1;
}

void PrintRows(const std::vector<Row>& rows) {
    for (const auto& row : rows)
        std::printf("| %s | %s | %s | %s | %s | %s |\n", row.name.c_str(), row.figure.c_str(),
                    row.reference.c_str(), row.ratio.c_str(), row.target.c_str(), row.met.c_str());
    std::fflush(stdout);
}

// The unit is picked before rounding, so 999.96 prints as "1000.0 ns"; the -1 of a missing
// measurement prints as "-1.0 ns".
std::string FormatNs(double ns) {
    char text[32];
    if (ns < 1e3)
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    else if (ns < 1e6)
        std::snprintf(text, sizeof text, "%.1f µs", ns / 1e3);
    else if (ns < 1e9)
        std::snprintf(text, sizeof text, "%.1f ms", ns / 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f s", ns / 1e9);
    return text;
}

// Megabytes are decimal: 1,572,864 bytes give "1.6 MB".
std::string FormatBytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    return text;
}

std::string FormatRatio(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    return text;
}

}  // namespace bench
