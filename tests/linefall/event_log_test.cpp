// The event log: line format, levels, creation and the open failure.

#include "linefall/core/event_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/fake_boxes.h"
#include "tests/support/temp_folder.h"

using linefall::CEventLog;
using linefall::kLogDetail;
using linefall::kLogError;
using linefall::LogTimeStamp;
using platform::FromLocal;
using testing_support::FakeBoxes;
using testing_support::ReadFile;
using testing_support::TempFolder;

namespace {

// Each test builds its own fixture, so log files and shown boxes never carry over between tests.
// The clock and boxes are declared before the log because it is constructed from them, and members
// are built in declaration order.
struct LogFixture {
    platform::SetClock clock{FromLocal(1996, 7, 18, 22, 3, 51)};
    FakeBoxes boxes;
    CEventLog log{clock, &boxes};
    TempFolder dir;

    // The name may include folders; the fixture only joins the path and creates none of them,
    // leaving that to the log's first write.
    explicit LogFixture(const std::string& name = "linefall.log") {
        log.m_strFileName = (dir / name).string();
    }
    std::string Contents() const { return ReadFile(log.m_strFileName); }
};

}  // namespace

TEST(EventLog, TimeStampHasNoLeadingZerosButInMinutesAndSeconds) {
    EXPECT_EQ(LogTimeStamp(FromLocal(1996, 7, 18, 22, 3, 51)), "7/18/96 22:03:51");
    EXPECT_EQ(LogTimeStamp(FromLocal(2005, 12, 1, 9, 5, 0)), "12/1/05 9:05:00");
    EXPECT_EQ(LogTimeStamp(FromLocal(2000, 1, 2, 0, 0, 9)), "1/2/00 0:00:09");
}

TEST(EventLog, DetailLinesAreAppendedToANewFileWithCrLf) {
    LogFixture f("state/linefall/linefall.log");  // neither file nor folder exists yet
    f.log.EnableDetail();
    EXPECT_EQ(f.log.Write("Connected to Office", kLogDetail), 0);
    // 22:03:51 plus 9 seconds carries into the minute, so the next stamps read 22:04:00.
    f.clock.Advance(9);
    EXPECT_EQ(f.log.Write("Disconnected", kLogDetail), 0);
    // An empty text still yields a full line, which ends in the blank after the marker.
    EXPECT_EQ(f.log.Write("", kLogDetail), 0);
    EXPECT_EQ(f.Contents(),
              "7/18/96 22:03:51 DETAIL Connected to Office\r\n"
              "7/18/96 22:04:00 DETAIL Disconnected\r\n"
              "7/18/96 22:04:00 DETAIL \r\n");
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(EventLog, KeepsWhatTheFileHeld) {
    LogFixture f;
    f.dir.Write("linefall.log", "earlier line\r\n");
    f.log.EnableDetail();
    f.log.Write("later", kLogDetail);
    EXPECT_EQ(f.Contents(), "earlier line\r\n7/18/96 22:03:51 DETAIL later\r\n");
}

TEST(EventLog, LevelsThatAreOffTouchNothing) {
    LogFixture f;
    EXPECT_EQ(f.log.Write("detail while off", kLogDetail), 0);
    f.log.EnableDetail();
    EXPECT_EQ(f.log.Write("error while only detail is on", kLogError), 0);
    // Levels 2 and -1 match neither switch; -1 is tried with both on, so a plain "anything else is
    // an error" branch would show up here.
    EXPECT_EQ(f.log.Write("unknown level", 2), 0);
    f.log.m_bErrors = true;
    EXPECT_EQ(f.log.Write("unknown level", -1), 0);
    EXPECT_FALSE(std::filesystem::exists(f.log.m_strFileName));
    // The error written above came while errors were off, so it must not be noted either.
    EXPECT_FALSE(f.log.m_bErrorSeen);
}

TEST(EventLog, ErrorLinesHaveTheirMarkerAndAreNoted) {
    LogFixture f;
    f.log.m_bErrors = true;
    EXPECT_EQ(f.log.Write("Line dropped", kLogError), 0);
    // Two blanks follow ERROR, so its text starts in the same column as after the longer DETAIL.
    EXPECT_EQ(f.Contents(), "7/18/96 22:03:51 ERROR  Line dropped\r\n");
    EXPECT_TRUE(f.log.m_bErrorSeen);
}

TEST(EventLog, NoFileNameGivesMinusOneQuietly) {
    LogFixture f;
    f.log.m_strFileName.clear();
    EXPECT_EQ(f.log.Write("x", kLogDetail), 0);  // level off comes first
    f.log.EnableDetail();
    EXPECT_EQ(f.log.Write("x", kLogDetail), -1);
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(EventLog, AFileThatCannotBeOpenedIsReportedEachTime) {
    LogFixture f("blocker/linefall.log");
    // A regular file in the folder's place makes creation fail even for root, whom permission bits
    // would not stop.
    f.dir.Write("blocker", "a file where the folder should be");
    f.log.EnableDetail();
    // The result is 0 although nothing was written; only the box reports this failure, while -1
    // stands for a missing file name.
    EXPECT_EQ(f.log.Write("first", kLogDetail), 0);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, "Error Opening Log");
    EXPECT_EQ(f.boxes.shown[0].caption, f.log.m_strFileName);
    EXPECT_EQ(f.boxes.shown[0].modality, platform::MbModality::Task);

    // Once the way is clear the next call writes.
    std::filesystem::remove(f.dir / "blocker");
    EXPECT_EQ(f.log.Write("second", kLogDetail), 0);
    EXPECT_EQ(f.boxes.shown.size(), 1u);
    // The line that failed is not kept for later: only "second" is in the file.
    EXPECT_EQ(f.Contents(), "7/18/96 22:03:51 DETAIL second\r\n");
}
