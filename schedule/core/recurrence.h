#pragma once
// How often entries recur: the frequency letters with their display names,
// the next occurrence after a run, and the catch-up of past times when a
// schedule is loaded. By default steps are whole seconds (a day is 86400), so
// clock times move by the size of a daylight-saving change that lies between
// two runs; with DayRule::KeepTimeOfDay the calendar frequencies keep their
// local time of day instead. Weekdays, days and months are taken in local
// time. Only the entry's absolute times are read and written: which rule
// books an entry is not part of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "schedule/core/entry.h"
#include "schedule/core/run_list.h"

namespace schedule {

struct FrequencyCode {
    char letter;
    const char* name;
};

/// The frequency list of the entry dialog, in its order.
inline constexpr std::array<FrequencyCode, 9> kFrequencyCodes{{
    {'O', "Once"},
    {'M', "Every Minute"},
    {'F', "Every 15 Minutes"},
    {'H', "Hourly"},
    {'D', "Daily"},
    {'K', "Weekdays"},
    {'W', "Weekly"},
    {'T', "Monthly"},
    {'E', "Month End"},
}};

/// The position of a letter in kFrequencyCodes, or -1.
int FrequencyPosition(char letter);

/// How Daily, Weekdays, Weekly, Monthly and Month End go from one run to the
/// next. Every Minute, Every 15 Minutes and Hourly are steps of 60, 900 and
/// 3600 seconds under either rule.
enum class DayRule {
    /// Steps of whole days of 86400 seconds: across a daylight-saving change
    /// the clock time of the runs moves by the size of the change, and a
    /// Monthly entry near midnight can skip a month or run twice on a date.
    WholeDays,
    /// The next calendar day (weekday, week, month, month end) at the local
    /// time of day of the entry's time. A time of day that a change skips on
    /// that date runs where platform::FromLocal puts a typed time in the gap
    /// (02:30 in a skip from 02:00 to 03:00 runs at 03:30); one that the
    /// clock shows twice runs once, at its first showing. The time of day is
    /// read from the time the entry holds, so after a run at a skipped time
    /// the entry keeps the time it ran at (03:30).
    KeepTimeOfDay,
};

/// Weekdays: the first of t, t + 1 day, ... that falls on Monday to Friday
/// (local time). Month End: the last of t, t + 1 day, ... that lies in t's
/// month. With WholeDays both step whole days of 86400 seconds and stop once
/// past 2147483647; with KeepTimeOfDay they give that day at t's local time of
/// day (-1 when it cannot be held).
std::int64_t SkipWeekend(std::int64_t t, DayRule rule = DayRule::WholeDays);
std::int64_t WalkToMonthEnd(std::int64_t t, DayRule rule = DayRule::WholeDays);

/// The next run time after a run at `entry.tNextRun`, by the entry's letter.
/// Empty for Once and unknown letters, and when the advance would pass
/// 2147483647 (the entry then ends instead of wrapping to a past time).
std::optional<std::int32_t> NextRunAfter(const TimedEntry& entry,
                                         DayRule rule = DayRule::WholeDays);

/// The run times of an entry as `rule` books them, at most `count`: its next
/// run, then each next occurrence while it is not later than the end. A Once
/// entry has its next run alone.
std::vector<std::int32_t> NextRunTimes(const TimedEntry& entry, std::size_t count, DayRule rule);

/// After the current entry's successful launch (its row already removed):
/// adds it again at its next occurrence when that is not later than its end.
/// Does not reload the current entry.
void RebookAfterRun(RunList& runList, DayRule rule = DayRule::WholeDays);

/// Books an entry read from a file at `loadTime` (read once when the reading
/// began), given its next run, end and frequency letter: none for a Once
/// entry whose time the clock has passed and for any entry whose end the load
/// time has passed; for others the time it is booked for, a past time brought
/// forward to the first occurrence after the load time (by `rule`). `zone`:
/// the zone rules as read when the reading began.
std::optional<std::int32_t> BookLoadedEntry(std::int32_t nextRun, std::int32_t end, char frequency,
                                            std::int64_t loadTime, const platform::Clock& clock,
                                            const platform::LocalConverter& zone,
                                            DayRule rule = DayRule::WholeDays);

}  // namespace schedule
