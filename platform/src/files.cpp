/*
 * Turns a typed name into a path and a kind, and tells whether a name or wildcard pattern matches
 * something on disk. FindFile tries a bare name as a program along the search path first, and only
 * then as a path in the given directory, so a program wins over a document of the same name. Both
 * routes judge a candidate with KindOf. NameExists stands apart: it uses neither the search path
 * nor a directory argument. Nothing is cached, so an answer holds only for the moment it was made.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace platform {
namespace {

// stat follows links, so a dangling link is Missing. Folders are sorted out before the X_OK test,
// which a searchable folder would pass too. Devices and FIFOs end up as Document.
FileKind KindOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) return FileKind::Missing;
    if (S_ISDIR(info.st_mode)) return FileKind::Folder;
    if (S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0) return FileKind::Program;
    return FileKind::Document;
}

/// `name` taken from `directory`; relative to the current folder when the
/// directory is empty.
std::string InFolder(std::string_view directory, std::string_view name) {
    if (name.starts_with('/') || directory.empty()) return std::string(name);
    std::string path(directory);
    if (!path.ends_with('/')) path += '/';
    path += name;
    return path;
}

/// "*" and "?" are the only wildcards of a listing: brackets and backslashes
/// match themselves.
std::string ListingPattern(std::string_view part) {
    std::string pattern;
    for (const char c : part) {
        // For example, "a[1]*" becomes "a\[1]*", so fnmatch sees no bracket set.
        if (c == '[' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

bool ListingMatches(const std::string& folder, std::string_view part) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return false;
    const std::string pattern = ListingPattern(part);
    while (const dirent* entry = readdir(dir.get()))
        if (fnmatch(pattern.c_str(), entry->d_name, 0) == 0) return true;
    return false;
}

}  // namespace

std::string SearchPath() {
    if (const char* path = std::getenv("PATH")) return path;
    // With no buffer, confstr returns the size needed, terminating zero included, or 0 when there
    // is no value.
    std::string fallback(confstr(_CS_PATH, nullptr, 0), '\0');
    if (fallback.empty()) return "/bin:/usr/bin";
    confstr(_CS_PATH, fallback.data(), fallback.size());
    fallback.pop_back();  // the terminating zero
    return fallback;
}

std::string FirstOnSearchPath(std::string_view name, std::string_view searchPath,
                              std::string_view directory,
                              const std::function<bool(const std::string&)>& accept) {
    std::string_view rest = searchPath;
    while (true) {
        const auto colon = rest.find(':');
        const auto folder = rest.substr(0, colon);
        std::string candidate = InFolder(folder.empty() ? directory : folder, name);
        // The "./" keeps a slash in the result, so it reads as a path and not as a bare name to be
        // searched for again.
        if (folder.empty() && directory.empty()) candidate = "./" + candidate;
        if (accept(candidate)) return candidate;
        if (colon == std::string_view::npos) return {};
        // After a trailing colon the rest is empty, which gives one more round: "/bin:" tries
        // /bin, then the directory.
        rest.remove_prefix(colon + 1);
    }
}

std::string ProgramOnPath(std::string_view name, std::string_view directory) {
    return FirstOnSearchPath(name, SearchPath(), directory, [](const std::string& candidate) {
        return KindOf(candidate) == FileKind::Program;
    });
}

bool NameExists(std::string_view name) {
    if (name.empty() || name.back() == '/') return false;
    const std::size_t slash = name.rfind('/');
    const std::string_view part = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (part.find_first_of("*?") == std::string_view::npos) {
        struct stat info {};
        // lstat looks at the link itself, so a dangling link still counts as an existing name.
        return lstat(std::string(name).c_str(), &info) == 0;
    }
    std::string folder = ".";
    if (slash != std::string_view::npos)
        folder = slash == 0 ? "/" : std::string(name.substr(0, slash));
    return ListingMatches(folder, part);
}

FoundFile FindFile(std::string_view name, std::string_view directory) {
    if (name.empty()) return {};
    if (name.size() >= kLongestPath) return {FileKind::Missing, InFolder(directory, name)};
    if (name.find('/') == std::string_view::npos && name.size() <= NAME_MAX) {
        if (auto program = ProgramOnPath(name, directory); !program.empty())
            return {FileKind::Program, std::move(program)};
    }
    std::string path = InFolder(directory, name);
    // Braced initializers run left to right, so KindOf reads the path before it is moved from.
    return {KindOf(path), std::move(path)};
}

}  // namespace platform
