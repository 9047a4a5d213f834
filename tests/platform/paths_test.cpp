// The path a program was started by: through a link, on PATH, or its own.

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

using platform::StartedProgramPath;
using testing_support::TempFolder;

// The link's path is the answer only when the link leads to the program itself; every other case
// here falls back to the program's own path.
TEST(StartedProgramPath, ALinkedCopyIsKnownByTheLinksName) {
    TempFolder dir;
    const auto program = dir.Write("bin/linefall", "#");
    std::filesystem::create_directories(dir / "links");
    std::filesystem::create_symlink(program, dir / "links/lf");
    const auto other = dir.Write("bin/other", "#");
    // The missing folder comes first, so the search has to go on past it to reach the links.
    const std::string path = "/nonexistent:" + (dir / "links").string();
    // The ".." part is folded away but the final link is not followed: resolving it would give
    // bin/linefall and lose the name lf.
    EXPECT_EQ(StartedProgramPath((dir / "links/../links/lf").string(), program, ""),
              dir / "links/lf");
    EXPECT_EQ(StartedProgramPath("lf", program, path), dir / "links/lf");  // found on PATH
    EXPECT_EQ(StartedProgramPath("lf", program, ""), program);
    EXPECT_EQ(StartedProgramPath(other.string(), program, path), program);  // not this program
    // With no program path to compare against, the answer is empty even though lf is on the search
    // path.
    EXPECT_EQ(StartedProgramPath("lf", "", path), std::filesystem::path());
}

TEST(DataFolders, FromTheEnvironmentOrItsDefaults) {
    using testing_support::EnvGuard;
    using Folders = std::vector<std::filesystem::path>;
    struct Case {
        const char* name;
        const char* dataHome;  ///< null: unset
        const char* dataDirs;
        Folders want;
    };
    // The home folder comes before the shared ones, which keep their order. ":/a::/b:" splits into
    // five parts, three of them empty, which leaves /a and /b.
    const Case cases[] = {
        {"both set", "/h/data", "/a:/b", {"/h/data", "/a", "/b"}},
        {"empty parts skipped", "/h/data", ":/a::/b:", {"/h/data", "/a", "/b"}},
        {"unset: the defaults",
         nullptr,
         nullptr,
         {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
        {"empty counts as unset",
         "",
         "",
         {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
    };
    const auto value = [](const char* text) {
        return text ? std::optional<std::string>(text) : std::nullopt;
    };
    for (const auto& c : cases) {
        // The default data home is built from HOME, so a fixed value makes the expected
        // /home/u/.local/share hold on any machine.
        EnvGuard home("HOME", "/home/u");
        EnvGuard dataHome("XDG_DATA_HOME", value(c.dataHome));
        EnvGuard dataDirs("XDG_DATA_DIRS", value(c.dataDirs));
        EXPECT_EQ(platform::DataFolders(), c.want) << c.name;
    }
}
