#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <optional>
#include <random>

namespace platform {
namespace {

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

/// Calls `make` with hidden names beside `file` (".name.XXXXXX") until it
/// makes one that was free. The name made; empty, with errno set, if none.
template <class Make>
std::filesystem::path HiddenName(const std::filesystem::path& file, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto hidden = file.parent_path() / ("." + file.filename().string() + "." + RandomSuffix());
        if (make(hidden)) return hidden;
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

/// The new file that takes the place of `file`, made in its folder: unnamed
/// where the file system has such files, else under a hidden name of its
/// own, which goes again unless the file takes the old one's place.
class NewFile {
  public:
    NewFile(const std::filesystem::path& file, NewFileKind kind, mode_t mode) : m_file(file) {
        if (kind == NewFileKind::UnnamedWhereSupported) {
            const auto folder = file.has_parent_path() ? file.parent_path() : ".";
            m_fd = Descriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            // Not every file system has unnamed files; no other failure is
            // mended by a named one.
            if (m_fd || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return;
        }
        m_hidden = HiddenName(file, [&](const std::filesystem::path& name) {
            constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
            m_fd = Descriptor(::open(name.c_str(), kFlags, mode));
            return bool(m_fd);
        });
    }
    ~NewFile() {
        if (m_hidden.empty()) return;
        const int saved = errno;
        ::unlink(m_hidden.c_str());
        errno = saved;
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int get() const { return m_fd.get(); }
    explicit operator bool() const { return bool(m_fd); }

    /// Gives the new file the old one's name, replacing it. An unnamed file
    /// first gets a hidden name of its own, complete as it is, so that a kill
    /// at any moment never leaves a half-written file behind.
    bool TakePlace() {
        if (m_hidden.empty()) {
            const std::string procName = "/proc/self/fd/" + std::to_string(m_fd.get());
            m_hidden = HiddenName(m_file, [&](const std::filesystem::path& name) {
                return ::linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, name.c_str(),
                                AT_SYMLINK_FOLLOW) == 0 ||
                       ::linkat(m_fd.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
            });
        }
        if (m_hidden.empty() || ::rename(m_hidden.c_str(), m_file.c_str()) != 0) return false;
        m_hidden.clear();
        return true;
    }

  private:
    std::filesystem::path m_file, m_hidden;
    Descriptor m_fd;
};

void SyncFolder(const std::filesystem::path& folder) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

/// Makes the folder `folder` (0700) and the folders missing above it.
bool MakeFolders(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    if (errno != ENOENT || !folder.has_parent_path() || folder.parent_path() == folder)
        return false;
    return MakeFolders(folder.parent_path()) &&
           (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

/// Whether the open file `fd` belongs to the user running the program or to
/// root: nobody else can have put it where it is.
bool OwnedByUs(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    return info.st_uid == ::geteuid() || info.st_uid == 0 || Fail(EPERM);
}

}  // namespace

Descriptor::~Descriptor() {
    if (m_fd < 0) return;
    const int saved = errno;
    ::close(m_fd);
    errno = saved;
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        Descriptor gone(std::exchange(m_fd, std::exchange(other.m_fd, -1)));
    }
    return *this;
}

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

bool WriteWholeFile(const std::filesystem::path& name, std::string_view bytes,
                    const WriteOptions& options) {
    const auto followed = FollowLinks(name);
    if (!followed || followed->filename().empty()) return followed ? Fail(EISDIR) : false;
    const std::filesystem::path& file = *followed;

    struct stat old {};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(old.st_mode)) return Fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    if (exists && old.st_nlink > 1) return WriteInPlace(file, bytes);

    // A new file is made as the umask (or the folder's default access list)
    // allows; one that replaces a file is private until it has the old
    // file's rights.
    NewFile temporary(file, options.newFile, exists ? 0600 : 0666);
    if (!temporary) {
        // A folder we may not write to: the file itself may still be ours.
        return errno == EACCES && exists ? WriteInPlace(file, bytes) : false;
    }
    if (exists) {
        // A file that cannot stay its owner's is better written where it is.
        if (::fchown(temporary.get(), old.st_uid, old.st_gid) != 0)
            return WriteInPlace(file, bytes);
        if (::fchmod(temporary.get(), old.st_mode & 07777) != 0) return false;
    }
    if (!WriteAll(temporary.get(), bytes, 0) || ::fsync(temporary.get()) != 0) return false;
    if (options.beforeReplace && !options.beforeReplace(temporary.get()) && exists)
        return WriteInPlace(file, bytes);
    if (!temporary.TakePlace()) return false;
    SyncFolder(file.has_parent_path() ? file.parent_path() : ".");
    return true;
}

std::optional<Descriptor> OpenOwnFolder(const OwnFolder& own) {
    const std::filesystem::path base = own.base.empty() ? "." : own.base;
    Descriptor folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder && errno == ENOENT && own.makeBase && MakeFolders(base))
        folder = Descriptor(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder || !OwnedByUs(folder.get())) return std::nullopt;
    for (const auto& part : own.below) {
        if (part.empty() || part == ".") continue;
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        Descriptor next(::openat(folder.get(), part.c_str(), kFlags));
        if (!next && errno == ENOENT &&
            (::mkdirat(folder.get(), part.c_str(), 0700) == 0 || errno == EEXIST))
            next = Descriptor(::openat(folder.get(), part.c_str(), kFlags));
        // A link in its place: O_NOFOLLOW with O_DIRECTORY says ENOTDIR.
        if (!next && errno == ENOTDIR) {
            struct stat info {};
            if (::fstatat(folder.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode))
                errno = ELOOP;
        }
        if (!next || !OwnedByUs(next.get())) return std::nullopt;
        folder = std::move(next);
    }
    return folder;
}

Descriptor OpenOrMake(int folder, const std::filesystem::path& name, int flags, mode_t mode) {
    flags |= O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    for (int attempt = 0; attempt < 100; ++attempt) {
        Descriptor fd(::openat(folder, name.c_str(), flags));
        if (fd || errno != ENOENT) return fd;
        fd = Descriptor(::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL, mode));
        if (fd || errno != EEXIST) return fd;
    }
    return Descriptor();
}

bool AppendToFile(const std::filesystem::path& file, std::string_view bytes) {
    if (!file.has_filename()) return Fail(EISDIR);
    // The log's folder is the one OpenOwnFolder checks; the folder above it
    // is where it is made.
    const std::filesystem::path folderName = file.parent_path();
    const auto folder = OpenOwnFolder({folderName.parent_path(), folderName.filename()});
    if (!folder) return false;
    const Descriptor fd =
        OpenOrMake(folder->get(), file.filename(), O_WRONLY | O_APPEND | O_NONBLOCK, 0600);
    if (!fd) return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return false;
    // A FIFO opens only while something reads it, and a full one refuses
    // rather than waits; a character device (/dev/null) takes what it is
    // given. A disk is never written over.
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
        return Fail(EINVAL);
    ssize_t written = 0;
    do {
        written = ::write(fd.get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(bytes.size())) return true;
    if (written <= 0) return written == 0 ? Fail(EIO) : false;
    // Cut short: the rest written later could land after another writer's
    // line, and never written it would glue the next line onto this part.
    // So the part goes again, unless someone has written after it.
    if (!S_ISREG(info.st_mode)) return Fail(EAGAIN);  // a FIFO: what went cannot come back
    const off_t end = ::lseek(fd.get(), 0, SEEK_CUR);
    if (end >= written && ::fstat(fd.get(), &info) == 0 && info.st_size == end &&
        ::ftruncate(fd.get(), end - written) != 0)
        return false;
    return Fail(ENOSPC);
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
