#include "platform/profile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view text) {
    return Trimmed(text, " \t\r\n");
}

/// A settings file as lines, without their line ends; CR LF, LF and CR each
/// end a line. `eol` gives the first line end found ("\n" when none).
struct ProfileLines {
    ReadStatus status = ReadStatus::Missing;
    std::vector<std::string> lines;
    std::string eol = "\n";
};

ProfileLines ReadLines(const std::filesystem::path& file) {
    ProfileLines read;
    auto content = ReadWholeFile(file);
    read.status = content.status;
    std::string_view bytes = content.bytes;
    bool eolSeen = false;
    while (!bytes.empty()) {
        const auto end = bytes.find_first_of("\r\n");
        read.lines.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos) break;
        const std::size_t endLength = bytes.substr(end, 2) == "\r\n" ? 2 : 1;
        if (!eolSeen) read.eol = std::string(bytes.substr(end, endLength));
        eolSeen = true;
        bytes.remove_prefix(end + endLength);
    }
    return read;
}

/// The section name of a "[Name]" line, if it is one.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

/// Splits "Key=Value" into its trimmed key and value; false for other lines.
bool SplitKey(std::string_view line, std::string_view& key, std::string_view& value) {
    auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return !key.empty() && key.front() != ';';
}

}  // namespace

ProfileSection::ProfileSection(const std::filesystem::path& file, std::string_view section) {
    bool inSection = false;
    for (const auto& line : ReadLines(file).lines) {
        if (auto name = SectionName(line)) {
            inSection = EqualsIgnoringCase(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inSection && SplitKey(line, k, v)) {
            // A value in matching quotes is taken without them.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            m_values.emplace_back(k, v);
        }
    }
}

std::optional<std::string> ProfileSection::Find(std::string_view key) const {
    for (const auto& [k, v] : m_values)
        if (EqualsIgnoringCase(k, key)) return v;
    return std::nullopt;
}

int ProfileSection::Int(std::string_view key, int defaultValue) const {
    auto value = Find(key);
    if (!value) return defaultValue;
    // A sign is not a digit: "-1" and "+5" give 0.
    std::uint64_t number = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') break;
        number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(c - '0'),
                                         0xFFFFFFFFULL);
    }
    // The value is handed on as a 32-bit word: 4294967295 comes back as -1,
    // which a caller that reads it unsigned takes as the largest value.
    return static_cast<int>(static_cast<std::uint32_t>(number));
}

std::string ProfileSection::Text(std::string_view key, std::string_view defaultValue,
                                 std::size_t bufferSize) const {
    if (bufferSize == 0) return {};
    auto value = Find(key);
    std::string text = value ? *value : std::string(defaultValue);
    if (text.size() > bufferSize - 1) text.resize(bufferSize - 1);
    return text;
}

int GetProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  int defaultValue) {
    return ProfileSection(file, section).Int(key, defaultValue);
}

std::string GetProfileText(const std::filesystem::path& file, std::string_view section,
                           std::string_view key, std::string_view defaultValue,
                           std::size_t bufferSize) {
    return ProfileSection(file, section).Text(key, defaultValue, bufferSize);
}

bool HasProfileKey(const std::filesystem::path& file, std::string_view section,
                   std::string_view key) {
    return ProfileSection(file, section).Has(key);
}

bool WriteProfileText(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::string_view value) {
    auto read = ReadLines(file);
    // A file that is there but could not be read is never replaced: its other
    // keys would be lost.
    if (read.status != ReadStatus::Ok && read.status != ReadStatus::Missing) return false;
    auto& lines = read.lines;
    const std::string newLine = std::string(key) + "=" + std::string(value);

    bool inSection = false;
    bool sectionSeen = false;
    std::optional<std::size_t> insertAt;  // after the last line of the section
    bool done = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        if (auto name = SectionName(lines[i])) {
            inSection = EqualsIgnoringCase(*name, section);
            if (inSection) {
                sectionSeen = true;
                insertAt = i + 1;
            }
            continue;
        }
        std::string_view k, v;
        if (!inSection) continue;
        if (SplitKey(lines[i], k, v) && EqualsIgnoringCase(k, key)) {
            lines[i] = newLine;
            done = true;
        } else if (!Trim(lines[i]).empty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionSeen) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), newLine);
        } else {
            std::string header = "[";
            header.append(section).append("]");
            lines.push_back(std::move(header));
            lines.push_back(newLine);
        }
    }

    std::error_code error;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::string bytes;
    for (const auto& line : lines) bytes.append(line).append(read.eol);
    return WriteWholeFile(file, bytes);
}

}  // namespace platform
