// File locks: which names share a lock, and that a lock keeps every other
// holder out (another object of this process, another process) until it is
// let go, its process ends, or never through a program started meanwhile;
// that it stays held across saves; where the lock files go, and what is
// said when they can go nowhere.

#include "platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_mount.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::IdentityOf;
using platform::IdentityText;
using platform::LockStatus;
using platform::OwnFolder;
using platform::SystemFileLocks;
using testing_support::TempFolder;
using testing_support::TestMount;

namespace {

/// Lock files in `folder`/locks.
std::vector<OwnFolder> LocksIn(const fs::path& folder) {
    return {{folder, "locks"}};
}

/// A child process that takes the lock of each of `files` in `folder`, one
/// after another (over and over until Said() when `untilAsked`), and says
/// over a pipe whether it ever got one. It then waits to be ended.
class LockingChild {
  public:
    LockingChild(const fs::path& folder, std::vector<fs::path> files, bool untilAsked = false) {
        int answer[2], ask[2];
        if (::pipe(answer) != 0 || ::pipe2(ask, O_NONBLOCK) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(answer[0]);
            ::close(ask[1]);
            SystemFileLocks locks(LocksIn(folder), "test");
            std::vector<platform::LockResult> results;  // held until the end
            char said = 'H', asked = 0;
            do {
                for (const auto& file : files) {
                    results.push_back(locks.Lock(file));
                    if (results.back().status == LockStatus::Taken) said = 'T';
                    if (results.back().status == LockStatus::Unavailable) said = 'U';
                }
            } while (untilAsked && said == 'H' && ::read(ask[0], &asked, 1) != 1);
            if (::write(answer[1], &said, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(answer[1]);
        ::close(ask[0]);
        m_answer = answer[0];
        m_ask = ask[1];
    }
    ~LockingChild() { End(); }
    /// 'T' when the child took a lock, 'H' when each was held elsewhere,
    /// 'U' when one could not be had at all.
    char Said() {
        if (m_answer >= 0) {
            const char ask = '?';
            if (::write(m_ask, &ask, 1) != 1 || ::read(m_answer, &m_said, 1) != 1) m_said = '?';
            ::close(m_answer);
            ::close(m_ask);
            m_answer = m_ask = -1;
        }
        return m_said;
    }
    /// Kills the child, which lets nothing go by itself.
    void End() {
        Said();
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

  private:
    pid_t m_pid = -1;
    int m_answer = -1, m_ask = -1;  ///< pipes from and to the child
    char m_said = '?';
};

}  // namespace

TEST(FileIdentity, EveryNameOfAFileGivesOneIdentity) {
    TempFolder dir;
    fs::create_directories(dir / "folder");
    fs::create_directories(dir / "other");
    const auto file = dir.Write("folder/file.plx", "");
    fs::create_symlink(dir / "folder", dir / "linked-folder");
    fs::create_symlink("folder/file.plx", dir / "link.plx");
    fs::create_symlink("link.plx", dir / "link-to-link.plx");
    fs::create_hard_link(file, dir / "other" / "hard.plx");
    fs::create_symlink(dir / "folder/new.plx", dir / "dangling.plx");

    const auto identity = IdentityOf(file);
    ASSERT_TRUE(identity);
    EXPECT_TRUE(identity->missing.empty());
    for (const fs::path& name :
         {dir / "link.plx", dir / "link-to-link.plx", dir / "linked-folder/file.plx",
          dir / "folder/../folder/./file.plx", dir / "other/hard.plx"})
        EXPECT_EQ(IdentityOf(name), identity) << name;
    // A file not written yet: every name of the one a save would make.
    const auto created = IdentityOf(dir / "folder/new.plx");
    ASSERT_TRUE(created);
    EXPECT_FALSE(created->missing.empty());
    EXPECT_EQ(IdentityOf(dir / "linked-folder/new.plx"), created);
    EXPECT_EQ(IdentityOf(dir / "dangling.plx"), created);
    EXPECT_EQ(IdentityOf(dir / "not-yet/deeper/new.plx"),
              IdentityOf(dir / "linked-folder/../not-yet/deeper/new.plx"));
    for (const fs::path& other : {dir / "folder/File.plx", dir / "other/new.plx"})
        EXPECT_NE(IdentityOf(other), created) << other;

    const fs::path before = fs::current_path();
    fs::current_path(dir / "folder");
    EXPECT_EQ(IdentityOf("file.plx"), identity);
    fs::current_path(before);

    // A name for lock files and bus objects: letters, digits and "_" only.
    const std::regex fit("d[0-9a-f]+_i[0-9a-f]+(_n[0-9a-f]{16})?");
    for (const auto& id : {*identity, *created})
        EXPECT_TRUE(std::regex_match(IdentityText(id), fit)) << IdentityText(id);
    EXPECT_NE(IdentityText(*identity), IdentityText(*created));
}

// Two schedules on one file: the second through a hard link in another
// folder, or through the file's folder mounted a second time.
TEST(FileLock, EveryNameOfAFileSharesItsLock) {
    TempFolder dir;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "elsewhere");
    const auto file = dir.Write("home/file.plx", "one");
    fs::create_hard_link(file, dir / "elsewhere/hard.plx");
    SystemFileLocks mine(LocksIn(dir.Path()), "test");
    auto taken = mine.Lock(file);
    ASSERT_EQ(taken.status, LockStatus::Taken);
    auto unwritten = mine.Lock(dir / "home/new.plx");
    ASSERT_EQ(unwritten.status, LockStatus::Taken);

    LockingChild hardLink(dir.Path(), {dir / "elsewhere/hard.plx"});
    EXPECT_EQ(hardLink.Said(), 'H');

    const TestMount view = TestMount::Bind(dir / "home", dir / "view");
    if (!view.Why().empty()) GTEST_SKIP() << view.Why();
    LockingChild mounted(dir.Path(), {dir / "view/file.plx", dir / "view/new.plx"});
    EXPECT_EQ(mounted.Said(), 'H');
}

TEST(FileLock, KeepsOtherHoldersOutUntilLetGo) {
    TempFolder dir;
    const auto file = dir.Write("file.plx", "one");
    fs::create_symlink(file, dir / "link.plx");
    SystemFileLocks mine(LocksIn(dir.Path()), "test");
    SystemFileLocks other(LocksIn(dir.Path()),
                          "test");  // another descriptor, as another process has

    auto taken = mine.Lock(file);
    ASSERT_EQ(taken.status, LockStatus::Taken);
    ASSERT_TRUE(taken.lock);
    EXPECT_EQ(other.Lock(dir / "link.plx").status, LockStatus::HeldElsewhere);
    // The holder asking again is given the lock it holds.
    auto again = mine.Lock(dir / "link.plx");
    EXPECT_EQ(again.status, LockStatus::Taken);
    EXPECT_EQ(again.lock, taken.lock);
    EXPECT_EQ(other.Lock(dir / "file2.plx").status, LockStatus::Taken) << "another file is free";

    taken = {};
    EXPECT_EQ(other.Lock(file).status, LockStatus::HeldElsewhere) << "a copy still holds it";
    again = {};
    const auto after = other.Lock(file);
    EXPECT_EQ(after.status, LockStatus::Taken);
    EXPECT_EQ(mine.Lock(file).status, LockStatus::HeldElsewhere);
}

// A save puts a new file (a new file number) in the old one's place: the
// lock goes with it, with no moment in between where another process can
// take it, however often it is saved; a hard-linked file keeps its number.
// Lock files of files no longer held are gone.
TEST(FileLock, StaysHeldAcrossSaves) {
    TempFolder dir;
    const auto file = dir.Write("file.plx", "one");
    const auto fresh = dir / "fresh.plx";  // saved for the first time
    SystemFileLocks mine(LocksIn(dir.Path()), "test");
    auto taken = mine.Lock(file);
    auto made = mine.Lock(fresh);
    ASSERT_EQ(taken.status, LockStatus::Taken);
    ASSERT_EQ(made.status, LockStatus::Taken);

    LockingChild trying(dir.Path(), {file, fresh}, true);
    for (int save = 0; save < 25; ++save) {
        // The old file is in use while the new one is made, so each save
        // gives a new number (a later save may get an earlier number back).
        const auto before = IdentityOf(file)->inode;
        ASSERT_TRUE(mine.Write(file, "save " + std::to_string(save), taken.lock.get()));
        ASSERT_TRUE(mine.Write(fresh, "save " + std::to_string(save), made.lock.get()));
        ASSERT_NE(IdentityOf(file)->inode, before) << "saved in place: nothing moved";
    }
    EXPECT_EQ(trying.Said(), 'H') << "another process took the file while it was saved";
    trying.End();

    EXPECT_EQ(mine.Lock(file).lock, taken.lock) << "the holder is given the lock it holds";
    fs::create_hard_link(file, dir / "hard.plx");
    ASSERT_TRUE(mine.Write(dir / "hard.plx", "in place", taken.lock.get()));
    EXPECT_EQ(LockingChild(dir.Path(), {file}).Said(), 'H');

    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locks"), {}), 2);
    taken = {};
    made = {};
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locks"), {}), 0);
    EXPECT_EQ(LockingChild(dir.Path(), {file, fresh}).Said(), 'T');
}

TEST(FileLock, AnotherProcessHoldsItUntilItEnds) {
    TempFolder dir;
    const auto file = dir / "not-yet.plx";
    SystemFileLocks mine(LocksIn(dir.Path()), "test");
    {
        auto taken = mine.Lock(file);
        ASSERT_EQ(taken.status, LockStatus::Taken);
        LockingChild child(dir.Path(), {file});
        EXPECT_EQ(child.Said(), 'H');
    }
    LockingChild child(dir.Path(), {file});
    ASSERT_EQ(child.Said(), 'T');
    EXPECT_EQ(mine.Lock(file).status, LockStatus::HeldElsewhere);
    child.End();  // killed: it let nothing go itself
    EXPECT_EQ(mine.Lock(file).status, LockStatus::Taken);
}

TEST(FileLock, AProgramStartedMeanwhileKeepsNoLock) {
    TempFolder dir;
    const auto file = dir / "file.plx";
    SystemFileLocks mine(LocksIn(dir.Path()), "test");
    auto taken = mine.Lock(file);
    ASSERT_EQ(taken.status, LockStatus::Taken);
    char sleep[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {sleep, seconds, nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ), 0);
    taken = {};
    SystemFileLocks other(LocksIn(dir.Path()), "test");
    EXPECT_EQ(other.Lock(file).status, LockStatus::Taken);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Where the first place for lock files cannot be used, the next one is; where
// none can, the file is used unlocked, and that is said once for each file,
// naming it and why.
TEST(FileLock, APlaceThatCannotBeUsedGivesWayToTheNext) {
    TempFolder dir;
    dir.Write("runtime/schedule", "a plain file where the folder would be");
    fs::create_directories(dir / "state");
    const std::vector<OwnFolder> places = {{dir / "runtime", "schedule/locks", false},
                                           {dir / "state", "schedule/locks", true}};
    const auto file = dir / "file.plx";
    SystemFileLocks mine(places, "test");
    const auto taken = mine.Lock(file);
    ASSERT_EQ(taken.status, LockStatus::Taken);
    EXPECT_TRUE(
        fs::exists(dir / "state/schedule/locks" / (IdentityText(*IdentityOf(file)) + ".lock")));
    SystemFileLocks other(places, "test");
    EXPECT_EQ(other.Lock(file).status, LockStatus::HeldElsewhere);

    fs::remove_all(dir / "state");
    dir.Write("state", "a plain file too");
    SystemFileLocks none(places, "test");
    ::testing::internal::CaptureStderr();
    const auto first = none.Lock(file);
    const auto second = none.Lock(dir / "." / "file.plx");
    const auto another = none.Lock(dir / "another.plx");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.status, LockStatus::Unavailable);
    EXPECT_FALSE(first.lock);
    const std::string place = (dir / "runtime/schedule/locks").string();
    EXPECT_EQ(first.notice.find("|" + file.string() + "| cannot be locked"), 0u) << first.notice;
    EXPECT_NE(first.notice.find(place + ": Not a directory"), std::string::npos) << first.notice;
    EXPECT_NE(first.notice.find((dir / "state/schedule/locks").string() + ": "), std::string::npos)
        << first.notice;
    EXPECT_EQ(second.status, LockStatus::Unavailable);
    EXPECT_EQ(second.notice, "") << "said once for each file";
    EXPECT_NE(another.notice, "");
    EXPECT_NE(said.find("test: " + first.notice), std::string::npos) << said;
    std::size_t notices = 0;
    for (auto at = said.find("cannot be locked"); at != std::string::npos;
         at = said.find("cannot be locked", at + 1))
        ++notices;
    EXPECT_EQ(notices, 2u) << "one for each file: " << said;
}

// Run by root with an ordinary user's runtime folder (as su without "-"
// leaves it): a folder of that user's, or a link the user planted where the
// lock folder goes, is never used, and nothing is made where it points.
TEST(FileLock, NeverUsesAnotherUsersFolderOrLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "run as root only: another user's folders";
    TempFolder dir;
    constexpr uid_t kOther = 65534;
    const auto rootOnly = dir / "root-only";
    fs::create_directories(rootOnly);
    ASSERT_EQ(::chmod(rootOnly.c_str(), 0700), 0);
    fs::create_directories(dir / "state");
    struct Row {
        const char* what;
        fs::path runtime;
    } rows[] = {{"another user's runtime folder with a link planted", dir / "theirs"},
                {"a link as the lock folder", dir / "planted-locks"},
                {"a link as the program's folder", dir / "planted-folder"}};
    fs::create_directories(dir / "theirs/schedule");
    fs::create_symlink(rootOnly, dir / "theirs/schedule/locks");
    for (const char* theirs : {"theirs", "theirs/schedule", "theirs/schedule/locks"})
        ASSERT_EQ(::lchown((dir / theirs).c_str(), kOther, kOther), 0);
    fs::create_directories(dir / "planted-locks/schedule");
    fs::create_symlink(rootOnly, dir / "planted-locks/schedule/locks");
    fs::create_directories(dir / "planted-folder");
    fs::create_symlink(rootOnly, dir / "planted-folder/schedule");

    for (const auto& row : rows) {
        SystemFileLocks locks(
            {{row.runtime, "schedule/locks", false}, {dir / "state", "schedule/locks", true}},
            "test");
        const auto taken = locks.Lock(dir / "file.plx");
        EXPECT_EQ(taken.status, LockStatus::Taken) << row.what;
        EXPECT_TRUE(fs::is_empty(rootOnly)) << row.what << ": something was made through the link";
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "state/schedule/locks"), {}), 1)
            << row.what << ": the lock is in the state folder";
    }
}
