// File locks: which names share a lock, and that a lock keeps every other
// holder out (another object of this process, another process) until it is
// let go, its process ends, or never through a program started meanwhile.

#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_io.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::LockName;
using platform::LockStatus;
using platform::SystemFileLocks;
using testing_support::TempFolder;

namespace {

/// A child process that takes the lock of `file` in `folder`, says over a
/// pipe whether it got it, and then waits to be ended.
class LockingChild {
  public:
    LockingChild(const fs::path& folder, const fs::path& file) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ends[0]);
            SystemFileLocks locks(folder);
            const auto result = locks.Lock(file);
            const char said = result.status == LockStatus::Taken ? 'T' : 'H';
            if (::write(ends[1], &said, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ends[1]);
        if (m_pid > 0 && ::read(ends[0], &m_said, 1) != 1) m_said = '?';
        ::close(ends[0]);
    }
    ~LockingChild() { End(); }
    /// 'T' when the child took the lock, 'H' when it was held elsewhere.
    char Said() const { return m_said; }
    /// Kills the child, which lets nothing go by itself.
    void End() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

  private:
    pid_t m_pid = -1;
    char m_said = '?';
};

}  // namespace

TEST(FileLockName, EveryNameOfAFileGivesOneName) {
    TempFolder dir;
    const fs::path real = fs::canonical(dir.Path());
    fs::create_directory(dir / "folder");
    dir.Write("folder/file.plx", "");
    fs::create_symlink(dir / "folder", dir / "linked-folder");
    fs::create_symlink("folder/file.plx", dir / "link.plx");
    fs::create_symlink("link.plx", dir / "link-to-link.plx");
    fs::create_symlink(dir / "folder/new.plx", dir / "dangling.plx");

    const fs::path file = real / "folder/file.plx";
    for (const fs::path& name :
         {dir / "folder/file.plx", dir / "link.plx", dir / "link-to-link.plx",
          dir / "linked-folder/file.plx", dir / "folder/../folder/./file.plx"})
        EXPECT_EQ(LockName(name), file) << name;
    // A file not written yet: the one a save would make.
    EXPECT_EQ(LockName(dir / "linked-folder/new.plx"), real / "folder/new.plx");
    EXPECT_EQ(LockName(dir / "dangling.plx"), real / "folder/new.plx");
    EXPECT_NE(LockName(dir / "folder/File.plx"), file);

    const fs::path before = fs::current_path();
    fs::current_path(dir / "folder");
    EXPECT_EQ(LockName("file.plx"), file);
    fs::current_path(before);
}

TEST(FileLock, KeepsOtherHoldersOutUntilLetGo) {
    TempFolder dir;
    const auto file = dir.Write("file.plx", "one");
    fs::create_symlink(file, dir / "link.plx");
    SystemFileLocks mine(dir / "locks");
    SystemFileLocks other(dir / "locks");  // another descriptor, as another process has

    auto taken = mine.Lock(file);
    ASSERT_EQ(taken.status, LockStatus::Taken);
    ASSERT_TRUE(taken.lock);
    EXPECT_EQ(other.Lock(dir / "link.plx").status, LockStatus::HeldElsewhere);
    // The holder asking again is given the lock it holds.
    auto again = mine.Lock(dir / "link.plx");
    EXPECT_EQ(again.status, LockStatus::Taken);
    EXPECT_EQ(again.lock, taken.lock);

    // A save puts a new file in the old one's place: the lock stays.
    ASSERT_TRUE(platform::WriteWholeFile(file, "two"));
    EXPECT_EQ(other.Lock(file).status, LockStatus::HeldElsewhere);
    EXPECT_EQ(other.Lock(dir / "file2.plx").status, LockStatus::Taken) << "another file is free";

    taken = {};
    EXPECT_EQ(other.Lock(file).status, LockStatus::HeldElsewhere) << "a copy still holds it";
    again = {};
    const auto after = other.Lock(file);
    EXPECT_EQ(after.status, LockStatus::Taken);
    EXPECT_EQ(mine.Lock(file).status, LockStatus::HeldElsewhere);
}

TEST(FileLock, AnotherProcessHoldsItUntilItEnds) {
    TempFolder dir;
    const auto file = dir / "not-yet.plx";
    SystemFileLocks mine(dir / "locks");
    {
        auto taken = mine.Lock(file);
        ASSERT_EQ(taken.status, LockStatus::Taken);
        LockingChild child(dir / "locks", file);
        EXPECT_EQ(child.Said(), 'H');
    }
    LockingChild child(dir / "locks", file);
    ASSERT_EQ(child.Said(), 'T');
    EXPECT_EQ(mine.Lock(file).status, LockStatus::HeldElsewhere);
    child.End();  // killed: it let nothing go itself
    EXPECT_EQ(mine.Lock(file).status, LockStatus::Taken);
}

TEST(FileLock, AProgramStartedMeanwhileKeepsNoLock) {
    TempFolder dir;
    const auto file = dir / "file.plx";
    SystemFileLocks mine(dir / "locks");
    auto taken = mine.Lock(file);
    ASSERT_EQ(taken.status, LockStatus::Taken);
    char sleep[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {sleep, seconds, nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ), 0);
    taken = {};
    SystemFileLocks other(dir / "locks");
    EXPECT_EQ(other.Lock(file).status, LockStatus::Taken);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(FileLock, NoFolderForLockFilesGivesNoLock) {
    TempFolder dir;
    const auto notAFolder = dir.Write("plain", "");
    SystemFileLocks locks(notAFolder / "locks");
    const auto result = locks.Lock(dir / "file.plx");
    EXPECT_EQ(result.status, LockStatus::Unavailable);
    EXPECT_FALSE(result.lock);
}
