#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/test_mount.h"

namespace fs = std::filesystem;
using platform::NewFileKind;
using platform::ReadStatus;
using platform::ReadWholeFile;
using platform::WriteWholeFile;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::TestMount;

namespace {

/// The uid and gid of "nobody", who owns nothing of ours.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

struct stat StatOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Each test of writing is run with the new file unnamed where the system has
// such files (as the programs write) and with a named one, as where it has
// not.
class FileWrite : public ::testing::TestWithParam<NewFileKind> {
  protected:
    bool Write(const fs::path& file, std::string_view bytes) {
        return WriteWholeFile(file, bytes, {.newFile = GetParam(), .beforeReplace = {}});
    }
};

INSTANTIATE_TEST_SUITE_P(NewFiles, FileWrite,
                         ::testing::Values(NewFileKind::UnnamedWhereSupported, NewFileKind::Named),
                         [](const auto& kind) {
                             return kind.param == NewFileKind::Named ? "Named" : "Unnamed";
                         });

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

TEST_P(FileWrite, FollowsAChainOfLinksToTheFile) {
    TempFolder dir;
    fs::create_directories(dir / "deep");
    const auto real = dir.Write("deep/real.plx", "old");
    fs::create_symlink("deep/real.plx", dir / "middle.plx");    // relative
    fs::create_symlink(dir / "middle.plx", dir / "first.plx");  // absolute
    fs::create_symlink("../first.plx", dir / "deep" / "last.plx");

    ASSERT_TRUE(Write(dir / "deep" / "last.plx", "new"));
    EXPECT_EQ(ReadFile(real), "new");
    for (const char* link : {"first.plx", "middle.plx", "deep/last.plx"})
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link << " stays a link";

    fs::create_symlink(dir / "deep" / "created.plx", dir / "dangling.plx");
    ASSERT_TRUE(Write(dir / "dangling.plx", "made"));
    EXPECT_EQ(ReadFile(dir / "deep" / "created.plx"), "made");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.plx"));

    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_FALSE(Write(dir / "loop-a", "x"));
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));
}

// Root saving another user's file, or anyone saving a file whose rights were
// narrowed on purpose: the file stays as it was but for its text.
TEST_P(FileWrite, KeepsOwnerGroupAndRights) {
    TempFolder dir;
    const auto file = dir.Write("mine.plx", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNoGroup), 0);
    }
    const auto before = StatOf(file);

    ASSERT_TRUE(Write(file, "new text"));
    const auto after = StatOf(file);
    EXPECT_EQ(ReadFile(file), "new text");
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);

    // Set up by the run as root below: a file of root's that this user may
    // write, in a folder this user may write.
    if (const char* foreign = std::getenv("TK_FOREIGN_FILE"); foreign && geteuid() != 0) {
        ASSERT_TRUE(Write(foreign, "written by another user"));
        EXPECT_EQ(ReadFile(foreign), "written by another user");
        EXPECT_EQ(StatOf(foreign).st_uid, 0u) << "still root's";
        EXPECT_EQ(StatOf(foreign).st_mode & 07777, 0666u);
    }
}

TEST_P(FileWrite, HardLinkedFileIsWrittenInPlace) {
    TempFolder dir;
    const auto file = dir.Write("a.plx", "a much longer old text than the new one");
    fs::create_hard_link(file, dir / "b.plx");
    const auto inode = StatOf(file).st_ino;

    ASSERT_TRUE(Write(dir / "b.plx", "short"));
    EXPECT_EQ(ReadFile(file), "short") << "every name sees the new text";
    EXPECT_EQ(StatOf(dir / "b.plx").st_ino, inode);
    EXPECT_EQ(StatOf(file).st_nlink, 2u);
    ASSERT_TRUE(Write(file, std::string(100000, 'x')));
    EXPECT_EQ(ReadFile(dir / "b.plx"), std::string(100000, 'x'));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2) << "nothing else made";
}

