/*
 * Gives tests scoped state: constructors make a folder or change an environment variable, and
 * destructors undo it.
 */
#include "tests/support/temp_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tk-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    // Without owner permissions on the folder, remove_all could not empty it; the error code keeps
    // the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
}

std::filesystem::path TempFolder::Write(const std::string& name, const std::string& bytes) const {
    const auto file = m_path / name;
    // An ofstream makes no folders, so a name like "data/a.txt" needs "data" first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

EnvGuard::EnvGuard(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
    // Copied before setenv can invalidate the pointer; stays nullopt when unset, unlike an empty
    // value.
    if (const char* old = std::getenv(m_name.c_str())) m_old = old;
    if (value)
        setenv(m_name.c_str(), value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
    tzset();
}

EnvGuard::~EnvGuard() {
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
    tzset();
}

}  // namespace testing_support
