#pragma once
// Reads what the recorder program (tests/support/recorder.cpp) wrote: one
// record per start, with its working folder, session and arguments.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"

namespace testing_support {

struct LaunchRecord {
    std::string cwd;
    long session = 0;
    std::vector<std::string> args;
};

/// The recorder, built next to the test programs.
inline std::filesystem::path RecorderPath() {
    return platform::OwnProgramPath().parent_path() / "recorder";
}

inline std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[i + 1] == 'n' ? '\n' : text[i + 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

/// The whole records in `file` (a record still being written is left out).
inline std::vector<LaunchRecord> ReadRecords(const std::filesystem::path& file) {
    std::vector<LaunchRecord> records;
    std::ifstream in(file);
    LaunchRecord record;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "end") {
            records.push_back(std::move(record));
            record = {};
        } else if (line.starts_with("cwd ")) {
            record.cwd = Unescaped(line.substr(4));
        } else if (line.starts_with("session ")) {
            record.session = std::stol(line.substr(8));
        } else if (line.starts_with("arg ")) {
            record.args.push_back(Unescaped(line.substr(4)));
        }
    }
    return records;
}

/// Waits until `file` holds at least `count` records (at most `limit`), and
/// gives what it holds then.
inline std::vector<LaunchRecord> WaitForRecords(
    const std::filesystem::path& file, std::size_t count = 1,
    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    auto records = ReadRecords(file);
    while (records.size() < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        records = ReadRecords(file);
    }
    return records;
}

}  // namespace testing_support
