#include "platform/qt/qt_timers.h"

#include <limits>

namespace platform {

bool QtTimers::Start(int id, std::uint32_t periodMs) {
    if (periodMs > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) return false;
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { m_onTick(id); });
    }
    timer->start(static_cast<int>(periodMs));
    return timer->isActive();
}

void QtTimers::Stop(int id) {
    if (auto it = m_timers.find(id); it != m_timers.end()) it->second->stop();
}

bool QtTimers::IsRunning(int id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int QtTimers::Period(int id) const {
    auto it = m_timers.find(id);
    return it == m_timers.end() ? -1 : it->second->interval();
}

}  // namespace platform
