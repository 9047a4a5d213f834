/*
 * Checks the text form of a schedule entry: a line with two times, a frequency letter, a run mode
 * and the command, then the directory behind its mark, a print flag and the description. Fixed
 * cases format entries, read whole, short and damaged lines back and compare the fields. Two
 * tables cover the helpers that derive a description and a working directory from a command. The
 * last test sends generated entries through formatting and parsing and expects equal entries back.
 */
#include "schedule/core/entry.h"

#include <gtest/gtest.h>

#include <random>

using schedule::DefaultWorkingDirectory;
using schedule::DescriptionFromCommand;
using schedule::FormatEntryLine;
using schedule::LineForm;
using schedule::ParseEntryLine;
using schedule::TimedEntry;

namespace {

const std::string kMark(1, schedule::kDirectoryMark);

TimedEntry Notes() {
    return {835000001,     2082758399, 'D',    1, "C:\\WINDOWS\\NOTEPAD.EXE LIST.TXT",
            "C:\\WINDOWS", '0',        "Notes"};
}

}  // namespace

TEST(EntryLine, FormatsTheFullForm) {
    EXPECT_EQ(FormatEntryLine(Notes()),
              "835000001 2082758399 D 1 C:\\WINDOWS\\NOTEPAD.EXE LIST.TXT " + kMark +
                  "C:\\WINDOWS p0 dNotes");
    TimedEntry bare = Notes();
    // Empty texts still leave their markers in the line: the mark is followed at once by " p0 d",
    // which keeps the parts apart for the reader.
    bare.szDirectory.clear();
    bare.szDescription.clear();
    EXPECT_EQ(FormatEntryLine(bare),
              "835000001 2082758399 D 1 C:\\WINDOWS\\NOTEPAD.EXE LIST.TXT " + kMark + " p0 d");
    // Times are written unsigned.
    bare.tNextRun = -1;
    // As a 32-bit pattern, -1 reads 4294967295 unsigned; its ten digits and the blank make the
    // eleven characters compared.
    EXPECT_EQ(FormatEntryLine(bare).substr(0, 11), "4294967295 ");
}

TEST(EntryLine, EmptyDirectoryAndDescriptionReadBack) {
    TimedEntry e = Notes();
    e.szDirectory.clear();
    e.szDescription.clear();
    const auto back = ParseEntryLine(FormatEntryLine(e), LineForm::Full);
    EXPECT_EQ(back.szDirectory, "");
    // An empty description does not come back empty: the full form fills it from the command, and
    // a command holding a blank is taken over whole.
    EXPECT_EQ(back.szDescription, e.szCommand);  // the command holds a blank
}

TEST(EntryLine, ShortFormLeavesTheRestToTheReader) {
    // There is no mark here, so the command runs to the end of the line. Unlike the full form, the
    // short form leaves the description empty instead of deriving it.
    const auto e = ParseEntryLine("835000001 2082758399 O 1 C:\\APPS\\CALC.EXE  ", LineForm::Short);
    EXPECT_EQ(e.tNextRun, 835000001);
    EXPECT_EQ(e.tEnd, 2082758399);
    EXPECT_EQ(e.chFrequency, 'O');
    EXPECT_EQ(e.wRunMode, 1);
    EXPECT_EQ(e.szCommand, "C:\\APPS\\CALC.EXE  ");  // trailing blanks kept
    EXPECT_EQ(e.szDescription, "");
}

