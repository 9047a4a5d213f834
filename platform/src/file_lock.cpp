#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/file_io.h"
#include "platform/run_log.h"
#include "platform/stable_hash.h"

namespace platform {
namespace {

std::string LockFileName(const std::string& key) {
    return key + ".lock";
}

/// Whether `name` in `folder` still is the open file `fd`: a lock file its
/// holder removed while we waited for its lock is no lock at all.
bool StillNamed(int folder, const std::string& name, int fd) {
    struct stat named {
    }, open{};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

/// Takes the lock of the lock file `name` in `folder` without waiting; on
/// Taken, `held` holds it.
LockStatus TakeLockFile(int folder, const std::string& name, Descriptor& held) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Descriptor fd = OpenOrMake(folder, name, O_RDWR, 0600);
        if (!fd) return LockStatus::Unavailable;
        int result = 0;
        do {
            result = ::flock(fd.get(), LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0)
            return errno == EWOULDBLOCK ? LockStatus::HeldElsewhere : LockStatus::Unavailable;
        if (StillNamed(folder, name, fd.get())) {
            held = std::move(fd);
            return LockStatus::Taken;
        }
    }
    errno = EAGAIN;
    return LockStatus::Unavailable;
}

std::string Why(int error) {
    if (error == EPERM) return "a folder on the way belongs to another user";
    if (error == ELOOP) return "a link stands in the way";
    return std::strerror(error);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file) {
    const auto followed = FollowLinks(file);
    if (!followed) return std::nullopt;
    struct stat info {};
    if (::stat(followed->c_str(), &info) == 0) return FileIdentity{info.st_dev, info.st_ino, {}};
    if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
    // Not there yet: the folders that are, made canonical, and the rest.
    std::error_code error;
    auto existing =
        std::filesystem::weakly_canonical(std::filesystem::absolute(*followed, error), error);
    if (error) {
        errno = error.value();
        return std::nullopt;
    }
    std::filesystem::path rest;
    while (::stat(existing.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
        rest = rest.empty() ? existing.filename() : existing.filename() / rest;
        existing = existing.parent_path();
    }
    return FileIdentity{info.st_dev, info.st_ino, rest.string()};
}

std::string IdentityText(const FileIdentity& identity) {
    char text[64];
    int length = std::snprintf(text, sizeof text, "d%llx_i%llx",
                               static_cast<unsigned long long>(identity.device),
                               static_cast<unsigned long long>(identity.inode));
    if (!identity.missing.empty())
        length += std::snprintf(text + length, sizeof text - length, "_n%016llx",
                                static_cast<unsigned long long>(StableHash(identity.missing)));
    return std::string(text, static_cast<std::size_t>(length));
}

bool NoFileLocks::Write(const std::filesystem::path& file, std::string_view bytes, FileLock*) {
    return WriteWholeFile(file, bytes);
}

/// The lock folder in use.
struct SystemFileLocks::Folder {
    Descriptor fd;
    std::filesystem::path path;
};

/// A lock file's descriptor, holding its lock until it goes. The lock file
/// goes first, while it is still held: whoever waits for it then finds it
/// gone (StillNamed) and makes a new one.
class SystemFileLocks::HeldLock final : public FileLock {
  public:
    HeldLock(std::shared_ptr<Folder> folder, std::string key, Descriptor fd)
        : m_folder(std::move(folder)), m_key(std::move(key)), m_fd(std::move(fd)) {}
    ~HeldLock() override { ::unlinkat(m_folder->fd.get(), LockFileName(m_key).c_str(), 0); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    const std::string& Key() const { return m_key; }
    int FolderFd() const { return m_folder->fd.get(); }
    /// Holds the lock file `key` (held in `fd`) from now on, letting go of
    /// its own.
    void MoveTo(std::string key, Descriptor fd) {
        ::unlinkat(m_folder->fd.get(), LockFileName(m_key).c_str(), 0);
        m_key = std::move(key);
        m_fd = std::move(fd);
    }

  private:
    std::shared_ptr<Folder> m_folder;
    std::string m_key;
    Descriptor m_fd;
};

SystemFileLocks::SystemFileLocks(std::vector<OwnFolder> folders, std::string program)
    : m_folders(std::move(folders)), m_program(std::move(program)) {}

SystemFileLocks::~SystemFileLocks() = default;

std::shared_ptr<SystemFileLocks::Folder> SystemFileLocks::UsableFolder(std::string& reason) {
    if (m_folder) return m_folder;
    for (const auto& folder : m_folders) {
        if (auto fd = OpenOwnFolder(folder)) {
            m_folder = std::make_shared<Folder>(Folder{std::move(*fd), folder.Path()});
            return m_folder;
        }
        reason += (reason.empty() ? "" : "; ") + folder.Path().string() + ": " + Why(errno);
    }
    reason = "no folder for locks can be used (" + reason + ")";
    return nullptr;
}

LockResult SystemFileLocks::Unavailable(const std::filesystem::path& file, const std::string& key,
                                        const std::string& reason) {
    if (!m_said.insert(key).second) return {};
    std::string notice = "|" + file.string() + "| cannot be locked: " + reason +
                         ". Another schedule may open it as well and run its entries twice.";
    std::fprintf(stderr, "%s %s: %s\n", LocalTimeStamp().c_str(), m_program.c_str(),
                 notice.c_str());
    return {LockStatus::Unavailable, {}, std::move(notice)};
}

LockResult SystemFileLocks::Lock(const std::filesystem::path& file) {
    std::erase_if(m_held, [](const auto& held) { return held.second.expired(); });
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto identity = IdentityOf(file);
        // A name that cannot be followed names no file to keep apart.
        if (!identity) return {};
        const std::string key = IdentityText(*identity);
        // flock keeps apart every open of the lock file, this process's own
        // as well: a file held here is given the lock already held.
        if (auto held = m_held[key].lock()) return {LockStatus::Taken, held, {}};
        std::string reason;
        const auto folder = UsableFolder(reason);
        if (!folder) return Unavailable(file, key, reason);
        Descriptor fd;
        const auto status = TakeLockFile(folder->fd.get(), LockFileName(key), fd);
        if (status == LockStatus::HeldElsewhere) return {LockStatus::HeldElsewhere, {}, {}};
        if (status == LockStatus::Unavailable)
            return Unavailable(file, key,
                               "its lock file in " + folder->path.string() + " cannot be used (" +
                                   Why(errno) + ")");
        auto lock = std::make_shared<HeldLock>(folder, key, std::move(fd));
        // A save by the holder may have put a new file in place meanwhile:
        // the lock taken is then the old file's, and the new one is asked.
        if (IdentityOf(file) != identity) continue;
        m_held[key] = lock;
        return {LockStatus::Taken, lock, {}};
    }
    // Replaced a hundred times while we looked: someone is busy with it.
    return {LockStatus::HeldElsewhere, {}, {}};
}

bool SystemFileLocks::Write(const std::filesystem::path& file, std::string_view bytes,
                            FileLock* lock) {
    auto* held = dynamic_cast<HeldLock*>(lock);
    if (!held) return WriteWholeFile(file, bytes);
    std::string newKey;
    Descriptor newLock;
    WriteOptions options;
    // The new file is still unnamed (or hidden): nobody else can hold its lock
    // but a holder of a removed file whose number it got again.
    options.beforeReplace = [&](int descriptor) {
        struct stat info {};
        if (::fstat(descriptor, &info) != 0) return false;
        newKey = IdentityText({info.st_dev, info.st_ino, {}});
        return TakeLockFile(held->FolderFd(), LockFileName(newKey), newLock) == LockStatus::Taken;
    };
    const bool written = WriteWholeFile(file, bytes, options);
    if (!newLock) return written;
    if (!written) {
        ::unlinkat(held->FolderFd(), LockFileName(newKey).c_str(), 0);
        return false;
    }
    const std::string oldKey = held->Key();
    auto weak = m_held[oldKey];
    m_held.erase(oldKey);
    held->MoveTo(newKey, std::move(newLock));
    m_held[newKey] = weak;
    return true;
}

}  // namespace platform
