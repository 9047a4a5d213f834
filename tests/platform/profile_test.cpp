/*
 * Checks reading and writing of keys in INI files, with each test working on files in its own
 * temporary folder. Reads match section and key without regard to case and fall back to the
 * caller's default when either is missing. Writes change or add one key and leave the other lines
 * as they were, which the tests prove by comparing the whole file afterwards. A write that cannot
 * be done returns false.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
                                "[Main]\nTime=250\nWord=abc\nMixed=12x\nNeg=-5\nPlus=+50\nEmpty=\n"
                                "Huge=99999999999\n[Other]\nTime=7\n");
    // The default of 100 stands in only for a missing key or section; a key that is there without
    // leading digits gives 0. A sign is not a digit, so -5 and +50 give 0 too, while 12x stops at
    // the x and gives 12. Huge does not wrap, which would give 1215752191 in 32 bits, but comes
    // back as -1.
    struct Row {
        const char* section;
        const char* key;
        int expected;
    } rows[] = {{"Main", "Time", 250},    {"MAIN", "time", 250},   {"Main", "Word", 0},
                {"Main", "Mixed", 12},    {"Main", "Neg", 0},      {"Main", "Plus", 0},
                {"Main", "Empty", 0},     {"Main", "Huge", -1},    {"Other", "Time", 7},
                {"Main", "Missing", 100}, {"Nowhere", "Time", 100}};
    for (const auto& row : rows)
        EXPECT_EQ(GetProfileInt(file, row.section, row.key, 100), row.expected)
            << row.section << "/" << row.key;
    EXPECT_EQ(GetProfileInt(dir / "none.ini", "Main", "Time", 100), 100);
}

// The last argument is a buffer size that counts the terminator, so size 2 leaves room for one
// character of "10". The default is cut the same way: "ENU" at size 3 gives "EN". Size 0 gives an
// empty text.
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
    // The folder "sub" does not exist yet, so the first write has to make it as well as the file.
    const auto file = dir / "sub" / "SCHEDULE.INI";
    ASSERT_TRUE(WriteProfileText(file, "SCHEDULE", "HideIcon", "1"));
    EXPECT_EQ(ReadFile(file), "[SCHEDULE]\nHideIcon=1\n");

    dir.Write("sub/SCHEDULE.INI",
              "; my settings\n[Other]\nX = 1\n\n[schedule]\nhideicon=1\nTime=100\n\n[Last]\nY=2\n");
    // The existing [schedule] and hideicon are found despite their case. The section line keeps
    // its spelling, while the key's line is written anew with the caller's.
    ASSERT_TRUE(WriteProfileText(file, "SCHEDULE", "HideIcon", "0"));
    // A new key goes after the last key of its section, before the blank line that parts it from
    // [Last]; a new section goes to the end of the file.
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
    // Read and execute still let the folder be entered, so it is creating the file that fails.
    std::filesystem::permissions(
        dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(WriteProfileText(dir / "A.INI", "s", "k", "v"));
}

TEST(Profile, LineEndsOfEveryKindReadAndWriteTheSame) {
    TempFolder dir;
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        const std::string e = eol;
        const auto file = dir.Write(
            "L.INI", "[Settings]" + e + "TimeTotal=600" + e + "[Strings]" + e + "A=b" + e);
        EXPECT_EQ(GetProfileInt(file, "Settings", "TimeTotal", 0), 600) << "end " << e.size();
        EXPECT_EQ(GetProfileText(file, "Strings", "A", "", 10), "b");
        // The added line must take the line end found in the file; a fixed one would leave mixed
        // ends behind.
        ASSERT_TRUE(WriteProfileText(file, "Settings", "Update", "5"));
        EXPECT_EQ(ReadFile(file), "[Settings]" + e + "TimeTotal=600" + e + "Update=5" + e +
                                      "[Strings]" + e + "A=b" + e)
            << "the file keeps its own line ends";
    }
}

// A settings file that is there but cannot be read keeps every key it holds:
// it is never replaced by one holding the written key alone.
TEST(ProfileWrite, LeavesAFileItCannotReadAlone) {
    TempFolder dir;
    // Permission bits do not stop root from reading, so a FIFO takes the place of the unreadable
    // file. It has no other end open, so a plain blocking open would hang the test.
    if (geteuid() == 0) {
        const auto fifo = dir / "FIFO.INI";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        EXPECT_EQ(GetProfileInt(fifo, "s", "k", 7), 7) << "a FIFO reads as a missing file";
        EXPECT_FALSE(WriteProfileText(fifo, "s", "k", "v"));
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
        return;
    }
    const auto file = dir.Write("LOCKED.INI", "[SCHEDULE]\nTime=50\n[Other]\nX=1\n");
    // With write permission left on, an open for writing would succeed: only the failed read can
    // hold the write back.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write);
    EXPECT_FALSE(WriteProfileText(file, "SCHEDULE", "HideIcon", "1"));
    // Unchanged permissions also show that no new file was put in its place; reading is then
    // allowed again to compare the content.
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_write);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(ReadFile(file), "[SCHEDULE]\nTime=50\n[Other]\nX=1\n");
}
