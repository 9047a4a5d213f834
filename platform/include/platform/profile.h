#pragma once
// INI-style settings files, read and written the way both programs expect of
// their settings: "[Section]" lines, then "Key=Value" lines. Section and key
// names match without regard to case; CR LF, LF and CR alone all end a line.
// Every call opens, reads (and writes) and closes the file, so a change made by
// another program shows at the next call. A name that is not a regular file
// (a FIFO, a device, a folder) reads as a missing file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// Reads an integer. A missing file, section or key gives `defaultValue`;
/// otherwise the leading digits are taken, and reading stops at the first
/// other character, so "abc" gives 0, "12x" gives 12 and a value that begins
/// with a sign ("-1", "+5") gives 0. Digits past 4294967295 stop there; the
/// 32-bit word comes back as an int (4294967295 as -1).
int GetProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  int defaultValue);

/// Reads a text into room of `bufferSize` bytes, the terminator included: at
/// most bufferSize - 1 bytes come back, longer values are cut. Blanks around
/// the value are dropped. A missing file, section or key gives `defaultValue`,
/// cut the same way. A bufferSize of 0 gives the empty text.
std::string GetProfileText(const std::filesystem::path& file, std::string_view section,
                           std::string_view key, std::string_view defaultValue,
                           std::size_t bufferSize);

/// True when the key exists in the section of the file.
bool HasProfileKey(const std::filesystem::path& file, std::string_view section,
                   std::string_view key);

/// A section of a settings file as it was read once, for reading several of
/// its keys from one reading: Has, Text and Int give what HasProfileKey,
/// GetProfileText and GetProfileInt give for the file as it was then.
class ProfileSection {
  public:
    ProfileSection(const std::filesystem::path& file, std::string_view section);
    bool Has(std::string_view key) const { return Find(key).has_value(); }
    std::string Text(std::string_view key, std::string_view defaultValue,
                     std::size_t bufferSize) const;
    int Int(std::string_view key, int defaultValue) const;

  private:
    std::optional<std::string> Find(std::string_view key) const;
    std::vector<std::pair<std::string, std::string>> m_values;  ///< keys and values, in file order
};

/// Writes a value. The file, its folder and the section are created when they
/// are missing; an existing key's line is replaced, a new key is added at the
/// end of its section; every other line of the file stays as it was, and the
/// file keeps the line ends it had. Written through WriteWholeFile, so a
/// failed write leaves the old file whole. False when the file cannot be
/// written, and also when it exists but cannot be read (nothing is written
/// then, so no other key is lost).
bool WriteProfileText(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::string_view value);

}  // namespace platform
