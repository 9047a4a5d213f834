#include "schedule/core/recurrence.h"

namespace schedule {
namespace {

constexpr std::int64_t kDay = 86400;

/// Seconds of a fixed step, or 0 for letters that walk by calendar.
std::int64_t FixedPeriod(char letter) {
    switch (letter) {
        case 'M':
            return 60;
        case 'F':
            return 900;
        case 'H':
            return 3600;
        case 'D':
            return kDay;
        case 'W':
            return 7 * kDay;
        default:
            return 0;
    }
}

bool IsRecurring(char letter) {
    return letter != 'O' && FrequencyPosition(letter) >= 0;
}

platform::LocalFields Local(std::int64_t time) {
    platform::LocalFields fields;
    platform::ToLocal(time, fields);
    return fields;
}

bool IsWeekend(std::int64_t time) {
    const int weekday = Local(time).weekday;
    return weekday == 0 || weekday == 6;
}

// Each walk stops once the time passes the largest time: the caller then ends
// the entry, and no walk can run on without end.
std::int64_t WalkToDay(std::int64_t t, int day) {
    while (t <= platform::kTimeMax && Local(t).day != day) t += kDay;
    return t;
}

std::optional<std::int32_t> Checked(std::int64_t t) {
    if (t < 0 || t > platform::kTimeMax) return std::nullopt;
    return static_cast<std::int32_t>(t);
}

}  // namespace

std::int64_t SkipWeekend(std::int64_t t) {
    while (t <= platform::kTimeMax && IsWeekend(t)) t += kDay;
    return t;
}

std::int64_t WalkToMonthEnd(std::int64_t t) {
    const int month = Local(t).month;
    while (t + kDay <= platform::kTimeMax && Local(t + kDay).month == month) t += kDay;
    return t;
}

int FrequencyPosition(char letter) {
    for (std::size_t i = 0; i < kFrequencyCodes.size(); ++i)
        if (kFrequencyCodes[i].letter == letter) return static_cast<int>(i);
    return -1;
}

std::optional<std::int32_t> NextRunAfter(const TimedEntry& entry) {
    const std::int64_t t = entry.tNextRun;
    switch (entry.chFrequency) {
        case 'M':
        case 'F':
        case 'H':
        case 'D':
        case 'W':
            return Checked(t + FixedPeriod(entry.chFrequency));
        case 'K':
            return Checked(SkipWeekend(t + kDay));
        case 'T':
            return Checked(WalkToDay(t + kDay, Local(t).day));
        case 'E':
            return Checked(WalkToMonthEnd(t + kDay));
        default:
            return std::nullopt;
    }
}

void RebookAfterRun(RunList& runList) {
    TimedEntry entry = runList.CurrentEntry();
    if (!IsRecurring(entry.chFrequency)) return;
    const auto next = NextRunAfter(entry);
    if (!next || *next > entry.tEnd) return;
    entry.tNextRun = *next;
    runList.AddEntry(entry);
}

void BookLoadedEntry(RunList& runList, TimedEntry entry, std::int64_t loadTime,
                     const platform::Clock& clock) {
    if (entry.chFrequency == 'O' && ScheduleTime(clock.Now()) > entry.tNextRun) return;
    if (loadTime > entry.tEnd) return;
    std::int64_t t = entry.tNextRun;
    if (t < loadTime && IsRecurring(entry.chFrequency)) {
        const char letter = entry.chFrequency;
        const std::int64_t period = FixedPeriod(letter) ? FixedPeriod(letter) : kDay;
        const std::int64_t q = (loadTime - t) / period;
        const int oldDay = letter == 'T' ? Local(t).day : 0;
        t += period * (q + 1);
        if (letter == 'K') t = SkipWeekend(t);
        if (letter == 'T') t = WalkToDay(t, oldDay);
        if (letter == 'E' && t <= platform::kTimeMax) t = WalkToMonthEnd(t);
    }
    const auto booked = Checked(t);
    if (!booked) return;
    entry.tNextRun = *booked;
    runList.AddSortedLine(FormatEntryLine(entry));
}

}  // namespace schedule
