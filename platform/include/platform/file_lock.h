#pragma once
// Locks that keep a file to one process at a time. They are advisory: they
// keep apart only processes that ask for them (two schedules on one file).
// A process holds its lock until it lets it go or ends, however it ends.
//
// A lock belongs to the file a name stands for, not to the name: links are
// followed to the end of their chain and the folder is made canonical, so a
// link, a relative name and the full name of one file share one lock, and a
// file that does not exist yet has its lock too. The lock is not taken on the
// file itself, which every save replaces with a new one, but on a lock file
// of its own.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace platform {

/// A lock taken: let go when the last copy of it goes.
class FileLock {
  public:
    virtual ~FileLock() = default;
};

enum class LockStatus {
    Taken,          ///< the lock is ours
    HeldElsewhere,  ///< another process holds it
    Unavailable,    ///< no lock can be had (no folder for lock files): nothing is kept apart
};

struct LockResult {
    LockStatus status = LockStatus::Unavailable;
    std::shared_ptr<FileLock> lock;  ///< set when Taken
};

class FileLocks {
  public:
    virtual ~FileLocks() = default;
    /// Takes the lock of `file` without waiting. A file this process already
    /// holds through this object gives the lock it holds.
    virtual LockResult Lock(const std::filesystem::path& file) = 0;
};

/// For running without locks: none can be had, so nothing is kept apart.
class NoFileLocks final : public FileLocks {
  public:
    LockResult Lock(const std::filesystem::path&) override { return {}; }
};

/// The name a file's lock is kept under: the end of its chain of links, with
/// a canonical folder. For a file that does not exist, the folders that do are
/// made canonical and the rest is taken as written.
std::filesystem::path LockName(const std::filesystem::path& file);

/// Locks kept by the system (flock) on lock files in `folder`, which is made
/// when first needed: one lock file for each file, named by a hash of its
/// LockName and holding that name. The lock files stay; only their locks
/// come and go. Their descriptors are closed when a program is started, so
/// a program started meanwhile keeps none of our locks.
class SystemFileLocks final : public FileLocks {
  public:
    explicit SystemFileLocks(std::filesystem::path folder);
    LockResult Lock(const std::filesystem::path& file) override;

  private:
    std::filesystem::path m_folder;
    std::map<std::string, std::weak_ptr<FileLock>> m_held;  ///< by LockName
};

}  // namespace platform