// Lines a damaged file may hold: every one reads without passing its end.
TEST(EntryLine, DamagedLinesReadAsDocumented) {
    // Parts that cannot be read get defaults: 0 for numbers, 'O' for the frequency, '0' for the
    // print flag and a description taken from the command. Times too large stop at 2147483647,
    // while the mode keeps its low 16 bits, so 65537 becomes 1. In "ab cd" neither time finds a
    // digit, 'a' is taken as the frequency and "b cd" is left as the command.
    struct Row {
        const char* name;
        std::string line;
        TimedEntry expected;
    } rows[] = {
        {"empty", "", {0, 0, 'O', 0, "", "", '0', ""}},
        {"numbers only", "12 34", {12, 34, 'O', 0, "", "", '0', ""}},
        {"no directory mark",
         "1 2 D 1 /bin/true p1 dX",
         {1, 2, 'D', 1, "/bin/true p1 dX", "", '0', "/bin/true p1 dX"}},
        {"no print marker",
         "1 2 D 1 /bin/true " + kMark + "/tmp dX",
         {1, 2, 'D', 1, "/bin/true", "/tmp dX", '0', "true"}},
        {"print marker at end",
         "1 2 D 1 /bin/true " + kMark + "/tmp p",
         {1, 2, 'D', 1, "/bin/true", "/tmp", '0', "true"}},
        {"no description marker",
         "1 2 D 1 /bin/true " + kMark + "/tmp p1",
         {1, 2, 'D', 1, "/bin/true", "/tmp", '1', "true"}},
        {"eleven digits",
         "99999999999 2147483648 W 65537 x " + kMark + " p0 dY",
         {2147483647, 2147483647, 'W', 1, "x", "", '0', "Y"}},
        {"letters for numbers", "ab cd", {0, 0, 'a', 0, "b cd", "", '0', "b cd"}},
        {"a mark without a blank before it is part of the command",
         "1 2 D 1 a" + kMark + "b " + kMark + "/d p1 dZ",
         {1, 2, 'D', 1, "a" + kMark + "b", "/d", '1', "Z"}},
        {"a mark right after the mode has no blank of the command before it",
         "1 2 D 1 " + kMark + "/d p1 dZ",
         {1, 2, 'D', 1, kMark + "/d p1 dZ", "", '0', kMark + "/d p1 dZ"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ParseEntryLine(row.line, LineForm::Full), row.expected) << row.name;
        // ParseEntryLine copies what ReadEntryLine reads in place: its texts
        // are parts of the line itself, never of a copy.
        const schedule::EntryLineView view = schedule::ReadEntryLine(row.line);
        const std::string_view line = row.line;
        for (const std::string_view part : {view.szCommand, view.szDirectory, view.szDescription}) {
            // An empty view need not point into the line, so the bounds check would mean nothing
            // for it.
            if (part.empty()) continue;
            EXPECT_TRUE(part.data() >= line.data() &&
                        part.data() + part.size() <= line.data() + line.size())
                << row.name << ": '" << part << "'";
        }
    }
}

TEST(EntryLine, DescriptionFromCommand) {
    // The results fit cutting at the dot before the folders: C:\OLD.DIR\TOOL becomes C:\OLD and
    // then OLD. A colon counts as a separator too.
    struct Row {
        const char* command;
        const char* expected;
    } rows[] = {
        {"C:\\WINDOWS\\NOTEPAD.EXE", "NOTEPAD"},
        {"C:\\TOOLS\\BACKUP.BAT /ALL", "C:\\TOOLS\\BACKUP.BAT /ALL"},
        {"C:\\DATA\\REPORT", "REPORT"},
        {"C:\\OLD.DIR\\TOOL", "OLD"},
        {"/usr/bin/gzip", "gzip"},
        {"/home/me/notes.txt", "notes"},
        {".profile", ".profile"},  // a leading dot is no extension
        {"\\TOOL.EXE", "\\TOOL"},  // a separator in front stays
        {"C:CALC.EXE", "CALC"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DescriptionFromCommand(row.command), row.expected) << row.command;
}

TEST(EntryLine, DefaultWorkingDirectory) {
    // The separator is dropped unless it is the first or third character: C:\NOTEPAD.EXE keeps
    // C:\, and /a/prog keeps /a/ by the same rule. A directory already given is left alone.
    struct Row {
        const char* command;
        const char* given;
        const char* expected;
    } rows[] = {
        {"C:\\WINDOWS\\NOTEPAD.EXE", "", "C:\\WINDOWS"},
        {"C:\\NOTEPAD.EXE", "", "C:\\"},
        {"C:CALC.EXE", "", "C"},
        {"CALC.EXE C:\\X\\Y", "", ""},  // only the first word counts
        {"/usr/bin/gzip -k file", "", "/usr/bin"},
        {"/gzip", "", "/"},
        {"/a/prog", "", "/a/"},  // three characters, as a drive's root is
        {"/usr/bin/gzip", "/tmp", "/tmp"},
    };
    for (const auto& row : rows) {
        std::string directory = row.given;
        DefaultWorkingDirectory(row.command, directory);
        EXPECT_EQ(directory, row.expected) << row.command;
    }
}

// Entries within the model survive a format and parse unchanged.
TEST(EntryLine, RoundTripOfGeneratedEntries) {
    // The fixed seed gives the same entries on each run, so a failure can be repeated.
    std::mt19937 random(20261216);
    // Blanks, 'd' and 'p' are included so that texts can imitate the markers.
    const std::string alphabet = "abcXYZ019 ./\\:-_\"'$;%&dpé";
    auto text = [&](std::size_t most) {
        std::string s;
        const auto n = random() % (most + 1);
        while (s.size() < n) s += alphabet[random() % alphabet.size()];
        return s;
    };
    const std::string letters = "OMFHDKWTE";
    for (int i = 0; i < 2000; ++i) {
        TimedEntry e;
        e.tNextRun = static_cast<std::int32_t>(random() % 2147483648u);
        e.tEnd = static_cast<std::int32_t>(random() % 2147483648u);
        e.chFrequency = letters[random() % letters.size()];
        e.wRunMode = static_cast<std::uint16_t>(random() % 8);
        e.szCommand = "x" + text(80);
        e.szDirectory = text(60);
        e.chPrint = random() % 2 ? '1' : '0';
        // The leading letter keeps the description from being empty; an empty one would be
        // replaced from the command and the entries would differ.
        e.szDescription = "y" + text(60);
        // Keep to the model: no " p" in the directory.
        for (auto at = e.szDirectory.find(" p"); at != std::string::npos;
             at = e.szDirectory.find(" p"))
            e.szDirectory[at] = '_';
        ASSERT_EQ(ParseEntryLine(FormatEntryLine(e), LineForm::Full), e) << FormatEntryLine(e);
    }
}
