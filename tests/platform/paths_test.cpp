// The path a program was started by: through a link, on PATH, or its own.

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

using platform::StartedProgramPath;
using testing_support::TempFolder;

TEST(StartedProgramPath, ALinkedCopyIsKnownByTheLinksName) {
    TempFolder dir;
    const auto program = dir.Write("bin/linefall", "#");
    std::filesystem::create_directories(dir / "links");
    std::filesystem::create_symlink(program, dir / "links/lf");
    const auto other = dir.Write("bin/other", "#");
    const std::string path = "/nonexistent:" + (dir / "links").string();
    EXPECT_EQ(StartedProgramPath((dir / "links/../links/lf").string(), program, ""),
              dir / "links/lf");
    EXPECT_EQ(StartedProgramPath("lf", program, path), dir / "links/lf");  // found on PATH
    EXPECT_EQ(StartedProgramPath("lf", program, ""), program);
    EXPECT_EQ(StartedProgramPath(other.string(), program, path), program);  // not this program
    EXPECT_EQ(StartedProgramPath("lf", "", path), std::filesystem::path());
}
