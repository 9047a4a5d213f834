/*
 * Checks how the program's settings are read from and written to an INI file. The tests that touch
 * a file each use their own temporary folder, so none sees another's settings. ReadOptions loads
 * the on/off options into fields, and the Flip and Set methods change a field and write the file
 * at once. A second ProgramSettings on the same path plays the part of a restart and shows that
 * the value really reached the disk. ReadTime and WriteTime work without a ReadOptions call before
 * them.
 */
#include "schedule/files/settings.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/support/temp_folder.h"

using schedule::ProgramSettings;
using testing_support::ReadFile;
using testing_support::TempFolder;

TEST(ProgramSettingsTest, DefaultsWithoutAFile) {
    TempFolder dir;
    ProgramSettings settings(dir / "SCHEDULE.INI");
    settings.ReadOptions();
    EXPECT_FALSE(settings.bHideIcon);
    EXPECT_TRUE(settings.bAssocWarning);
    EXPECT_EQ(settings.Rule(), schedule::DayRule::WholeDays);
    // 100 is the answer when there is no file; a Time value that is present but not a number gives
    // 0 instead, as TimeValues checks.
    EXPECT_EQ(settings.ReadTime(), 100u);
}

TEST(ProgramSettingsTest, OnlyTheFirstCharacterOfAnOptionCounts) {
    TempFolder dir;
    struct Row {
        const char* value;
        bool on;
    } rows[] = {{"1", true},     {"10", true}, {"yes", false},
                {"true", false}, {"", false},  {"0", false}};
    for (const auto& row : rows) {
        // The options have different defaults, so one value for all three shows that the text
        // decides: an empty AssociationWarning reads as off although a missing one reads as on.
        dir.Write("SCHEDULE.INI", std::string("[SCHEDULE]\nHideIcon=") + row.value +
                                      "\nAssociationWarning=" + row.value +
                                      "\nKeepTimeOfDay=" + row.value + "\n");
        ProgramSettings settings(dir / "SCHEDULE.INI");
        settings.ReadOptions();
        EXPECT_EQ(settings.bHideIcon, row.on) << row.value;
        EXPECT_EQ(settings.bAssocWarning, row.on) << row.value;
        EXPECT_EQ(settings.bKeepTimeOfDay, row.on) << row.value;
    }
}

TEST(ProgramSettingsTest, FlipsAreWrittenAndReadBack) {
    TempFolder dir;
    // Nothing has created the cfg folder, so the first flip must create it along with the file.
    ProgramSettings settings(dir / "cfg" / "SCHEDULE.INI");
    settings.ReadOptions();
    settings.FlipHideIcon();
    EXPECT_EQ(ReadFile(settings.File()), "[SCHEDULE]\nHideIcon=1\n");
    settings.FlipHideIcon();
    settings.FlipAssocWarning();
    // The warning starts on, so its first flip writes 0.
    EXPECT_EQ(ReadFile(settings.File()), "[SCHEDULE]\nHideIcon=0\nAssociationWarning=0\n");
    ProgramSettings restarted(settings.File());
    restarted.ReadOptions();
    EXPECT_FALSE(restarted.bHideIcon);
    EXPECT_FALSE(restarted.bAssocWarning);
}

TEST(ProgramSettingsTest, KeepTimeOfDayIsWrittenAmongTheOthersAndReadBack) {
    TempFolder dir;
    dir.Write("SCHEDULE.INI", "[SCHEDULE]\nTime=50\nHideIcon=1\n");
    ProgramSettings settings(dir / "SCHEDULE.INI");
    settings.ReadOptions();
    settings.SetKeepTimeOfDay(true);
    EXPECT_EQ(settings.Rule(), schedule::DayRule::KeepTimeOfDay);
    EXPECT_EQ(ReadFile(settings.File()), "[SCHEDULE]\nTime=50\nHideIcon=1\nKeepTimeOfDay=1\n");
    ProgramSettings restarted(settings.File());
    restarted.ReadOptions();
    EXPECT_EQ(restarted.Rule(), schedule::DayRule::KeepTimeOfDay);
    restarted.SetKeepTimeOfDay(false);
    EXPECT_EQ(ReadFile(settings.File()), "[SCHEDULE]\nTime=50\nHideIcon=1\nKeepTimeOfDay=0\n");
}

TEST(ProgramSettingsTest, TimeValues) {
    TempFolder dir;
    ProgramSettings settings(dir / "SCHEDULE.INI");
    for (const char* notANumber : {"abc", "-1", "+50"}) {
        dir.Write("SCHEDULE.INI", std::string("[SCHEDULE]\nTime=") + notANumber + "\n");
        EXPECT_EQ(settings.ReadTime(), 0u) << notANumber << ": a sign is not a digit";
    }
    settings.WriteTime(50);
    EXPECT_EQ(settings.ReadTime(), 50u);
    settings.WriteTime(4000000000u);  // beyond a signed number: still read whole
    EXPECT_EQ(settings.ReadTime(), 4000000000u);
}

TEST(ProgramSettingsTest, DialogFieldReadsAsUnsigned) {
    struct Row {
        const char* text;
        std::uint32_t value;
    } rows[] = {{"50", 50}, {"", 0},   {"abc", 0},   {"-5", 0},
                {"+5", 0},  {" 7", 7}, {"12ab", 12}, {"99999999999", 4294967295u}};
    // Reading stops at the first non-digit, so "12ab" gives 12, and a number too large for 32 bits
    // stops at 4294967295 instead of wrapping.
    for (const auto& row : rows)
        EXPECT_EQ(schedule::ParseUnsignedOrZero(row.text), row.value) << row.text;
}
