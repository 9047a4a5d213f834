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

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

/// The first date not before year-month-day (as a count of days) whose day
/// of the month is `wanted`, skipping months that have no such day.
std::int64_t FirstDateWithDay(int year, int month, int day, int wanted) {
    if (day > wanted || DaysInMonth(year, month) < wanted) {
        do {
            if (++month > 12) month = 1, ++year;
        } while (DaysInMonth(year, month) < wanted);
    }
    return Calendar::DayNumber(year, month, wanted);
}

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
        const std::int64_t wanted = FirstDateWithDay(here.year, here.month, here.day, day);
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
                  DaysInMonth(from.year, from.month) - from.day + 1,
                  [&](std::int64_t k) { return calendar.Local(t + k * kDay).month != from.month; });
    return t + (out - 1) * kDay;
}

// With the time of day kept, an entry runs on dates given by its letter, each
// at the local time of day of the entry's time; platform::FromLocal turns a
// date and that time into the moment (a skipped time moved past the change,
// a repeated one at its first showing). Dates are counts of days, as
// Calendar::DayNumber gives them, so no step depends on the zone.

/// The calendar date of a count of days from 1970-01-01 (the inverse of
/// Calendar::DayNumber).
struct Date {
    int year, month, day;
};
Date DateOf(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;  // March is 0
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month,
            static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1)};
}

/// 0 Sunday to 6 Saturday: 1970-01-01 was a Thursday.
int WeekdayOf(std::int64_t days) {
    return static_cast<int>((days % 7 + 11) % 7);
}

bool IsWeekend(int weekday) {
    return weekday == 0 || weekday == 6;
}

/// What the calendar frequencies keep of an entry's time.
struct Anchor {
    std::int64_t date;  ///< the local date, as a count of days
    int hour, minute, second;
    int weekday;  ///< Weekly
    int day;      ///< Monthly
};
Anchor AnchorOf(const Calendar& calendar, std::int64_t t) {
    const auto local = calendar.Local(t);
    return {Calendar::DayNumber(local.year, local.month, local.day),
            local.hour,
            local.minute,
            local.second,
            local.weekday,
            local.day};
}

/// The first date after `after` on which an entry anchored so runs.
std::int64_t NextRunDate(char letter, const Anchor& anchor, std::int64_t after) {
    const std::int64_t next = after + 1;
    switch (letter) {
        case 'W':
            return next + (anchor.weekday - WeekdayOf(next) + 7) % 7;
        case 'K': {
            std::int64_t date = next;
            while (IsWeekend(WeekdayOf(date))) ++date;
            return date;
        }
        case 'T': {
            const Date from = DateOf(next);
            return FirstDateWithDay(from.year, from.month, from.day, anchor.day);
        }
        case 'E': {
            // The last day of the month in which the next day falls.
            const Date from = DateOf(next);
            return Calendar::DayNumber(from.year, from.month, DaysInMonth(from.year, from.month));
        }
        default:  // 'D'
            return next;
    }
}

/// The moment of `date` at the anchor's time of day; -1 past the largest time.
std::int64_t MomentOn(std::int64_t date, const Anchor& anchor) {
    const Date d = DateOf(date);
    return platform::FromLocal(d.year, d.month, d.day, anchor.hour, anchor.minute, anchor.second);
}

bool IsCalendarLetter(char letter) {
    return letter == 'D' || letter == 'K' || letter == 'W' || letter == 'T' || letter == 'E';
}

std::optional<std::int32_t> NextOnCalendar(const Calendar& calendar, char letter, std::int64_t t) {
    const Anchor anchor = AnchorOf(calendar, t);
    return Checked(MomentOn(NextRunDate(letter, anchor, anchor.date), anchor));
}

/// The first run after `loadTime` of an entry anchored at `t` (before it).
std::optional<std::int32_t> FirstOnCalendarAfter(const Calendar& calendar, char letter,
                                                 std::int64_t t, std::int64_t loadTime) {
    const Anchor anchor = AnchorOf(calendar, t);
    // A date two days before the load time's holds no run after it: a moment
    // lies on its own date, or a day later where a change skips a whole day.
    const auto load = calendar.Local(loadTime);
    std::int64_t date =
        std::max(anchor.date, Calendar::DayNumber(load.year, load.month, load.day) - 2);
    for (;;) {
        date = NextRunDate(letter, anchor, date);
        const std::int64_t moment = MomentOn(date, anchor);
        if (moment < 0 || moment > loadTime) return Checked(moment);
    }
}

}  // namespace

std::int64_t SkipWeekend(std::int64_t t, DayRule rule) {
    const Calendar calendar;
    if (rule == DayRule::WholeDays) return SkipWeekend(calendar, t);
    const Anchor anchor = AnchorOf(calendar, t);
    if (!IsWeekend(anchor.weekday)) return t;
    return MomentOn(NextRunDate('K', anchor, anchor.date), anchor);
}

std::int64_t WalkToMonthEnd(std::int64_t t, DayRule rule) {
    const Calendar calendar;
    if (rule == DayRule::WholeDays) return WalkToMonthEnd(calendar, t);
    const Anchor anchor = AnchorOf(calendar, t);
    const Date date = DateOf(anchor.date);
    if (date.day == DaysInMonth(date.year, date.month)) return t;
    return MomentOn(NextRunDate('E', anchor, anchor.date), anchor);
}

int FrequencyPosition(char letter) {
    for (std::size_t i = 0; i < kFrequencyCodes.size(); ++i)
        if (kFrequencyCodes[i].letter == letter) return static_cast<int>(i);
    return -1;
}

std::optional<std::int32_t> NextRunAfter(const TimedEntry& entry, DayRule rule) {
    const std::int64_t t = entry.tNextRun;
    if (rule == DayRule::KeepTimeOfDay && IsCalendarLetter(entry.chFrequency))
        return NextOnCalendar(Calendar(), entry.chFrequency, t);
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

std::vector<std::int32_t> NextRunTimes(const TimedEntry& entry, std::size_t count, DayRule rule) {
    std::vector<std::int32_t> times;
    if (count == 0) return times;
    times.push_back(entry.tNextRun);
    TimedEntry next = entry;
    while (times.size() < count) {
        const auto after = NextRunAfter(next, rule);
        if (!after || *after > entry.tEnd) break;
        next.tNextRun = *after;
        times.push_back(*after);
    }
    return times;
}

void RebookAfterRun(RunList& runList, DayRule rule) {
    TimedEntry entry = runList.CurrentEntry();
    if (!IsRecurring(entry.chFrequency)) return;
    const auto next = NextRunAfter(entry, rule);
    if (!next || *next > entry.tEnd) return;
    entry.tNextRun = *next;
    runList.AddEntry(entry);
}

std::optional<std::int32_t> BookLoadedEntry(std::int32_t nextRun, std::int32_t end, char frequency,
                                            std::int64_t loadTime, const platform::Clock& clock,
                                            const platform::LocalConverter& zone, DayRule rule) {
    if (frequency == 'O' && ScheduleTime(clock.Now()) > nextRun) return std::nullopt;
    if (loadTime > end) return std::nullopt;
    std::int64_t t = nextRun;
    if (t < loadTime && rule == DayRule::KeepTimeOfDay && IsCalendarLetter(frequency))
        return FirstOnCalendarAfter(Calendar(zone), frequency, t, loadTime);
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
