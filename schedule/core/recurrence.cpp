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
    Calendar() = default;
    explicit Calendar(const platform::LocalConverter& zone) : m_zone(zone) {}

    platform::LocalFields Local(std::int64_t time) const {
        platform::LocalFields fields;
        m_zone.ToLocal(time, fields);
        return fields;
    }
    /// The local date of a time as a count of days.
    std::int64_t Date(std::int64_t time) const {
        const auto f = Local(time);
        return DayNumber(f.year, f.month, f.day);
    }
    /// Days from 1970-01-01 to a date of the Gregorian calendar.
    static std::int64_t DayNumber(std::int64_t year, int month, int day) {
        year -= month <= 2;
        const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
        const std::int64_t yearOfEra = year - era * 400;
        const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + dayOfEra - 719468;
    }

  private:
    platform::LocalConverter m_zone;
};

// The walks step whole days of 86400 seconds, and stop once the time passes
// the largest time: the caller then ends the entry, and no walk runs on
// without end.
//
// A step moves the local date forward by one day, or by none or two where the
// zone's offset changes (it never changes by a whole day backwards), so the
// local date never goes back along a walk. The walks use this: they look
// first at the step a walk without changes of offset would stop at, and
// otherwise halve their way there; either way the step found is the one a
// walk looking at every day stops at.

/// The steps a walk from `t` can take without passing the largest time.
std::int64_t StepsWithin(std::int64_t t) {
    return t > platform::kTimeMax ? -1 : (platform::kTimeMax - t) / kDay;
}

/// The first step from `low` to `high` at which `reached` holds, given that
/// it holds at `high` and at every step after one where it holds; `guess` is
/// looked at first.
template <class Reached>
std::int64_t FirstStep(std::int64_t low, std::int64_t high, std::int64_t guess, Reached&& reached) {
    if (guess >= low && guess < high && reached(guess) && (guess == low || !reached(guess - 1)))
        return guess;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (reached(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

/// The first of `t`, t + 1 day, ... whose local day of the month is `day`, or
/// the first past the largest time when none up to it is.
std::int64_t WalkToDay(const Calendar& calendar, std::int64_t t, int day) {
    const std::int64_t last = StepsWithin(t);
    std::int64_t step = 0;
    while (step <= last) {
        // The first date after this step's date that has that day.
        const auto here = calendar.Local(t + step * kDay);
        if (here.day == day) return t + step * kDay;
        int year = here.year, month = here.month;
        if (here.day > day || platform::DaysInMonth(year, month) < day) {
            do {
                if (++month > 12) month = 1, ++year;
            } while (platform::DaysInMonth(year, month) < day);
        }
        const std::int64_t wanted = Calendar::DayNumber(year, month, day);
        const std::int64_t ahead = wanted - Calendar::DayNumber(here.year, here.month, here.day);
        // The first step whose date is not before it: the date itself, or a
        // later one where a change of offset skipped that date.
        step = FirstStep(step + 1, last + 1, step + ahead,
                         [&](std::int64_t k) { return calendar.Date(t + k * kDay) >= wanted; });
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
    // The last step still in t's month: the step before the first one out of
    // it. A month is left within 40 steps and not come back to for months.
    const auto from = calendar.Local(t);
    const std::int64_t out =
        FirstStep(1, std::min<std::int64_t>(StepsWithin(t), 40) + 1,
                  platform::DaysInMonth(from.year, from.month) - from.day + 1,
                  [&](std::int64_t k) { return calendar.Local(t + k * kDay).month != from.month; });
    return t + (out - 1) * kDay;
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
                                            std::int64_t loadTime, const platform::Clock& clock,
                                            const platform::LocalConverter& zone) {
    if (frequency == 'O' && ScheduleTime(clock.Now()) > nextRun) return std::nullopt;
    if (loadTime > end) return std::nullopt;
    std::int64_t t = nextRun;
    if (t < loadTime && IsRecurring(frequency)) {
        const std::int64_t period = FixedPeriod(frequency) ? FixedPeriod(frequency) : kDay;
        const std::int64_t q = (loadTime - t) / period;
        const Calendar calendar(zone);
        const int oldDay = frequency == 'T' ? calendar.Local(t).day : 0;
        t += period * (q + 1);
        if (frequency == 'K') t = SkipWeekend(calendar, t);
        if (frequency == 'T') t = WalkToDay(calendar, t, oldDay);
        if (frequency == 'E' && t <= platform::kTimeMax) t = WalkToMonthEnd(calendar, t);
    }
    return Checked(t);
}

}  // namespace schedule
