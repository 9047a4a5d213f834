#include "schedule/core/recurrence.h"

#include <algorithm>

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

/// Local calendar fields, with the zone rules read once for a whole walk.
class Calendar {
  public:
    platform::LocalFields Local(std::int64_t time) const {
        platform::LocalFields fields;
        m_zone.ToLocal(time, fields);
        return fields;
    }
    /// The local date of a time as one number that grows with the date.
    int Date(std::int64_t time) const {
        const auto f = Local(time);
        return DateNumber(f.year, f.month, f.day);
    }
    static int DateNumber(int year, int month, int day) { return (year * 16 + month) * 32 + day; }

  private:
    platform::LocalConverter m_zone;
};

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The walks step whole days of 86400 seconds, and stop once the time passes
// the largest time: the caller then ends the entry, and no walk runs on
// without end.
//
// A step moves the local date forward by one day, or by none or two where the
// zone's offset changes (it never changes by a whole day backwards), so the
// local date never goes back along a walk. The walks use this to halve their
// way to the step they want instead of looking at every day: the step found
// is the one the day-by-day walk stops at.

/// The steps a walk from `t` can take without passing the largest time.
std::int64_t StepsWithin(std::int64_t t) {
    return t > platform::kTimeMax ? -1 : (platform::kTimeMax - t) / kDay;
}

/// The first of `t`, t + 1 day, ... whose local day of the month is `day`, or
/// the first past the largest time when none up to it is.
std::int64_t WalkToDay(const Calendar& calendar, std::int64_t t, int day) {
    const std::int64_t last = StepsWithin(t);
    std::int64_t step = 0;
    while (step <= last) {
        // The first date from this step's date on that has that day.
        const auto here = calendar.Local(t + step * kDay);
        if (here.day == day) return t + step * kDay;
        int year = here.year, month = here.month;
        if (here.day > day || DaysInMonth(year, month) < day) {
            do {
                if (++month > 12) month = 1, ++year;
            } while (DaysInMonth(year, month) < day);
        }
        const int wanted = Calendar::DateNumber(year, month, day);
        // The first step whose date is not before it: the date itself, or a
        // later one where a change of offset skipped that date.
        std::int64_t low = step + 1, high = last + 1;
        while (low < high) {
            const std::int64_t middle = low + (high - low) / 2;
            if (calendar.Date(t + middle * kDay) < wanted)
                low = middle + 1;
            else
                high = middle;
        }
        step = low;
    }
    return t + step * kDay;
}

std::optional<std::int32_t> Checked(std::int64_t t) {
    if (t < 0 || t > platform::kTimeMax) return std::nullopt;
    return static_cast<std::int32_t>(t);
}

std::int64_t SkipWeekend(const Calendar& calendar, std::int64_t t) {
    auto weekend = [&](std::int64_t time) {
        const int weekday = calendar.Local(time).weekday;
        return weekday == 0 || weekday == 6;
    };
    while (t <= platform::kTimeMax && weekend(t)) t += kDay;
    return t;
}

std::int64_t WalkToMonthEnd(const Calendar& calendar, std::int64_t t) {
    // The last step still in t's month; a month is left within 40 steps and
    // not come back to for months.
    const int month = calendar.Local(t).month;
    std::int64_t low = 0, high = std::min<std::int64_t>(StepsWithin(t), 40);
    while (low < high) {
        const std::int64_t middle = high - (high - low) / 2;
        if (calendar.Local(t + middle * kDay).month == month)
            low = middle;
        else
            high = middle - 1;
    }
    return t + low * kDay;
}

}  // namespace

std::int64_t SkipWeekend(std::int64_t t) {
    return SkipWeekend(Calendar(), t);
}

std::int64_t WalkToMonthEnd(std::int64_t t) {
    return WalkToMonthEnd(Calendar(), t);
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
        case 'T': {
            const Calendar calendar;
            return Checked(WalkToDay(calendar, t + kDay, calendar.Local(t).day));
        }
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

std::optional<std::int32_t> BookLoadedEntry(std::int32_t nextRun, std::int32_t end, char frequency,
                                            std::int64_t loadTime, const platform::Clock& clock) {
    if (frequency == 'O' && ScheduleTime(clock.Now()) > nextRun) return std::nullopt;
    if (loadTime > end) return std::nullopt;
    std::int64_t t = nextRun;
    if (t < loadTime && IsRecurring(frequency)) {
        const std::int64_t period = FixedPeriod(frequency) ? FixedPeriod(frequency) : kDay;
        const std::int64_t q = (loadTime - t) / period;
        const Calendar calendar;
        const int oldDay = frequency == 'T' ? calendar.Local(t).day : 0;
        t += period * (q + 1);
        if (frequency == 'K') t = SkipWeekend(calendar, t);
        if (frequency == 'T') t = WalkToDay(calendar, t, oldDay);
        if (frequency == 'E' && t <= platform::kTimeMax) t = WalkToMonthEnd(calendar, t);
    }
    return Checked(t);
}

}  // namespace schedule
