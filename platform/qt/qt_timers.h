#pragma once
// Window timers through Qt: each id is a QTimer; a tick calls the handler
// with the id, also while a box or dialog runs its nested loop.

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "platform/timer.h"

namespace platform {

class QtTimers final : public Timers {
  public:
    explicit QtTimers(std::function<void(int id)> onTick) : m_onTick(std::move(onTick)) {}
    /// Periods up to the timer's range (about 24 days) are used as given; a
    /// zero period ticks as often as the event loop allows.
    bool Start(int id, std::uint32_t periodMs) override;
    void Stop(int id) override;
    /// True while timer `id` runs; its period in milliseconds.
    bool IsRunning(int id) const;
    int Period(int id) const;

  private:
    std::function<void(int)> m_onTick;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

}  // namespace platform