TEST_P(FileWrite, NeverReplacesWhatIsNotAFile) {
    TempFolder dir;
    const auto fifo = dir / "fifo.plx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Write(fifo, "x"));
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::create_directories(dir / "folder.plx");
    EXPECT_FALSE(Write(dir / "folder.plx", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.plx"));
    EXPECT_FALSE(Write(dir / "missing" / "x.plx", "x"));
}

// A new file gets the rights the umask leaves (the system applies it as the
// file is made); the way it was made leaves nothing beside the file.
TEST_P(FileWrite, ANewFileTakesTheUmaskAndLeavesNothingBeside) {
    TempFolder dir;
    const auto file = dir / "new.plx";
    std::vector<std::string> during;
    const mode_t before = ::umask(027);
    const bool written =
        WriteWholeFile(file, "text", {.newFile = GetParam(), .beforeReplace = [&](int) {
                                          during = NamesIn(dir.Path());
                                          return true;
                                      }});
    ::umask(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(file), "text");
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"new.plx"});
    // Just before it took the name, the new file had one of its own only
    // where it was made named.
    ASSERT_EQ(during.size(), GetParam() == NewFileKind::Named ? 1u : 0u);
    if (!during.empty()) {
        EXPECT_TRUE(during[0].starts_with(".new.plx.")) << during[0];
    }
}

// No room for the new text: the old file stays as it was, with nothing beside.
TEST_P(FileWrite, AFullDiskKeepsTheOldFile) {
    TempFolder dir;
    const TestMount small = TestMount::Tmpfs(dir / "small", "64k");
    if (!small.Why().empty()) GTEST_SKIP() << small.Why();
    const auto file = dir / "small" / "file.plx";
    ASSERT_TRUE(Write(file, "old"));
    errno = 0;
    EXPECT_FALSE(Write(file, std::string(200000, 'x')));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(NamesIn(dir / "small"), std::vector<std::string>{"file.plx"});
}

// Folders for a program's own files: made private, never through a link,
// never another user's.
TEST(OwnFolder, MakesPrivateFoldersAndRefusesOthers) {
    TempFolder dir;
    fs::create_directories(dir / "target");
    fs::create_directories(dir / "base");
    fs::create_symlink(dir / "target", dir / "base" / "link");
    dir.Write("base/plain", "");
    fs::create_symlink(dir / "base", dir / "linked-base");
    struct Row {
        const char* what;
        platform::OwnFolder folder;
        int error;  ///< 0: opened
    } rows[] = {
        {"all made", {dir / "new/base", "program/locks", true}, 0},
        {"a base through a link", {dir / "linked-base", "program", true}, 0},
        {"the base itself", {dir / "base", "", true}, 0},
        {"a base that may not be made", {dir / "missing", "program", false}, ENOENT},
        {"a link in the way", {dir / "base", "link/locks", true}, ELOOP},
        {"a link as the folder", {dir / "base", "link", true}, ELOOP},
        {"a file in the way", {dir / "base", "plain/locks", true}, ENOTDIR},
    };
    for (const auto& row : rows) {
        errno = 0;
        const auto folder = platform::OpenOwnFolder(row.folder);
        EXPECT_EQ(folder.has_value(), row.error == 0) << row.what;
        if (row.error != 0) {
            EXPECT_EQ(errno, row.error) << row.what;
        }
    }
    EXPECT_TRUE(fs::is_empty(dir / "target")) << "something was made through a link";
    for (const char* made : {"new", "new/base", "new/base/program", "new/base/program/locks"})
        EXPECT_EQ(StatOf(dir / made).st_mode & 07777, 0700u) << made;

    if (geteuid() != 0) return;
    // Root with an ordinary user's folders: neither theirs as the base nor
    // theirs on the way.
    fs::create_directories(dir / "theirs/program");
    for (const char* theirs : {"theirs", "theirs/program"})
        ASSERT_EQ(::chown((dir / theirs).c_str(), kNobody, kNoGroup), 0);
    for (const platform::OwnFolder& folder :
         {platform::OwnFolder{dir / "theirs", "program/locks", true},
          platform::OwnFolder{dir.Path(), "theirs/program", true}}) {
        errno = 0;
        EXPECT_FALSE(platform::OpenOwnFolder(folder)) << folder.Path();
        EXPECT_EQ(errno, EPERM) << folder.Path();
    }
    EXPECT_FALSE(fs::exists(dir / "theirs/program/locks"));
}

// The tests of files above and of settings files, run again by an ordinary
// user (the suite itself usually runs as root in CI).
TEST(OrdinaryUser, RunsTheFileTests) {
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
        "' --gtest_filter='FileRead.*:*FileWrite.*:Profile*:OwnFolder.*:FileLock.*:FileIdentity.*' "
        "2>&1";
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
