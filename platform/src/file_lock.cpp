#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "platform/file_io.h"

namespace platform {
namespace {

/// A lock file's descriptor, holding its lock until it is closed.
class HeldLock final : public FileLock {
  public:
    explicit HeldLock(int fd) : m_fd(fd) {}
    ~HeldLock() override { ::close(m_fd); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    int m_fd;
};

/// 64-bit FNV-1a: the lock file's name, short whatever the length of the
/// name it stands for.
std::uint64_t NameHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string LockFileName(const std::string& name) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx.lock",
                  static_cast<unsigned long long>(NameHash(name)));
    return text;
}

/// The folder for lock files, made private to the user when it is new.
bool MakeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    struct stat info {};
    return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::filesystem::path LockName(const std::filesystem::path& file) {
    const auto followed = FollowLinks(file);
    std::error_code error;
    const auto absolute = std::filesystem::absolute(followed ? *followed : file, error);
    auto name = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : name;
}

SystemFileLocks::SystemFileLocks(std::filesystem::path folder) : m_folder(std::move(folder)) {}

LockResult SystemFileLocks::Lock(const std::filesystem::path& file) {
    std::erase_if(m_held, [](const auto& held) { return held.second.expired(); });
    const std::string name = LockName(file).string();
    // flock keeps apart every open of the lock file, this process's own as
    // well: a file held here is given the lock already held.
    if (auto held = m_held[name].lock()) return {LockStatus::Taken, held};
    if (!MakeFolder(m_folder)) return {};
    const auto lockFile = m_folder / LockFileName(name);
    const int fd =
        ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) return {};
    auto lock = std::make_shared<HeldLock>(fd);
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool held = errno == EWOULDBLOCK;
        return {held ? LockStatus::HeldElsewhere : LockStatus::Unavailable, {}};
    }
    // The name inside tells a reader which file the lock keeps; the lock
    // holds without it.
    const std::string text = name + "\n";
    [[maybe_unused]] const bool named =
        ::ftruncate(fd, 0) == 0 &&
        ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    m_held[name] = lock;
    return {LockStatus::Taken, lock};
}

}  // namespace platform
