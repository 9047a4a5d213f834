#pragma once
// Periodic timers of a window, known by their identifiers, and the periods a
// timer can run at.

#include <algorithm>
#include <cstdint>

namespace platform {

/// The shortest and longest periods of a timer, in milliseconds: 10 ms, and
/// 2^31 - 1 ms (about 24.8 days).
inline constexpr std::uint32_t kShortestPeriodMs = 10;
inline constexpr std::uint32_t kLongestPeriodMs = 2147483647;

/// `ms` brought within the limits above: a shorter period runs at the
/// shortest, a longer one at the longest.
constexpr std::uint32_t PeriodWithinLimits(std::int64_t ms) {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(ms, kShortestPeriodMs, kLongestPeriodMs));
}

class Timers {
  public:
    virtual ~Timers() = default;
    /// Starts timer `id` with a period in milliseconds (within the limits
    /// above), or restarts it with the new period when it runs already.
    /// False when the timer cannot be started.
    virtual bool Start(int id, std::uint32_t periodMs) = 0;
    /// As Start, but the ticks fall just after whole seconds of the wall
    /// clock: the first at the next whole second, then one every period from
    /// there (a period that is not whole seconds keeps its length). When the
    /// wall clock is set, back or forward, the ticks start again at its next
    /// whole second. Timers that cannot anchor their ticks run as Start would.
    virtual bool StartOnSecond(int id, std::uint32_t periodMs) { return Start(id, periodMs); }
    /// Stops timer `id`; stopping a timer that does not run does nothing.
    virtual void Stop(int id) = 0;
};

}  // namespace platform
