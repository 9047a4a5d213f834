// Names as a directory listing finds them.

#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

/// Runs a test from another current folder and comes back.
class CurrentFolder {
  public:
    explicit CurrentFolder(const fs::path& folder) : m_old(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(m_old); }

  private:
    fs::path m_old;
};

TEST(NameExists, AsAListingFindsIt) {
    TempFolder dir;
    const auto path = [&dir](const std::string& name) { return (dir / name).string(); };
    dir.Write("apps/tool.exe", "x");
    dir.Write("apps/[a].txt", "x");
    fs::create_symlink(dir / "gone", dir / "dangling");
    const CurrentFolder here(dir.Path());
    struct Row {
        std::string name;
        bool exists;
    };
    const Row rows[] = {
        {path("apps/tool.exe"), true},
        {path("apps"), true},
        {path("apps/"), false},  // a trailing separator is not found
        {"/", false},            // nor is the bare root
        {"", false},
        {path("apps/*.exe"), true},
        {path("apps/t??l.exe"), true},
        {path("apps/*.bat"), false},
        {path("apps/*"), true},
        {path("apps/[a].txt"), true},
        {path("apps/[a]*"), true},  // brackets match themselves
        {path("apps/a*"), false},
        {path("a*/tool.exe"), false},  // wildcards only in the last part
        {path("dangling"), true},
        {"apps/tool.exe", true},  // relative: from the current folder
        {"tool.exe", false},
    };
    for (const auto& row : rows) EXPECT_EQ(platform::NameExists(row.name), row.exists) << row.name;
}

}  // namespace
