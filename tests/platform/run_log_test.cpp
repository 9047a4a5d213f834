#include "platform/run_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_mount.h"

namespace fs = std::filesystem;
using platform::FileRunLog;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::TestMount;

namespace {

std::vector<std::string> LinesOf(const fs::path& file) {
    std::istringstream in(ReadFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct stat StatOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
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
    fs::create_directories(dir / "elsewhere");
    fs::create_symlink(dir / "elsewhere/target.log", dir / "link.log");
    fs::create_symlink(dir / "elsewhere", dir / "linked-folder");
    struct Row {
        fs::path file;
        bool written;
    } rows[] = {
        {dir / "new.log", true},               // made when missing
        {dir / "made" / "new.log", true},      // and its folder with it
        {"/dev/null", true},                   // a character device takes it
        {dir / "fifo", false},                 // nobody reads it: no wait for a reader
        {dir / "folder", false},               // no file
        {dir / "link.log", false},             // never written through a link...
        {dir / "linked-folder/x.log", false},  // ...nor made in a linked folder
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::AppendToFile(row.file, "line\n"), row.written) << row.file;
    EXPECT_TRUE(platform::AppendToFile(dir / "new.log", "more\n"));
    EXPECT_EQ(ReadFile(dir / "new.log"), "line\nmore\n");
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    // What it makes is the user's alone: it may hold command lines.
    EXPECT_EQ(StatOf(dir / "new.log").st_mode & 07777, 0600u);
    EXPECT_EQ(StatOf(dir / "made").st_mode & 07777, 0700u);
}

// The disk under the log fills up: the line that finds no room is not
// written at all, so the next one, once there is room again, is a line of its
// own; the log says so once.
TEST(RunLog, ALineThatFindsNoRoomIsNotWrittenAtAll) {
    TempFolder dir;
    const TestMount small = TestMount::Tmpfs(dir / "small", "16k");
    if (!small.Why().empty()) GTEST_SKIP() << small.Why();
    const auto file = dir / "small" / "schedule" / "schedule.log";
    FileRunLog log(file, "schedule");
    log.Record("first entry");
    small.FillUp("filler");  // every page the log does not have yet
    ::testing::internal::CaptureStderr();
    log.Record(std::string(5000, 'x'));  // longer than what is left of its page
    log.Record("another entry that finds no room either, " + std::string(5000, 'y'));
    const auto notices = ::testing::internal::GetCapturedStderr();
    const auto lines = LinesOf(file);
    ASSERT_EQ(lines.size(), 1u) << ReadFile(file).size() << " bytes";
    EXPECT_EQ(lines[0].substr(20), "first entry");
    EXPECT_TRUE(ReadFile(file).ends_with("\n"));
    EXPECT_NE(notices.find("cannot be written (No space left on device)"), std::string::npos)
        << notices;
    EXPECT_EQ(notices.find("cannot be written"), notices.rfind("cannot be written")) << notices;

    fs::remove(dir / "small" / "filler");
    log.Record("second entry");
    const auto after = LinesOf(file);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].substr(20), "second entry");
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
