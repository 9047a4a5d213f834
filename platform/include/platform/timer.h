#pragma once
// Periodic timers of a window, known by their identifiers.

#include <cstdint>

namespace platform {

class Timers {
  public:
    virtual ~Timers() = default;
    /// Starts timer `id` with a period in milliseconds, or restarts it with the
    /// new period when it runs already. False when the timer cannot be started.
    virtual bool Start(int id, std::uint32_t periodMs) = 0;
    /// As Start, but the ticks fall just after whole seconds of the wall
    /// clock: the first at the next whole second, then one every period from
    /// there (a period that is not whole seconds keeps its length). A timer
    /// that cannot be anchored runs as Start would run it.
    virtual bool StartOnSecond(int id, std::uint32_t periodMs) { return Start(id, periodMs); }
    /// Stops timer `id`; stopping a timer that does not run does nothing.
    virtual void Stop(int id) = 0;
};

}  // namespace platform
