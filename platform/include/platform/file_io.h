#pragma once
// Reading and writing whole files: the one way both programs read their
// schedule and settings files and the one way they write them.
//
// Reading never waits: a name that stands for a FIFO, a device, a socket or a
// folder is not read at all (opening it would block, or never end), and memory
// running out while a huge file is read is a result, not an abort.
//
// Writing replaces the content as one step: the new text goes into a new
// file in the same folder, which takes the old file's place only once it is
// complete, so a failure or a kill at any moment leaves the old file or the
// new one whole, and no half-written file beside it.
//
// Appending to a log, and making the folders for it, is done as careful
// programs do it where another user may have prepared the way: no link is
// followed and no folder of someone else's is used.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

enum class ReadStatus {
    Ok,
    Missing,      ///< nothing by that name (a dangling link included)
    NotAFile,     ///< a folder, FIFO, device or socket: never read
    Unreadable,   ///< exists but could not be opened or read (permissions, I/O)
    OutOfMemory,  ///< too large for the memory there is
};

struct FileBytes {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;  ///< the content when Ok, else empty
    int error = 0;      ///< the system's error number for a failed read
};

/// Reads the regular file `file` (links followed) whole, or its first `limit`
/// bytes. The open does not block, and only a regular file is read.
FileBytes ReadWholeFile(const std::filesystem::path& file,
                        std::size_t limit = std::numeric_limits<std::size_t>::max());

/// How WriteWholeFile makes its new file: unnamed (O_TMPFILE) where the
/// folder's file system has such files, else under a hidden name; or under a
/// hidden name everywhere (so that tests reach that way too).
enum class NewFileKind { UnnamedWhereSupported, Named };

struct WriteOptions {
    NewFileKind newFile = NewFileKind::UnnamedWhereSupported;
    /// Called with the descriptor of the complete new file just before it
    /// takes the old one's name (never for a file written in place), so that
    /// what belongs to the old file can move to the new one first. False:
    /// it could not, and an old file is written in place instead.
    std::function<bool(int descriptor)> beforeReplace;
};

/// Makes `bytes` the whole content of `file`. False, with errno set and the
/// old file as it was, when it cannot be done.
///  - The new text goes into a new file in the same folder, which is given
///    the old file's owner, group and access rights (a file that is new gets
///    those the umask allows, applied by the system as it makes the file),
///    written, synced, and then renamed over the old name; the folder is
///    synced last. A failure or a kill at any moment leaves the old file or
///    the new one whole, and nothing beside it.
///  - A link, or a chain of links, is followed to the file it ends at, which
///    is the one written; the links stay links.
///  - An existing file with several hard links is written in place, so that
///    every name of it sees the new text; so is a file that a new one cannot
///    replace but that may itself be written: one in a folder we may not
///    write, or another user's that a new file could not be given (a file of
///    root's in a folder we may write). Room for the new text is taken
///    first, then the text is written over the old and the file cut to its
///    length. A failure to find room changes nothing; a failure during the
///    write itself can leave a mix of old and new text.
///  - Something that is not a regular file (a folder, FIFO, device) is never
///    replaced.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                    const WriteOptions& options = {});

/// A descriptor, closed when it goes (errno kept as it was).
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

  private:
    int m_fd;
};

/// A folder of a program's own, `below` (a relative path; empty for `base`
/// itself), inside one of the user's folders, `base`.
struct OwnFolder {
    std::filesystem::path base;
    std::filesystem::path below;
    bool makeBase = true;  ///< `base` (with its parents) is made when missing
    std::filesystem::path Path() const { return base / below; }
};

/// Opens `folder` to make files in it by name through the folder itself
/// (openat), whatever becomes of the path that led to it. Folders that are
/// missing are made, private to the user (0700): the base when it may be,
/// links followed, and each folder of `below`, which is opened without
/// following a link. The base and every folder of `below` must belong to the
/// user running the program or to root, so that no other user can have put
/// them there: run by root with an ordinary user's folders, nothing is made
/// or written where that user could point it. Nothing, with errno set
/// (EPERM for a folder of another user, ELOOP for a link), when it cannot be
/// done.
std::optional<Descriptor> OpenOwnFolder(const OwnFolder& folder);

/// Opens the file `name` in the open folder `folder` with `flags` (O_RDWR,
/// O_WRONLY and the like), never through a link; when it is missing it is
/// made with `mode`, as a new file only (O_EXCL), never one that appeared
/// meanwhile. Invalid, with errno set, when it cannot be done.
Descriptor OpenOrMake(int folder, const std::filesystem::path& name, int flags, mode_t mode);

/// Adds `bytes` at the end of the log file `file` in one write, so that
/// lines appended by several writers at once never mix, and never part of
/// them: a write cut short (the disk full) is taken back, the file cut to
/// the length it had. Made careful for a file that other users may point
/// elsewhere: its folder is opened with OpenOwnFolder (made when missing,
/// with any folders above it, 0700; it and the one above it must belong to
/// the user or to root), the file itself never through a link,
/// and made private (0600) when it is missing. Never waits: a FIFO nobody
/// reads, or one that is full, fails the write. Writes into a regular file, a
/// FIFO or a character device (/dev/null), never into a block device. False,
/// with errno set, when nothing was added.
bool AppendToFile(const std::filesystem::path& file, std::string_view bytes);

/// The file a chain of links ends at (`name` itself when it is no link),
/// whether that file exists or not: the file WriteWholeFile writes for
/// `name`. Nothing, with errno set, for a link that cannot be read or a
/// chain longer than the system follows.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path name);

/// What tells one state of a file from another without reading it: size,
/// time of the last change and file number. Equal stamps mean the file is
/// taken to be unchanged; a missing file has the default stamp.
struct FileStamp {
    std::uintmax_t size = static_cast<std::uintmax_t>(-1);  ///< no file
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    unsigned long long inode = 0;
    bool operator==(const FileStamp&) const = default;
};

/// The stamp of `file` now (links followed).
FileStamp StampOf(const std::filesystem::path& file);

}  // namespace platform
