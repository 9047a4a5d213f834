#pragma once
// Small helpers shared by the tests: a temporary folder removed afterwards,
// and guards that set an environment variable for one test.

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

/// A fresh folder under the system's temporary folder, removed with its
/// contents when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    /// Writes `bytes` to the file `name` in the folder; gives its path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path m_path;
};

/// Reads a whole file as bytes.
std::string ReadFile(const std::filesystem::path& file);

/// Sets (or, with nullopt, unsets) an environment variable and puts the old
/// value back when it goes. Calls tzset, so TZ takes effect at once.
class EnvGuard {
  public:
    EnvGuard(std::string name, std::optional<std::string> value);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

  private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}  // namespace testing_support
