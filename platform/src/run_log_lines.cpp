// The run log's lines: written, read back, and the last of them read from the
// file. (Where and how the file is appended is run_log.cpp's.)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/run_log.h"

namespace platform {
namespace {

constexpr std::size_t kStampLength = 19;  // "2026-12-17 08:30:00"

/// `text` with each of `characters` made a blank.
std::string Blanked(std::string_view text, std::string_view characters) {
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(),
        [characters](char c) { return characters.find(c) != std::string_view::npos; }, ' ');
    return out;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool IsStamp(std::string_view text) {
    constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kForm.size()) return false;
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return false;
    }
    return true;
}

/// "exited with status 3" or "killed by signal 15" with its name or without.
bool IsEndText(std::string_view what) {
    constexpr std::string_view kExited = "exited with status ", kKilled = "killed by signal ";
    if (what.starts_with(kExited)) return AllDigits(what.substr(kExited.size()));
    if (!what.starts_with(kKilled)) return false;
    what.remove_prefix(kKilled.size());
    const auto blank = what.find(' ');
    if (blank == std::string_view::npos) return AllDigits(what);
    const auto name = what.substr(blank + 1);
    return AllDigits(what.substr(0, blank)) && name.starts_with("(SIG") && name.ends_with(')');
}

/// The text up to the next tab (all of it when there is none); `rest` then
/// starts after that tab.
std::string_view NextField(std::string_view& rest, bool& more) {
    const auto tab = rest.find('\t');
    const auto field = rest.substr(0, tab);
    more = tab != std::string_view::npos;
    rest = more ? rest.substr(tab + 1) : std::string_view();
    return field;
}

}  // namespace

RunLogEvent EventOf(const RunLogRecord& record) {
    if (record.what == "started") return RunLogEvent::Started;
    return IsEndText(record.what) ? RunLogEvent::Ended : RunLogEvent::Failed;
}

std::string RunLogLine(const RunLogRecord& record) {
    std::string line = Blanked(record.name, "\t\r\n");
    line += '\t';
    line += Blanked(record.program, "\t\r\n");
    line += '\t';
    line += Blanked(record.what, "\t\r\n");
    if (!record.entryLine.empty()) {
        line += '\t';
        line += Blanked(record.entryLine, "\r\n");
    }
    return line;
}

std::optional<RunLogRecord> ParseRunLogLine(std::string_view line) {
    if (line.size() <= kStampLength || line[kStampLength] != '\t' ||
        !IsStamp(line.substr(0, kStampLength)))
        return std::nullopt;
    RunLogRecord record;
    record.time = std::string(line.substr(0, kStampLength));
    std::string_view rest = line.substr(kStampLength + 1);
    bool more = false;
    record.name = NextField(rest, more);
    if (!more) return std::nullopt;
    record.program = NextField(rest, more);
    if (!more) return std::nullopt;
    record.what = NextField(rest, more);
    record.entryLine = rest;  // the last field keeps its own tabs
    return record;
}

std::string ProgramEndText(const ProgramEnd& end) {
    if (end.killed) {
        const char* name = sigabbrev_np(end.code);
        return "killed by signal " + std::to_string(end.code) +
               (name ? std::string(" (SIG") + name + ")" : std::string());
    }
    return end.code == 0 ? std::string() : "exited with status " + std::to_string(end.code);
}

std::vector<std::string> ReadRunLogTail(const std::filesystem::path& file, std::size_t maxBytes) {
    // Never waits: a FIFO in the log's place is not read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    std::string bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const auto size = static_cast<std::uintmax_t>(info.st_size);
        // One byte more than asked for: whether the tail starts a line.
        const auto from = size > maxBytes ? size - maxBytes - 1 : 0;
        bytes.resize(static_cast<std::size_t>(size - from));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n =
                ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(from + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        // The first line is cut unless the byte before it ends a line.
        if (from > 0) {
            const auto firstEnd = bytes.find('\n');
            bytes.erase(0, firstEnd == std::string::npos ? bytes.size() : firstEnd + 1);
        }
    }
    ::close(fd);
    std::vector<std::string> lines;
    std::string_view rest = bytes;
    // Only whole lines: the text after the last line end is still being written.
    for (auto end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace platform
