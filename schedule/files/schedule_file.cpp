#include "schedule/files/schedule_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "schedule/core/entry.h"
#include "schedule/core/recurrence.h"
#include "schedule/resources/strings.h"

namespace schedule {
namespace {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Splits bytes into lines at CR and LF, skipping empty lines. A last line
/// without a line end is a line like every other.
template <class Visit>
void ForEachLine(std::string_view bytes, Visit&& visit) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
        if (i > start) visit(bytes.substr(start, i - start));
        start = i + 1;
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

/// Writes `bytes` to a new file beside `target` and renames it over the
/// target, so a write that fails half-way leaves the old file whole. A target
/// that is a link is written through the link; an existing file keeps its
/// access rights.
bool ReplaceFile(const std::string& target, std::string_view bytes) {
    std::error_code error;
    std::filesystem::path path(target);
    if (std::filesystem::is_symlink(path, error)) {
        auto resolved = std::filesystem::read_symlink(path, error);
        if (!error) path = resolved.is_absolute() ? resolved : path.parent_path() / resolved;
    }
    if (path.filename().empty()) return false;
    std::string temporary =
        (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    if (!path.has_parent_path()) temporary = "." + path.filename().string() + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0666 & ~[] {
        const mode_t mask = umask(0);
        umask(mask);
        return mask;
    }();
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

ScheduleFile::ScheduleFile(RunList& runList, const platform::Clock& clock,
                           platform::MessageBoxes& boxes, platform::Cursors& cursors,
                           WindowTitle& title)
    : m_runList(runList), m_clock(clock), m_boxes(boxes), m_cursors(cursors), m_title(title) {}

void ScheduleFile::ReadVersion() {
    szVersion = resources::LoadString(resources::kIdVersion).substr(0, 7);
}

bool ScheduleFile::LoadScheduleFile(const std::string& name) {
    const std::int64_t loadTime = m_clock.Now();
    bChanged = false;
    const auto bytes = ReadWholeFile(name);
    if (!bytes) {
        m_boxes.Show({.text = "|" + name + "| not found.",
                      .caption = "Warning",
                      .modality = platform::MbModality::Task});
        return false;
    }
    m_runList.Clear();

    std::string_view rest = *bytes;
    LineForm form = LineForm::Short;
    const auto firstEnd = rest.find_first_of("\r\n");
    const auto firstLine = rest.substr(0, firstEnd);
    if (!rest.empty() && SameTextIgnoringCase(firstLine, "Version=" + szVersion)) {
        form = LineForm::Full;
        rest = firstEnd == std::string_view::npos ? std::string_view() : rest.substr(firstEnd + 1);
    }
    ForEachLine(rest, [&](std::string_view line) {
        TimedEntry entry = ParseEntryLine(line, form);
        if (form == LineForm::Short) {
            entry.chPrint = '0';
            entry.szDescription.clear();
            entry.szDirectory.clear();
            DefaultWorkingDirectory(entry.szCommand, entry.szDirectory);
        }
        BookLoadedEntry(m_runList, std::move(entry), loadTime, m_clock);
    });
    UpdateWindowTitle();
    return true;
}

bool ScheduleFile::SaveScheduleFile(platform::WindowHandle owner) {
    std::string bytes = "Version=" + szVersion + "\r\n";
    m_runList.hSort.ForEach([&](const std::string& line) {
        bytes += line;
        bytes += "\r\n";
    });
    m_cursors.ShowBusy(owner);
    const bool written = ReplaceFile(szFileName, bytes);
    m_cursors.RestoreCursor();
    if (!written) {
        m_boxes.Show({.text = "Cannot write to " + szFileName + ".",
                      .buttons = platform::MbButtons::Ok,
                      .icon = platform::MbIcon::Warning,
                      .owner = owner});
        return false;
    }
    bChanged = false;
    UpdateWindowTitle();
    return true;
}

void ScheduleFile::UpdateWindowTitle() {
    const auto name = resources::LoadString(resources::kIdProgramName).substr(0, 80);
    m_title.SetTitle(std::string(name) + " - [" + szFileName + "]");
}

}  // namespace schedule
