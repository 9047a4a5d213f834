#pragma once
// Reading and writing whole files: the one way both programs read their
// schedule and settings files and the one way they write them.
//
// Reading never waits: a name that stands for a FIFO, a device, a socket or a
// folder is not read at all (opening it would block, or never end), and memory
// running out while a huge file is read is a result, not an abort.
//
// Writing replaces the content as one step: the new text goes into an unnamed
// file in the same folder, which takes the old file's place only once it is
// complete, so a failure or a kill at any moment leaves the old file or the
// new one whole, and no half-written file beside it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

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

/// Makes `bytes` the whole content of `file`. False, with errno set and the
/// old file as it was, when it cannot be done.
///  - A link, or a chain of links, is followed to the file it ends at, which
///    is the one written; the links stay links.
///  - An existing file keeps its owner, group and access rights. Where they
///    cannot be kept on a new file (another user's file in a folder we may
///    write, without the right to give it away), the file is written in place
///    as below instead.
///  - An existing file with several hard links is written in place, so that
///    every name of it sees the new text: room for the new text is taken
///    first, then the text is written over the old and the file cut to its
///    length. A failure to find room changes nothing; a failure during the
///    write itself can leave a mix of old and new text.
///  - Something that is not a regular file (a folder, FIFO, device) is never
///    replaced.
///  - A new file gets read and write rights as the process's umask allows.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);

/// Adds `bytes` at the end of `file` in one write, making the file (not its
/// folder) when it is missing, so that lines appended by several writers at
/// once never mix. Never waits: a FIFO nobody reads, or one that is full,
/// fails the write. Writes into a regular file, a FIFO or a character device
/// (/dev/null), never into a block device. False, with errno set, when it
/// cannot be done.
bool AppendToFile(const std::filesystem::path& file, std::string_view bytes);

/// The file a chain of links ends at (`name` itself when it is no link),
/// whether that file exists or not: the file WriteWholeFile writes for
/// `name`. Nothing, with errno set, for a link that cannot be read or a
/// chain longer than the system follows.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path name);

/// Makes the folder of `file`, and its parents, when it is missing. True
/// when it was missing and has been made.
bool MakeFolderOf(const std::filesystem::path& file);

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
