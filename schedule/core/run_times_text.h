#pragma once
// The texts that show when an entry runs next: the tool tip of its line in
// the main list and the entry dialog's line of next runs. Dates and times are
// in the user's format (DateTimeText), as in the display lines. Only texts:
// the times come from the recurrence rules.

#include <cstdint>
#include <string>
#include <vector>

#include "schedule/core/display_list.h"
#include "schedule/core/entry.h"
#include "schedule/core/recurrence.h"

namespace schedule {

/// How many next runs the texts show.
inline constexpr std::size_t kShownRuns = 3;

/// "<date> at <time>" of a time, as a display line shows it; empty when the
/// time cannot be converted.
std::string RunTimeText(std::int64_t time, const DateTimeText& text);

/// "Next runs: <run>, <run>, <run>", "Next run: <run>" for one, and "Next
/// runs: none" for none.
std::string NextRunsText(const std::vector<std::int32_t>& times, const DateTimeText& text);

/// The tool tip of an entry's line, a line each: "Command Line: ...",
/// "Frequency: Daily" (the letter itself when it is not a known one), "Ends:
/// <date> at <time>", and its next runs as `rule` books them.
std::string EntryToolTip(const TimedEntry& entry, DayRule rule, const DateTimeText& text);

}  // namespace schedule
