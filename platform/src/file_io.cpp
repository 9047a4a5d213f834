#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <optional>
#include <random>
#include <system_error>

namespace platform {
namespace {

/// Closes a descriptor when it goes, keeping errno as it was.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd < 0) return;
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

  private:
    int m_fd;
};

bool Fail(int error) {
    errno = error;
    return false;
}

bool WriteAll(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) return Fail(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/// Writes over an existing regular file, keeping its inode (and so its
/// owner, rights and every hard link).
bool WriteInPlace(const std::filesystem::path& file, std::string_view bytes) {
    const Descriptor fd(::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) return Fail(EINVAL);
    // Room first: a full disk or a size limit fails here, before any change.
    if (static_cast<off_t>(bytes.size()) > info.st_size &&
        ::fallocate(fd.get(), 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP)
        return false;
    return WriteAll(fd.get(), bytes, 0) &&
           ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd.get()) == 0;
}

std::string RandomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, 'x');
    for (char& c : suffix) c = kLetters[generator() % (sizeof kLetters - 1)];
    return suffix;
}

/// Gives the unnamed file `fd` the name `file`, replacing what was there.
/// Between the two steps below the complete new file has a hidden name of its
/// own for a moment; it never has a half-written one.
bool PutInPlace(int fd, const std::filesystem::path& file) {
    const std::string procName = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto hidden =
            file.parent_path() / ("." + file.filename().string() + "." + RandomSuffix());
        if (::linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) !=
                0 &&
            ::linkat(fd, "", AT_FDCWD, hidden.c_str(), AT_EMPTY_PATH) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(hidden.c_str(), file.c_str()) == 0) return true;
        const int error = errno;
        ::unlink(hidden.c_str());
        return Fail(error);
    }
    return Fail(EEXIST);
}

/// Where the system has no unnamed files: a named one, removed on failure.
bool ReplaceThroughNamedFile(const std::filesystem::path& file, std::string_view bytes,
                             const struct stat* old) {
    std::string temporary =
        (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return false;
    const bool ok = WriteAll(fd.get(), bytes, 0) &&
                    (!old || ::fchown(fd.get(), old->st_uid, old->st_gid) == 0) &&
                    ::fchmod(fd.get(), old ? (old->st_mode & 07777) : NewFileMode()) == 0 &&
                    ::fsync(fd.get()) == 0 && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Fail(error);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

}  // namespace

std::optional<std::filesystem::path> FollowLinks(std::filesystem::path name) {
    // As many links as the system itself follows in one name.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        std::filesystem::path next(target);
        name = next.is_absolute() ? next : name.parent_path() / next;
    }
    errno = ELOOP;
    return std::nullopt;
}

FileBytes ReadWholeFile(const std::filesystem::path& file, std::size_t limit) {
    FileBytes result;
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        result.error = errno;
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        result.error = errno;
        result.status = ReadStatus::Unreadable;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = ReadStatus::NotAFile;
        return result;
    }
    try {
        // The size is only a hint: the file may grow or shrink while it is read.
        result.bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), limit));
        char buffer[65536];
        while (result.bytes.size() < limit) {
            const ssize_t got =
                ::read(fd.get(), buffer, std::min(sizeof buffer, limit - result.bytes.size()));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.error = errno;
                result.status = ReadStatus::Unreadable;
                result.bytes = {};
                return result;
            }
            if (got == 0) break;
            result.bytes.append(buffer, static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        result.bytes = {};
        result.error = ENOMEM;
        result.status = ReadStatus::OutOfMemory;
        return result;
    }
    result.status = ReadStatus::Ok;
    return result;
}

bool WriteWholeFile(const std::filesystem::path& name, std::string_view bytes) {
    const auto followed = FollowLinks(name);
    if (!followed || followed->filename().empty()) return followed ? Fail(EISDIR) : false;
    const std::filesystem::path& file = *followed;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";

    struct stat old {};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(old.st_mode)) return Fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    if (exists && old.st_nlink > 1) return WriteInPlace(file, bytes);

    const Descriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd) {
        // A folder we may not write to: the file itself may still be ours.
        if (errno == EACCES && exists) return WriteInPlace(file, bytes);
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return ReplaceThroughNamedFile(file, bytes, exists ? &old : nullptr);
        return false;
    }
    if (!WriteAll(fd.get(), bytes, 0)) return false;
    if (exists) {
        // A file that cannot stay its owner's is better written where it is.
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) return WriteInPlace(file, bytes);
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return false;
    }
    if (::fsync(fd.get()) != 0 || !PutInPlace(fd.get(), file)) return false;
    SyncFolder(folder);
    return true;
}

bool AppendToFile(const std::filesystem::path& file, std::string_view bytes) {
    const Descriptor fd(::open(
        file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
    if (!fd) return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return false;
    // A FIFO opens only while something reads it, and a full one refuses
    // rather than waits; a character device (/dev/null) takes what it is
    // given. A disk is never written over.
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
        return Fail(EINVAL);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) return Fail(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool MakeFolderOf(const std::filesystem::path& file) {
    std::error_code error;
    if (!file.has_parent_path() || std::filesystem::exists(file.parent_path(), error)) return false;
    return std::filesystem::create_directories(file.parent_path(), error);
}

FileStamp StampOf(const std::filesystem::path& file) {
    FileStamp stamp;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return stamp;
    stamp.size = static_cast<std::uintmax_t>(info.st_size);
    stamp.modifiedSeconds = info.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    stamp.inode = info.st_ino;
    return stamp;
}

}  // namespace platform
