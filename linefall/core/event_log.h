#pragma once
// The event log: an append-only text file of time-stamped lines at two
// levels, error and detail, each switched on separately. Every Write opens,
// appends one line and closes the file, so nothing stays open between calls
// and another program can read the log at any time. It does not decide where
// the log lives: the caller sets m_strFileName.

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/message_box.h"

namespace linefall {

/// The two levels a line is written at.
inline constexpr int kLogError = 1;
inline constexpr int kLogDetail = 0;

class CEventLog {
  public:
    /// The program's one log starts without a clock: main hands it one
    /// (UseClock) before the first line.
    CEventLog() = default;
    /// Without boxes a file that cannot be opened is reported on standard
    /// error.
    explicit CEventLog(const platform::Clock& clock, platform::MessageBoxes* boxes = nullptr);

    /// Turns detail lines on.
    void EnableDetail() { m_bDetail = true; }
    /// What the time stamps read from now on.
    void UseClock(const platform::Clock& clock) { m_clock = &clock; }
    /// Where a failure to open the log is shown from now on.
    void UseBoxes(platform::MessageBoxes* boxes) { m_boxes = boxes; }

    /// Appends "<time stamp><level marker><text>\r\n" when `level` is on:
    /// kLogError (1) or kLogDetail (0); any other level is never written.
    /// Gives 0 when the line was written, when its level is off and when it
    /// could not be written (the file cannot be opened or made, or is no
    /// regular file), after the box "Error Opening Log" with the file name as
    /// caption; -1 when there is no file name or no clock. A missing file is
    /// created, and its folder with it.
    int Write(std::string_view text, int level);

    bool m_bErrors = false;     ///< error lines are written
    bool m_bDetail = false;     ///< detail lines are written
    bool m_bErrorSeen = false;  ///< an error line has been composed
    std::string m_strFileName;

  private:
    const platform::Clock* m_clock = nullptr;
    platform::MessageBoxes* m_boxes = nullptr;
};

/// The local time as "7/18/96 22:03:51": month, day and hour without leading
/// zeros, the year's last two digits, minutes and seconds as two digits.
std::string LogTimeStamp(std::int64_t time);

/// The program's one log.
extern CEventLog theLog;

}  // namespace linefall
