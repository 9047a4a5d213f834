// The run log's lines: written and read back whatever their fields hold,
// older lines still read, and the end of a log file read whole lines only.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/run_log.h"
#include "tests/support/temp_folder.h"

using platform::ParseRunLogLine;
using platform::RunLogEvent;
using platform::RunLogRecord;
using testing_support::TempFolder;

namespace {

// Parsed lines must carry this exact shape of date and time, so one stamp serves both the lines
// and the records they are compared with.
constexpr const char* kStamp = "2026-12-17 08:30:00";

RunLogRecord Record(std::string name, std::string program, std::string what,
                    std::string entryLine = "") {
    return {kStamp, std::move(name), std::move(program), std::move(what), std::move(entryLine)};
}

}  // namespace

// A tab parts the fields and a line end parts the records, so neither may survive inside a name or
// program: "a\tb\nc" is read back as "a b c". The entry's line comes last and may keep its tabs,
// but its line ends become spaces as well.
TEST(RunLogLines, AreReadBackAsWritten) {
    struct Row {
        const char* name;
        RunLogRecord written;
        RunLogRecord read;
    };
    // The hex escape ends at the slash, which is no hex digit, so \x12 is a single control byte
    // that must come back unchanged.
    const std::string entry = "835000001 2082758399 O 3 C:\\DOS\\X.COM\t/Y \x12/srv p0 dCopy";
    const Row rows[] = {
        {"a start", Record("Nightly backup", "/usr/bin/rsync", "started"),
         Record("Nightly backup", "/usr/bin/rsync", "started")},
        {"a failure with its entry's line, tabs and all",
         Record("Copy", "C:\\DOS\\X.COM", "File not found", entry),
         Record("Copy", "C:\\DOS\\X.COM", "File not found", entry)},
        {"tabs and line ends inside fields",
         Record("a\tb\nc", "/x\ty", "File not found\r", "1 2\n3"),
         Record("a b c", "/x y", "File not found ", "1 2 3")},
        {"empty fields", Record("", "", "started"), Record("", "", "started")},
    };
    for (const auto& row : rows) {
        const auto line = platform::RunLogLine(row.written);
        EXPECT_EQ(line.find('\n'), std::string::npos) << row.name;
        // RunLogLine leaves out the stamp, so it is put in front here, with a tab, before the line
        // is parsed.
        EXPECT_EQ(ParseRunLogLine(std::string(kStamp) + "\t" + line), row.read) << row.name;
    }
}

// Four fields are enough, and the missing entry line is read as empty. Fewer fields, a T between
// date and time or a two-digit year make the line unreadable as a record.
TEST(RunLogLines, OlderLinesAreReadAndOthersAreNot) {
    EXPECT_EQ(ParseRunLogLine("2026-12-17 08:30:00\tNightly\t/bin/gone\tFile not found"),
              Record("Nightly", "/bin/gone", "File not found"));
    for (const char* line : {"", "garbage", "2026-12-17 08:30:00", "2026-12-17 08:30:00\tname",
                             "2026-12-17 08:30:00\tname\tprogram", "2026-12-17T08:30:00\ta\tb\tc",
                             "26-12-17 08:30:00\ta\tb\tc"})
        EXPECT_EQ(ParseRunLogLine(line), std::nullopt) << line;
}

TEST(RunLogLines, TellStartsEndsAndFailuresApart) {
    struct Row {
        const char* what;
        RunLogEvent event;
    };
    // The whole text has to match for an end: a missing number, words after it or a wrong signal
    // name in brackets turn it into a failure. A signal without a name, such as 64, still counts.
    const Row rows[] = {
        {"started", RunLogEvent::Started},
        {"exited with status 3", RunLogEvent::Ended},
        {"killed by signal 15 (SIGTERM)", RunLogEvent::Ended},
        {"killed by signal 64", RunLogEvent::Ended},
        {"File not found", RunLogEvent::Failed},
        {"Error Launching Program (Unable to find terminal required for application)",
         RunLogEvent::Failed},
        {"exited with status ", RunLogEvent::Failed},
        {"exited with status 3 now", RunLogEvent::Failed},
        {"killed by signal 9 (oops)", RunLogEvent::Failed},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::EventOf(Record("n", "p", row.what)), row.event) << row.what;
    // The words for an end are read as an end.
    for (const platform::ProgramEnd end :
         {platform::ProgramEnd{false, 3}, {true, 15}, {true, 64}}) {
        const auto text = platform::ProgramEndText(end);
        EXPECT_EQ(platform::EventOf(Record("n", "p", text)), RunLogEvent::Ended) << text;
    }
    // A plain exit with status 0 has no text at all.
    EXPECT_EQ(platform::ProgramEndText({false, 0}), "");
    EXPECT_EQ(platform::ProgramEndText({true, 15}), "killed by signal 15 (SIGTERM)");
}

TEST(RunLogLines, TheTailHoldsWholeLinesOnly) {
    TempFolder dir;
    // The file is 29 bytes long, and its last 10 have no line end yet, so they are left out even
    // when the whole file is read.
    const auto log = dir.Write("run.log", "first\nsecond\nthird\nbeing writ");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Row {
        const char* name;
        std::filesystem::path file;
        std::size_t maxBytes;
        std::vector<std::string> lines;
    };
    // A limit of 20 starts the read at byte 9, inside "second", and that remainder is dropped. A
    // limit of 23 starts at byte 6, exactly where "second" begins, so the line must be kept. The
    // last 5 bytes hold no line end and give nothing. What is not a regular file gives an empty
    // list, as a missing one does.
    const Row rows[] = {
        {"whole file", log, 1000, {"first", "second", "third"}},
        {"cut inside a line", log, 20, {"third"}},
        {"cut at a line's start", log, 23, {"second", "third"}},
        {"less than a line", log, 5, {}},
        {"missing", dir / "none.log", 1000, {}},
        {"a FIFO is not waited for", dir / "fifo", 1000, {}},
        {"a folder", dir.Path(), 1000, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::ReadRunLogTail(row.file, row.maxBytes), row.lines) << row.name;
}
