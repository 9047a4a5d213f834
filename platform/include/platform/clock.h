#pragma once
// The clock and local calendar conversions that the programs use instead of
// reading the system time themselves, so tests can set the time.

#include <cstdint>

namespace platform {

/// The largest time the programs keep: 2038-01-19 03:14:07 UTC.
inline constexpr std::int32_t kTimeMax = 2147483647;

/// Gives the current time in whole seconds since 1970-01-01 00:00 UTC.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t Now() const = 0;
};

/// The system's wall clock.
class SystemClock final : public Clock {
  public:
    std::int64_t Now() const override;
};

/// A clock that stays where it is set; for tests and benchmarks.
class SetClock final : public Clock {
  public:
    explicit SetClock(std::int64_t now = 0) : m_now(now) {}
    std::int64_t Now() const override { return m_now; }
    void Set(std::int64_t now) { m_now = now; }
    void Advance(std::int64_t seconds) { m_now += seconds; }

  private:
    std::int64_t m_now;
};

/// Local calendar fields of a time, in the time zone of the process (TZ).
struct LocalFields {
    int year = 1970;  ///< in full, 1996
    int month = 1;    ///< 1 to 12
    int day = 1;      ///< 1 to 31
    int hour = 0;     ///< 0 to 23
    int minute = 0;
    int second = 0;
    int weekday = 4;  ///< 0 Sunday to 6 Saturday
};

/// Converts a time to local calendar fields, with the zone rules as they are
/// now (a changed TZ or /etc/localtime shows at once). False when the time
/// cannot be converted (the fields are then left as they were).
bool ToLocal(std::int64_t time, LocalFields& fields);

/// Converts many times as ToLocal does, with the zone rules read once, when
/// the converter is made: for a whole list, or a walk over many days. Keeps
/// nothing of its own; a zone changed after it was made shows in the next
/// converter or ToLocal.
class LocalConverter {
  public:
    LocalConverter();
    bool ToLocal(std::int64_t time, LocalFields& fields) const;
};

/// The number of days of `month` (1 to 12) in `year`, by the Gregorian rules.
int DaysInMonth(int year, int month);

/// Converts local calendar fields to a time, normalising out-of-range fields
/// (day 31 of April is 1 May, minute 75 a quarter past the next hour), with
/// daylight saving decided by the zone's rules. A wall time that occurs twice
/// (when daylight saving ends) gives its first occurrence; one that does not
/// occur (skipped when it begins) is moved past the change by the length of
/// the skip (02:30 in a skip from 02:00 to 03:00 gives 03:30). Gives -1 when
/// the result lies outside 0 to kTimeMax or cannot be converted.
std::int64_t FromLocal(int year, int month, int day, int hour, int minute, int second);

}  // namespace platform
