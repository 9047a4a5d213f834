#pragma once
// How often entries recur: the frequency letters with their display names,
// the next occurrence after a run, and the catch-up of past times when a
// schedule is loaded. Steps are whole seconds (a day is 86400), so clock times
// move by the size of a daylight-saving change that lies between two runs;
// weekdays, days and months are taken in local time.

#include <array>
#include <cstdint>
#include <optional>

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

/// Weekdays: the first of t, t + 1 day, ... that falls on Monday to Friday
/// (local time). Month End: the last of t, t + 1 day, ... that lies in t's
/// month. Both step whole days of 86400 seconds and stop once past
/// 2147483647.
std::int64_t SkipWeekend(std::int64_t t);
std::int64_t WalkToMonthEnd(std::int64_t t);

/// The next run time after a run at `entry.tNextRun`, by the entry's letter.
/// Empty for Once and unknown letters, and when the advance would pass
/// 2147483647 (the entry then ends instead of wrapping to a past time).
std::optional<std::int32_t> NextRunAfter(const TimedEntry& entry);

/// After the current entry's successful launch (its row already removed):
/// adds it again at its next occurrence when that is not later than its end.
/// Does not reload the current entry.
void RebookAfterRun(RunList& runList);

/// Books an entry read from a file at `loadTime` (read once when the reading
/// began), given its next run, end and frequency letter: none for a Once
/// entry whose time the clock has passed and for any entry whose end the load
/// time has passed; for others the time it is booked for, a past time brought
/// forward to the first occurrence after the load time. `zone`: the zone
/// rules as read when the reading began.
std::optional<std::int32_t> BookLoadedEntry(std::int32_t nextRun, std::int32_t end, char frequency,
                                            std::int64_t loadTime, const platform::Clock& clock,
                                            const platform::LocalConverter& zone);

}  // namespace schedule
