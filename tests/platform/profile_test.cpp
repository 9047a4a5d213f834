#include "platform/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

using platform::GetProfileInt;
using platform::GetProfileText;
using platform::WriteProfileText;
using testing_support::ReadFile;
using testing_support::TempFolder;

TEST(ProfileInt, ReadsLeadingNumberOrDefault) {
    TempFolder dir;
    const auto file = dir.Write("A.INI",
                                "[Main]\nTime=250\nWord=abc\nMixed=12x\nNeg=-5\nEmpty=\n"
                                "[Other]\nTime=7\n");
    struct Row {
        const char* section;
        const char* key;
        int expected;
    } rows[] = {{"Main", "Time", 250}, {"MAIN", "time", 250},    {"Main", "Word", 0},
                {"Main", "Mixed", 12}, {"Main", "Neg", -5},      {"Main", "Empty", 0},
                {"Other", "Time", 7},  {"Main", "Missing", 100}, {"Nowhere", "Time", 100}};
    for (const auto& row : rows)
        EXPECT_EQ(GetProfileInt(file, row.section, row.key, 100), row.expected)
            << row.section << "/" << row.key;
    EXPECT_EQ(GetProfileInt(dir / "none.ini", "Main", "Time", 100), 100);
}

TEST(ProfileText, CutsToBufferAndTrims) {
    TempFolder dir;
    const auto file = dir.Write("A.INI", "[s]\r\nName =  HideIcon value \r\nOne=10\r\n");
    EXPECT_EQ(GetProfileText(file, "S", "NAME", "", 100), "HideIcon value");
    EXPECT_EQ(GetProfileText(file, "s", "One", "0", 2), "1");  // room for one character
    EXPECT_EQ(GetProfileText(file, "s", "Gone", "ENU", 3), "EN");
    EXPECT_EQ(GetProfileText(file, "s", "One", "x", 0), "");
}

TEST(ProfileWrite, CreatesFileAndKeepsOtherLines) {
    TempFolder dir;
    const auto file = dir / "sub" / "SCHEDULE.INI";
    ASSERT_TRUE(WriteProfileText(file, "SCHEDULE", "HideIcon", "1"));
    EXPECT_EQ(ReadFile(file), "[SCHEDULE]\nHideIcon=1\n");

    dir.Write("sub/SCHEDULE.INI",
              "; my settings\n[Other]\nX = 1\n\n[schedule]\nhideicon=1\nTime=100\n\n[Last]\nY=2\n");
    ASSERT_TRUE(WriteProfileText(file, "SCHEDULE", "HideIcon", "0"));
    ASSERT_TRUE(WriteProfileText(file, "SCHEDULE", "AssociationWarning", "1"));
    ASSERT_TRUE(WriteProfileText(file, "New", "K", "v"));
    EXPECT_EQ(ReadFile(file),
              "; my settings\n[Other]\nX = 1\n\n[schedule]\nHideIcon=0\nTime=100\n"
              "AssociationWarning=1\n\n[Last]\nY=2\n[New]\nK=v\n");
    EXPECT_EQ(GetProfileInt(file, "schedule", "HIDEICON", 5), 0);
}

TEST(ProfileWrite, FailsInUnwritableFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    TempFolder dir;
    std::filesystem::permissions(
        dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(WriteProfileText(dir / "A.INI", "s", "k", "v"));
}
