#include "platform/clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace platform {

std::int64_t SystemClock::Now() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}

namespace {

/// Reads the zone rules again when TZ has changed, and at most once a second
/// otherwise (a new /etc/localtime is seen then). tzset reads the zone file
/// whenever TZ is unset, which would cost a file read for every conversion.
void RefreshZone() {
    static std::optional<std::string> lastTz;
    static std::chrono::steady_clock::time_point lastRead;
    static bool read = false;
    const char* tz = std::getenv("TZ");
    const std::optional<std::string> current = tz ? std::optional<std::string>(tz) : std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (read && current == lastTz && now - lastRead < std::chrono::seconds(1)) return;
    tzset();
    lastTz = current;
    lastRead = now;
    read = true;
}

}  // namespace

bool ToLocal(std::int64_t time, LocalFields& fields) {
    RefreshZone();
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

std::int64_t FromLocal(int year, int month, int day, int hour, int minute, int second) {
    RefreshZone();
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return -1;
    if (t < 0 || t > kTimeMax) return -1;
    return static_cast<std::int64_t>(t);
}

}  // namespace platform
