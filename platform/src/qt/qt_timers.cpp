#include "platform/qt/qt_timers.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

timespec FromMs(std::uint32_t ms) {
    return {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
}

/// Sets the timer to tick every `periodMs`: from now, or from the wall
/// clock's next whole second.
bool SetTime(int fd, std::uint32_t periodMs, bool onSecond) {
    itimerspec when{};
    when.it_interval = FromMs(periodMs);
    if (!onSecond) {
        when.it_value = when.it_interval;
        return timerfd_settime(fd, 0, &when, nullptr) == 0;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    when.it_value = {now.tv_sec + 1, 0};
    return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0;
}

}  // namespace

QtTimers::~QtTimers() {
    for (auto& [id, timer] : m_timers) {
        timer.notifier.reset();
        close(timer.fd);
    }
}

bool QtTimers::Start(int id, std::uint32_t periodMs) {
    return Arm(id, periodMs, false);
}

bool QtTimers::StartOnSecond(int id, std::uint32_t periodMs) {
    return Arm(id, periodMs, true);
}

bool QtTimers::Arm(int id, std::uint32_t periodMs, bool onSecond) {
    auto& timer = m_timers[id];
    if (timer.fd < 0) {
        // A relative time on this clock runs on the monotonic clock.
        timer.fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timer.fd < 0) {
            m_timers.erase(id);
            return false;
        }
        timer.notifier = std::make_unique<QSocketNotifier>(timer.fd, QSocketNotifier::Read);
        QObject::connect(timer.notifier.get(), &QSocketNotifier::activated,
                         [this, id] { Ready(id); });
    }
    timer.periodMs = PeriodWithinLimits(periodMs);
    timer.onSecond = onSecond;
    timer.armed = SetTime(timer.fd, timer.periodMs, onSecond);
    return timer.armed;
}

void QtTimers::Ready(int id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    Timer& timer = it->second;
    // Read first: the handler may run a nested loop, and an unread expiry
    // would wake that loop again and again. Expiries missed while a tick was
    // being handled make one tick.
    std::uint64_t expiries = 0;
    if (read(timer.fd, &expiries, sizeof expiries) == sizeof expiries) {
        if (timer.armed) m_onTick(id);
    } else if (errno == ECANCELED && timer.armed) {
        // The wall clock was set: a step back would hold the next tick off by
        // the size of the step.
        timer.armed = SetTime(timer.fd, timer.periodMs, timer.onSecond);
    }
}

void QtTimers::Stop(int id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end() || !it->second.armed) return;
    // Disarming also drops an expiry not yet read.
    const itimerspec off{};
    timerfd_settime(it->second.fd, 0, &off, nullptr);
    it->second.armed = false;
}

bool QtTimers::IsRunning(int id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second.armed;
}

bool QtTimers::IsOnSecond(int id) const {
    return IsRunning(id) && m_timers.at(id).onSecond;
}

int QtTimers::Period(int id) const {
    auto it = m_timers.find(id);
    return it == m_timers.end() ? -1 : static_cast<int>(it->second.periodMs);
}

}  // namespace platform
