#include "platform/clock.h"

#include <ctime>
#include <optional>

namespace platform {

std::int64_t SystemClock::Now() const {
    // The precise clock: the coarse one behind time() still shows the last
    // second for a few milliseconds after a new one began, just when a timer
    // set on the second wakes the program.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
}

namespace {

/// ToLocal with the zone rules as last read.
bool ConvertToLocal(std::int64_t time, LocalFields& fields) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return false;
    fields.year = tm.tm_year + 1900;
    fields.month = tm.tm_mon + 1;
    fields.day = tm.tm_mday;
    fields.hour = tm.tm_hour;
    fields.minute = tm.tm_min;
    fields.second = tm.tm_sec;
    fields.weekday = tm.tm_wday;
    return true;
}

}  // namespace

bool ToLocal(std::int64_t time, LocalFields& fields) {
    // localtime_r reads the zone rules once in a process. tzset reads them
    // again when TZ has changed or, with TZ unset, when /etc/localtime has (a
    // stat tells), so a new zone shows at the next conversion.
    tzset();
    return ConvertToLocal(time, fields);
}

LocalConverter::LocalConverter() {
    tzset();
}

bool LocalConverter::ToLocal(std::int64_t time, LocalFields& fields) const {
    return ConvertToLocal(time, fields);
}

namespace {

bool SameWallTime(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

}  // namespace

std::int64_t FromLocal(int year, int month, int day, int hour, int minute, int second) {
    std::tm wall{};
    wall.tm_year = year - 1900;
    wall.tm_mon = month - 1;
    wall.tm_mday = day;
    wall.tm_hour = hour;
    wall.tm_min = minute;
    wall.tm_sec = second;
    // Normalise the fields first (day 31 of April, minute 75) without any zone.
    const std::time_t asUtc = timegm(&wall);
    if (asUtc == static_cast<std::time_t>(-1) || gmtime_r(&asUtc, &wall) == nullptr) return -1;

    // Try the wall time as standard and as daylight time. mktime alone, asked
    // to decide (tm_isdst -1), answers an ambiguous time from what it was last
    // asked, so the same typed time could give two results.
    std::optional<std::time_t> valid;
    std::optional<std::time_t> latest;
    for (const int isDst : {0, 1}) {
        std::tm tm = wall;
        tm.tm_isdst = isDst;
        const std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1)) continue;
        if (!latest || t > *latest) latest = t;
        std::tm back{};
        if (localtime_r(&t, &back) == nullptr || !SameWallTime(back, wall)) continue;
        if (!valid || t < *valid) valid = t;
    }
    // A time the clock shows twice (the hour repeated when daylight saving
    // ends) is its first showing; a time the clock skips (the hour lost when it
    // begins) is read with the offset before the change, so it lands as far
    // past the change as it was typed past it (02:30 in a gap from 02:00 to
    // 03:00 is 03:30).
    const std::optional<std::time_t> t = valid ? valid : latest;
    if (!t || *t < 0 || *t > kTimeMax) return -1;
    return static_cast<std::int64_t>(*t);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace platform
