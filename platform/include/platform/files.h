#pragma once
// Finding the file that a name in a command line stands for, the way the shell
// finds it: a name holding a "/" is a path (a relative one is taken from the
// working directory); a bare name is a program on PATH, else a file in the
// working directory. No expansion of any kind ("~", "$HOME", "*" stay as
// they are). Only looks; opens nothing.

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// The longest name of a file the system takes, in bytes (PATH_MAX, its
/// terminating zero included): no file has a longer one.
inline constexpr std::size_t kLongestPath = PATH_MAX;

enum class FileKind {
    Missing,   ///< nothing by that name (or the name is empty)
    Folder,    ///< an existing folder
    Document,  ///< an existing file that is not a program we may run
    Program,   ///< a regular file we have execute permission for
};

struct FoundFile {
    FileKind kind = FileKind::Missing;
    /// The file found; for a missing one, the path where it was looked for
    /// (empty for an empty name or a bare name found nowhere).
    std::string path;
};

/// Finds `name` as the shell would, relative names from `directory` (the
/// current folder when empty). Bare names look for a program on PATH first
/// (an empty element of PATH meaning `directory`, where the program would
/// start), then for any file in `directory`. A name too long to be a file's
/// (kLongestPath or more, or a bare name longer than a file name can be) is
/// Missing without a look at the disk.
FoundFile FindFile(std::string_view name, std::string_view directory);

/// The walk over a search path such as PATH: the first `folder/name`, over
/// the ":"-separated folders of `searchPath` in order, for which `accept`
/// holds; empty when none does. An empty element stands for `directory`, and
/// for the current folder ("./name") when that is empty too.
std::string FirstOnSearchPath(std::string_view name, std::string_view searchPath,
                              std::string_view directory,
                              const std::function<bool(const std::string&)>& accept);

/// The folders PATH names, or the system's default search path when PATH is
/// unset.
std::string SearchPath();

/// The first program (a regular file we may run) called `name` on PATH (the
/// system's default search path when PATH is unset), or empty.
std::string ProgramOnPath(std::string_view name, std::string_view directory);

/// Whether a name exists as a directory listing finds it: an existing file,
/// folder or link (a dangling one too); "*" and "?" in the last part match
/// as in a listing ("." and ".." included); a name ending in "/" (the bare
/// root among them) and an empty name are not found. Relative names are taken
/// from the current folder.
bool NameExists(std::string_view name);

/// The question the launcher asks while splitting a command line, behind an
/// interface so its tests can answer from a table.
class FileLookup {
  public:
    virtual ~FileLookup() = default;
    virtual FileKind Kind(std::string_view name, std::string_view directory) const = 0;
};

/// Looks on the disk with FindFile.
class DiskFileLookup final : public FileLookup {
  public:
    FileKind Kind(std::string_view name, std::string_view directory) const override {
        return FindFile(name, directory).kind;
    }
};

}  // namespace platform
