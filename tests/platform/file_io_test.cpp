#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using platform::ReadStatus;
using platform::ReadWholeFile;
using platform::WriteWholeFile;
using testing_support::ReadFile;
using testing_support::TempFolder;

namespace {

/// The uid and gid of "nobody", who owns nothing of ours.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

struct stat StatOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
}

}  // namespace

TEST(FileRead, OnlyRegularFilesAreRead) {
    TempFolder dir;
    const auto fifo = dir / "fifo.plx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.plx");
    fs::create_symlink(fifo, dir / "to-fifo.plx");
    fs::create_symlink(dir / "gone", dir / "dangling.plx");
    dir.Write("real.plx", "Version=4.0\r\n");
    struct Row {
        const char* name;
        ReadStatus status;
    } rows[] = {{"fifo.plx", ReadStatus::NotAFile},    {"zero.plx", ReadStatus::NotAFile},
                {"to-fifo.plx", ReadStatus::NotAFile}, {"dangling.plx", ReadStatus::Missing},
                {"missing.plx", ReadStatus::Missing},  {"real.plx", ReadStatus::Ok}};
    for (const auto& row : rows) {
        const auto read = ReadWholeFile(dir / row.name);
        EXPECT_EQ(read.status, row.status) << row.name;
        EXPECT_EQ(read.bytes, row.status == ReadStatus::Ok ? "Version=4.0\r\n" : "") << row.name;
    }
    EXPECT_EQ(ReadWholeFile(dir.Path()).status, ReadStatus::NotAFile) << "a folder";
    EXPECT_EQ(ReadWholeFile(dir / "real.plx", 4).bytes, "Vers");
}

TEST(FileWrite, FollowsAChainOfLinksToTheFile) {
    TempFolder dir;
    fs::create_directories(dir / "deep");
    const auto real = dir.Write("deep/real.plx", "old");
    fs::create_symlink("deep/real.plx", dir / "middle.plx");    // relative
    fs::create_symlink(dir / "middle.plx", dir / "first.plx");  // absolute
    fs::create_symlink("../first.plx", dir / "deep" / "last.plx");

    ASSERT_TRUE(WriteWholeFile(dir / "deep" / "last.plx", "new"));
    EXPECT_EQ(ReadFile(real), "new");
    for (const char* link : {"first.plx", "middle.plx", "deep/last.plx"})
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link << " stays a link";

    fs::create_symlink(dir / "deep" / "created.plx", dir / "dangling.plx");
    ASSERT_TRUE(WriteWholeFile(dir / "dangling.plx", "made"));
    EXPECT_EQ(ReadFile(dir / "deep" / "created.plx"), "made");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.plx"));

    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_FALSE(WriteWholeFile(dir / "loop-a", "x"));
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));
}

// Root saving another user's file, or anyone saving a file whose rights were
// narrowed on purpose: the file stays as it was but for its text.
TEST(FileWrite, KeepsOwnerGroupAndRights) {
    TempFolder dir;
    const auto file = dir.Write("mine.plx", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNoGroup), 0);
    }
    const auto before = StatOf(file);

    ASSERT_TRUE(WriteWholeFile(file, "new text"));
    const auto after = StatOf(file);
    EXPECT_EQ(ReadFile(file), "new text");
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);

    // Set up by the run as root below: a file of root's that this user may
    // write, in a folder this user may write.
    if (const char* foreign = std::getenv("TK_FOREIGN_FILE"); foreign && geteuid() != 0) {
        ASSERT_TRUE(WriteWholeFile(foreign, "written by another user"));
        EXPECT_EQ(ReadFile(foreign), "written by another user");
        EXPECT_EQ(StatOf(foreign).st_uid, 0u) << "still root's";
        EXPECT_EQ(StatOf(foreign).st_mode & 07777, 0666u);
    }
}

TEST(FileWrite, HardLinkedFileIsWrittenInPlace) {
    TempFolder dir;
    const auto file = dir.Write("a.plx", "a much longer old text than the new one");
    fs::create_hard_link(file, dir / "b.plx");
    const auto inode = StatOf(file).st_ino;

    ASSERT_TRUE(WriteWholeFile(dir / "b.plx", "short"));
    EXPECT_EQ(ReadFile(file), "short") << "every name sees the new text";
    EXPECT_EQ(StatOf(dir / "b.plx").st_ino, inode);
    EXPECT_EQ(StatOf(file).st_nlink, 2u);
    ASSERT_TRUE(WriteWholeFile(file, std::string(100000, 'x')));
    EXPECT_EQ(ReadFile(dir / "b.plx"), std::string(100000, 'x'));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2) << "nothing else made";
}

TEST(FileWrite, NeverReplacesWhatIsNotAFile) {
    TempFolder dir;
    const auto fifo = dir / "fifo.plx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(WriteWholeFile(fifo, "x"));
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::create_directories(dir / "folder.plx");
    EXPECT_FALSE(WriteWholeFile(dir / "folder.plx", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.plx"));
    EXPECT_FALSE(WriteWholeFile(dir / "missing" / "x.plx", "x"));
}

// The tests of files above and of settings files, run again by an ordinary
// user (the suite itself usually runs as root in CI).
TEST(FileWrite, AsAnOrdinaryUser) {
    if (geteuid() != 0) GTEST_SKIP() << "already an ordinary user";
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const auto foreign = dir.Write("roots.plx", "root's text");
    ASSERT_EQ(::chmod(foreign.c_str(), 0666), 0);

    const auto self = fs::read_symlink("/proc/self/exe");
    const std::string command =
        "TK_FOREIGN_FILE='" + foreign.string() +
        "' /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups '" + self.string() +
        "' --gtest_filter='FileRead.*:FileWrite.*:Profile*:-FileWrite.AsAnOrdinaryUser' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (const auto got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
    EXPECT_EQ(ReadFile(foreign), "written by another user");
}
