// The checks of an entry's program: the two advisory warnings, and how the
// preview finds a program's icon.

#include "schedule/ui/program_checks.h"

#include <gtest/gtest.h>

#include "platform/wait_cursor.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/fake_program_icons.h"
#include "tests/support/fake_shell.h"
#include "tests/support/temp_folder.h"

using schedule::ui::CheckAnswer;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// Member order matters: launcher is built from members declared above it, and services from
// launcher and the option. A member moved below its user would be handed over before it is
// constructed.
struct ProgramChecksTest : ::testing::Test {
    TempFolder dir;
    testing_support::FakeBoxes boxes;
    testing_support::FakeShell shell;
    testing_support::FakeProgramIcons icons;
    platform::NoCursors cursors;
    platform::DiskFileLookup files;
    schedule::Launcher launcher{shell, boxes, cursors, files};
    // A test changes this after services has been built and expects the check to follow, so
    // services must refer to this bool and not hold a copy.
    bool bAssocWarning = true;
    schedule::ui::ProgramCheckServices services{boxes, shell, launcher, bAssocWarning};

    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(ProgramChecksTest, PathWarningWordingAndAnswers) {
    dir.Write("apps/tool.exe", "x");
    const std::string apps = Path("apps");
    struct Row {
        const char* name;
        std::string program, directory;
        std::string text;  ///< empty: no warning
    };
    const std::string pathTail =
        " specified on the command line is invalid.\nIf you know this file is in your path you "
        "may disregard this warning";
    // Directory and program are joined without adding a separator: "apps/" and "tool.exe" name the
    // file, while "apps" and "tool.exe" give "appstool.exe", which does not exist. The search path
    // is not consulted, so "sh" is warned about. A program equal to the directory, case aside, is
    // reported as a directory, in the program's own spelling.
    const Row rows[] = {
        {"existsEvenWithAMissingDirectory", apps + "/tool.exe", "/no/such", ""},
        {"foundInTheDirectoryEndingInASeparator", "tool.exe", apps + "/", ""},
        {"directoryWithoutSeparatorIsJoinedAsIs", "tool.exe", apps, "The path tool.exe" + pathTail},
        {"onlyOnTheSearchPath", "sh", "", "The path sh" + pathTail},
        {"directoryOnItsOwn", "/no/such/", "/no/such/",
         "The working directory /no/such/ is invalid.\n"},
        {"commandEqualToTheDirectoryButForCase", "/No/Such", "/no/such",
         "The working directory /No/Such is invalid.\n"},
    };
    for (const auto& row : rows) {
        boxes.shown.clear();
        // Assigned, not appended, because a row without a warning leaves its answer unused, and it
        // would pass on to the next row.
        boxes.replies = {platform::MbResult::Ok};
        // Only the address counts: it proves that the caller's owner pointer reaches the box.
        int owner = 0;
        EXPECT_EQ(WarnIfPathInvalid(services, &owner, row.program, row.directory),
                  CheckAnswer::GoOn)
            << row.name;
        if (row.text.empty()) {
            EXPECT_TRUE(boxes.shown.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1u) << row.name;
        const auto& box = boxes.shown[0];
        EXPECT_EQ(box.text, row.text) << row.name;
        EXPECT_EQ(box.caption, "Invalid Path Warning");
        EXPECT_EQ(box.buttons, platform::MbButtons::OkCancel);
        EXPECT_EQ(box.icon, platform::MbIcon::Warning);
        EXPECT_EQ(box.owner, &owner);
    }
    // The warned rows above were answered OK and went on; Cancel turns the same warning into Stop.
    boxes.replies = {platform::MbResult::Cancel};
    EXPECT_EQ(WarnIfPathInvalid(services, nullptr, "sh", ""), CheckAnswer::Stop);
}

TEST_F(ProgramChecksTest, AssociationWarningOnlyForNoAssociationWithTheOptionOn) {
    const std::string document = Path("letter.zzz");
    shell.results[document] = platform::kShellNoAssociation;
    shell.results["/missing.zzz"] = platform::kShellFileNotFound;
    boxes.replies = {platform::MbResult::Cancel};
    EXPECT_EQ(WarnIfNoAssociation(services, nullptr, document, ""), CheckAnswer::Stop);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "There is no association for " + document);
    EXPECT_EQ(boxes.shown[0].caption, "No Association");
    EXPECT_EQ(boxes.shown[0].buttons, platform::MbButtons::OkCancel);
    EXPECT_EQ(boxes.shown[0].icon, platform::MbIcon::Warning);
    // The one queued Cancel went to the first call, so this box gets the fake's OK and the check
    // lets the caller go on.
    EXPECT_EQ(WarnIfNoAssociation(services, nullptr, document, ""), CheckAnswer::GoOn);  // OK

    // Cleared once for both cases below, a shell result other than no association and the option
    // turned off, so the last expectation fails if either shows a box.
    boxes.shown.clear();
    EXPECT_EQ(WarnIfNoAssociation(services, nullptr, "/missing.zzz", ""), CheckAnswer::GoOn);
    bAssocWarning = false;
    EXPECT_EQ(WarnIfNoAssociation(services, nullptr, document, ""), CheckAnswer::GoOn);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProgramChecksTest, ThePreviewAsksTheShellForTheProgramThenTheDesktopForItsIcon) {
    const auto tool = dir.Write("bin/tool", "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_all);
    // The icon is filed under the bare path, so it is found only if "--now" is taken off before
    // the lookup.
    icons.icons[tool.string()] = "tool-icon";
    const auto icon = FindProgramIcon(services, icons, tool.string() + " --now", "");
    EXPECT_EQ(icon.executable, tool.string());
    EXPECT_EQ(icon.icon, "tool-icon");
    EXPECT_EQ(FindProgramIcon(services, icons, "/opt/plain", "").icon, "");

    // No program opens the document: the desktop is not asked.
    shell.results["/docs/letter.zzz"] = platform::kShellNoAssociation;
    // The counter already holds the lookups made above, so it is compared with its value from
    // before the call, not with zero.
    const int asked = icons.asked;
    const auto none = FindProgramIcon(services, icons, "/docs/letter.zzz", "");
    EXPECT_EQ(none.executable, "");
    EXPECT_EQ(none.icon, "");
    EXPECT_EQ(icons.asked, asked);
}

TEST_F(ProgramChecksTest, ThePreviewShowsNoMessageForAnUnbalancedQuote) {
    for (int paint = 0; paint < 3; ++paint) {
        // With no closing quote, everything after the opening one counts as the program, the
        // spaces and "-x" included.
        const auto icon = FindProgramIcon(services, icons, "\"/opt/my tool -x", "");
        EXPECT_EQ(icon.executable, "/opt/my tool -x");
    }
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
