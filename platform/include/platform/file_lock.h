#pragma once
// Locks that keep a file to one process at a time. They are advisory: they
// keep apart only processes that ask for them (two schedules on one file).
// A process holds its lock until it lets it go or ends, however it ends.
//
// A lock belongs to the file a name stands for, not to the name: to its
// identity, the device and file number the system knows it by, so that
// every name of one file shares one lock (a link, a relative name, a hard
// link in another folder, the same folder mounted twice), and a file that
// does not exist yet has its lock too. A save that puts a new file in the
// old one's place (a new file number) takes the lock along, through Write.
// The lock is kept on a lock file of its own, named by the identity, in the
// first of a list of lock folders that can be used.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace platform {

/// What a file is known by whichever name reaches it: its device and file
/// number, links followed. A file that does not exist yet is known by the
/// nearest folder above it that does and the rest of its path, which is what
/// every name of the file it would be shares.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string missing;  ///< the path below that folder; empty for an existing file
    bool operator==(const FileIdentity&) const = default;
};

/// The identity of the file `file` stands for. Nothing, with errno set, when
/// it cannot be looked at (a link that cannot be read, a folder that may not
/// be searched).
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file);

/// The identity as a short text of lower-case letters, digits and "_", fit
/// for a file's name and for an element of a D-Bus object path:
/// "d<device>_i<file number>" in hexadecimal, and for a file that does not
/// exist "_n" and a hash of the rest of its path.
std::string IdentityText(const FileIdentity& identity);

/// A lock taken: let go when the last copy of it goes.
class FileLock {
  public:
    virtual ~FileLock() = default;
};

enum class LockStatus {
    Taken,          ///< the lock is ours
    HeldElsewhere,  ///< another process holds it
    Unavailable,    ///< no lock can be had (no lock folder can be used): nothing is kept apart
};

struct LockResult {
    LockStatus status = LockStatus::Unavailable;
    std::shared_ptr<FileLock> lock;  ///< set when Taken
    /// When Unavailable: the message that says so, naming the file and why,
    /// the first time for a file; empty once it has been said, and where no
    /// lock is wanted at all.
    std::string notice;
};

class FileLocks {
  public:
    virtual ~FileLocks() = default;
    /// Takes the lock of `file` without waiting. A file this process already
    /// holds through this object gives the lock it holds.
    virtual LockResult Lock(const std::filesystem::path& file) = 0;
    /// Writes `bytes` as the whole of `file` (WriteWholeFile). `lock`, when
    /// set, is this process's lock of that file and stays the lock of the
    /// file the name stands for afterwards: where a new file takes the old
    /// one's place, the new file's lock is taken before it gets the name and
    /// the old one let go after, so that no other process can take the file
    /// in between. False, with errno set, when the file cannot be written.
    virtual bool Write(const std::filesystem::path& file, std::string_view bytes,
                       FileLock* lock) = 0;
};

/// For running without locks: none is wanted, so nothing is kept apart (and
/// nothing is said about it).
class NoFileLocks final : public FileLocks {
  public:
    LockResult Lock(const std::filesystem::path&) override { return {}; }
    bool Write(const std::filesystem::path& file, std::string_view bytes, FileLock*) override;
};

/// Locks kept by the system (flock) on lock files in the first of `folders`
/// that can be made and used the careful way (OpenOwnFolder: a runtime
/// folder of another user is refused, and so is a link in the way). One lock
/// file for each file, named by its IdentityText, is there while the lock is
/// held; a lock file left by a process that was killed is used again. Their
/// descriptors are closed when a program is started, so a program started
/// meanwhile keeps none of our locks. Where no folder can be used, the file
/// is Unavailable, with a notice that is also written on standard error
/// (after `program`'s name), once per file.
class SystemFileLocks final : public FileLocks {
  public:
    SystemFileLocks(std::vector<OwnFolder> folders, std::string program);
    ~SystemFileLocks() override;
    LockResult Lock(const std::filesystem::path& file) override;
    bool Write(const std::filesystem::path& file, std::string_view bytes, FileLock* lock) override;

  private:
    struct Folder;
    class HeldLock;
    std::shared_ptr<Folder> UsableFolder(std::string& reason);
    LockResult Unavailable(const std::filesystem::path& file, const std::string& key,
                           const std::string& reason);

    std::vector<OwnFolder> m_folders;
    std::string m_program;
    std::shared_ptr<Folder> m_folder;                       ///< the one in use, once found
    std::map<std::string, std::weak_ptr<HeldLock>> m_held;  ///< by IdentityText
    std::set<std::string> m_said;  ///< files told Unavailable, by IdentityText
};

}  // namespace platform
