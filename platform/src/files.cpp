#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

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

std::string SearchPath() {
    if (const char* path = std::getenv("PATH")) return path;
    std::string fallback(confstr(_CS_PATH, nullptr, 0), '\0');
    if (fallback.empty()) return "/bin:/usr/bin";
    confstr(_CS_PATH, fallback.data(), fallback.size());
    fallback.pop_back();  // the terminating zero
    return fallback;
}

/// The first program called `name` in the folders of PATH, or empty.
std::string FindOnPath(std::string_view name, std::string_view directory) {
    const std::string path = SearchPath();
    std::string_view rest = path;
    while (true) {
        const auto colon = rest.find(':');
        const auto folder = rest.substr(0, colon);
        std::string candidate = InFolder(folder.empty() ? directory : folder, name);
        if (folder.empty() && directory.empty()) candidate = "./" + candidate;
        if (KindOf(candidate) == FileKind::Program) return candidate;
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

FoundFile FindFile(std::string_view name, std::string_view directory) {
    if (name.empty()) return {};
    if (name.size() >= kLongestPath) return {FileKind::Missing, InFolder(directory, name)};
    if (name.find('/') == std::string_view::npos && name.size() <= NAME_MAX) {
        if (auto program = FindOnPath(name, directory); !program.empty())
            return {FileKind::Program, std::move(program)};
    }
    std::string path = InFolder(directory, name);
    return {KindOf(path), std::move(path)};
}

}  // namespace platform
