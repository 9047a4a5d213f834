#pragma once
// Window timers through Qt: each id is a QTimer; a tick calls the handler
// with the id, also while a box or dialog runs its nested loop, that handler's
// own boxes included.
//
// A timer started on the second is a timer of the wall clock (timerfd) that
// the event loop watches: its ticks stay on whole seconds whatever the clock
// does (slewed, set, or the machine suspended), at one wake-up per period.
// Where Qt's loop runs on GLib's main context (as it does by default), the
// timerfd is a source of that context and its tick calls the handler straight
// from the loop's dispatch, without an event through the application; other
// loops watch it through a QSocketNotifier.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/timer.h"

namespace platform {

class QtTimers final : public Timers {
  public:
    explicit QtTimers(std::function<void(int id)> onTick) : m_onTick(std::move(onTick)) {}
    ~QtTimers() override;
    QtTimers(const QtTimers&) = delete;
    QtTimers& operator=(const QtTimers&) = delete;

    /// Periods up to the timer's range (about 24 days) are used as given; a
    /// zero period ticks as often as the event loop allows.
    bool Start(int id, std::uint32_t periodMs) override;
    bool StartOnSecond(int id, std::uint32_t periodMs) override;
    void Stop(int id) override;
    /// True while timer `id` runs; its period in milliseconds.
    bool IsRunning(int id) const;
    int Period(int id) const;
    /// True while timer `id` runs on whole seconds.
    bool IsOnSecond(int id) const;

  private:
    struct FdSource;  ///< a GLib source that watches a timerfd
    struct WallTimer {
        int fd = -1;
        std::unique_ptr<QSocketNotifier> notifier;
        FdSource* source = nullptr;  ///< instead of the notifier, on GLib's loop
        std::uint32_t periodMs = 0;
        bool armed = false;
    };
    void WatchWallTimer(int id, WallTimer& timer);
    void WallTimerReady(int id);
    void StopWallTimer(int id);
    void PostTick(int id);

    std::function<void(int)> m_onTick;
    QObject m_context;        ///< posted ticks go with the timers
    std::set<int> m_waiting;  ///< ids whose tick is posted and not yet handled
    std::map<int, std::unique_ptr<QTimer>> m_timers;
    std::map<int, WallTimer> m_wallTimers;
};

}  // namespace platform
