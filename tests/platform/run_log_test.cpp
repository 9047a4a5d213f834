#include "platform/run_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using platform::FileRunLog;
using testing_support::ReadFile;
using testing_support::TempFolder;

namespace {

std::vector<std::string> LinesOf(const fs::path& file) {
    std::istringstream in(ReadFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(RunLog, AppendsStampedLinesAndMakesItsFolder) {
    TempFolder dir;
    const auto file = dir / "state" / "schedule" / "schedule.log";
    FileRunLog log(file, "schedule");
    log.Record("Nightly\t/usr/bin/backup\tstarted");
    log.Record("\t/bin/gone\tFile not found");
    const auto lines = LinesOf(file);
    ASSERT_EQ(lines.size(), 2u);
    const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t)");
    EXPECT_TRUE(std::regex_search(lines[0], stamp, std::regex_constants::match_continuous))
        << lines[0];
    EXPECT_EQ(lines[0].substr(20), "Nightly\t/usr/bin/backup\tstarted");
    EXPECT_EQ(lines[1].substr(20), "\t/bin/gone\tFile not found");
}

TEST(RunLog, LinesFromManyThreadsNeverMix) {
    TempFolder dir;
    FileRunLog log(dir / "run.log", "schedule");
    const std::string long_text(3000, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) log.Record(long_text);
        });
    for (auto& thread : threads) thread.join();
    const auto lines = LinesOf(dir / "run.log");
    ASSERT_EQ(lines.size(), 200u);
    for (const auto& line : lines) EXPECT_EQ(line.substr(20), long_text);
}

TEST(AppendToFile, WritesWhatNeverMakesItWait) {
    TempFolder dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    struct Row {
        fs::path file;
        bool written;
    } rows[] = {
        {dir / "new.log", true},      // made when missing
        {"/dev/null", true},          // a character device takes it
        {dir / "fifo", false},        // nobody reads it: no wait for a reader
        {dir / "folder", false},      // no file
        {dir / "none" / "x", false},  // no folder: not made here
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::AppendToFile(row.file, "line\n"), row.written) << row.file;
    EXPECT_TRUE(platform::AppendToFile(dir / "new.log", "more\n"));
    EXPECT_EQ(ReadFile(dir / "new.log"), "line\nmore\n");
}

TEST(RunLog, ALogThatCannotBeWrittenIsPassedOverWithOneNotice) {
    TempFolder dir;
    dir.Write("not-a-folder", "a file where the log's folder should be\n");
    ASSERT_EQ(mkfifo((dir / "fifo.log").c_str(), 0600), 0);
    for (const auto& file : {dir / "not-a-folder" / "run.log", dir / "fifo.log"}) {
        FileRunLog log(file, "schedule");
        ::testing::internal::CaptureStderr();
        log.Record("first");  // a FIFO nobody reads would block a plain open
        log.Record("second");
        const auto notices = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(notices.find("schedule: the run log " + file.string() + " cannot be written"),
                  std::string::npos)
            << notices;
        EXPECT_EQ(notices.find("cannot be written"), notices.rfind("cannot be written"))
            << "more than one notice: " << notices;
    }
}
