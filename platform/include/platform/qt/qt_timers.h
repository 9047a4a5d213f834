#pragma once
// Window timers through Qt: each id is a kernel timer (timerfd) that Qt's
// event loop watches through a QSocketNotifier. A tick calls the handler with
// the id, also while a box or dialog runs its nested loop, that handler's own
// boxes included.
//
// A timer started on the second is set to absolute times of the wall clock,
// so its ticks stay on whole seconds while the clock is slewed or the machine
// sleeps, at one wake-up per period. The kernel says when the clock is set
// (TFD_TIMER_CANCEL_ON_SET): the expiry set before would then lie as far
// ahead as the clock went back, so the timer is set again from the next whole
// second of the new clock. Other timers count their period on a clock that is
// never set.

#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/timer.h"

namespace platform {

class QtTimers final : public Timers {
  public:
    explicit QtTimers(std::function<void(int id)> onTick) : m_onTick(std::move(onTick)) {}
    ~QtTimers() override;
    QtTimers(const QtTimers&) = delete;
    QtTimers& operator=(const QtTimers&) = delete;

    /// False when the system gives no more timers (every descriptor in use).
    bool Start(int id, std::uint32_t periodMs) override;
    bool StartOnSecond(int id, std::uint32_t periodMs) override;
    void Stop(int id) override;
    /// True while timer `id` runs; its period in milliseconds (-1: never started).
    bool IsRunning(int id) const;
    int Period(int id) const;
    /// True while timer `id` runs on whole seconds.
    bool IsOnSecond(int id) const;

  private:
    struct Timer {
        int fd = -1;
        std::unique_ptr<QSocketNotifier> notifier;
        std::uint32_t periodMs = 0;
        bool onSecond = false;
        bool armed = false;
    };
    bool Arm(int id, std::uint32_t periodMs, bool onSecond);
    void Ready(int id);

    std::function<void(int)> m_onTick;
    std::map<int, Timer> m_timers;
};

}  // namespace platform
