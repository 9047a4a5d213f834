#include "platform/qt/qt_timers.h"

#include <glib.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <cstdint>
#include <ctime>
#include <limits>

namespace platform {
namespace {

constexpr std::uint32_t kLongestPeriodMs = std::numeric_limits<int>::max();

timespec FromMs(std::uint32_t ms) {
    return {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
}

/// True when this thread's Qt loop is an iteration of GLib's main context.
bool LoopRunsOnGlib() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib");
}

}  // namespace

struct QtTimers::FdSource {
    GSource base;  // first: GLib hands the dispatch this address
    QtTimers* timers;
    int id;

    static gboolean Dispatch(GSource* source, GSourceFunc, gpointer) {
        auto* self = reinterpret_cast<FdSource*>(source);
        self->timers->WallTimerReady(self->id);
        return G_SOURCE_CONTINUE;
    }
};

QtTimers::~QtTimers() {
    for (auto& [id, timer] : m_wallTimers) {
        timer.notifier.reset();
        if (timer.source) {
            g_source_destroy(&timer.source->base);
            g_source_unref(&timer.source->base);
        }
        close(timer.fd);
    }
}

void QtTimers::WatchWallTimer(int id, WallTimer& timer) {
    if (!LoopRunsOnGlib()) {
        timer.notifier = std::make_unique<QSocketNotifier>(timer.fd, QSocketNotifier::Read);
        QObject::connect(timer.notifier.get(), &QSocketNotifier::activated,
                         [this, id] { WallTimerReady(id); });
        return;
    }
    // Only the fd is polled: no prepare or check of its own.
    static GSourceFuncs funcs{nullptr, nullptr, &FdSource::Dispatch, nullptr, nullptr, nullptr};
    GSource* source = g_source_new(&funcs, sizeof(FdSource));
    auto* watch = reinterpret_cast<FdSource*>(source);
    watch->timers = this;
    watch->id = id;
    g_source_add_unix_fd(source, timer.fd, G_IO_IN);
    // Ticks go on in a loop nested in the tick's own handler (its boxes).
    g_source_set_can_recurse(source, TRUE);
    GMainContext* context = g_main_context_ref_thread_default();
    g_source_attach(source, context);
    g_main_context_unref(context);
    timer.source = watch;
}

void QtTimers::WallTimerReady(int id) {
    // Read first: the handler may run a nested loop, and an unread expiry
    // would wake that loop again and again.
    auto it = m_wallTimers.find(id);
    if (it == m_wallTimers.end()) return;
    std::uint64_t expiries = 0;
    if (read(it->second.fd, &expiries, sizeof expiries) != sizeof expiries) return;
    // Expiries missed while a tick was being handled make one tick. Handled
    // here, without a posted call: the fd, unlike a QTimer, is served again
    // in a loop nested in its own handler, and a second trip through the loop
    // would cost every tick a wake-up.
    if (it->second.armed) m_onTick(id);
}

bool QtTimers::Start(int id, std::uint32_t periodMs) {
    if (periodMs > kLongestPeriodMs) return false;
    StopWallTimer(id);
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { PostTick(id); });
    }
    timer->start(static_cast<int>(periodMs));
    return timer->isActive();
}

bool QtTimers::StartOnSecond(int id, std::uint32_t periodMs) {
    if (periodMs > kLongestPeriodMs) return false;
    auto& timer = m_wallTimers[id];
    if (timer.fd < 0) {
        timer.fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timer.fd < 0) {
            m_wallTimers.erase(id);
            return Start(id, periodMs);
        }
        WatchWallTimer(id, timer);
    }
    if (auto plain = m_timers.find(id); plain != m_timers.end()) plain->second->stop();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec when{};
    when.it_value = {now.tv_sec + 1, 0};
    // A zero period would never tick again: the shortest the loop allows.
    when.it_interval = FromMs(periodMs == 0 ? 1 : periodMs);
    if (timerfd_settime(timer.fd, TFD_TIMER_ABSTIME, &when, nullptr) != 0) {
        StopWallTimer(id);
        return Start(id, periodMs);
    }
    timer.periodMs = periodMs;
    timer.armed = true;
    return true;
}

void QtTimers::PostTick(int id) {
    // Qt holds a QTimer back while its own timeout runs, so a handler that
    // opened a box there would stop that timer until the box is closed. A
    // QTimer's tick is therefore handled as a posted call, after the timeout
    // returned; one waiting call per timer is enough.
    if (!m_waiting.insert(id).second) return;
    QMetaObject::invokeMethod(
        &m_context,
        [this, id] {
            m_waiting.erase(id);
            // A timer stopped after the tick was posted gives no more ticks.
            if (IsRunning(id)) m_onTick(id);
        },
        Qt::QueuedConnection);
}

void QtTimers::StopWallTimer(int id) {
    auto it = m_wallTimers.find(id);
    if (it == m_wallTimers.end() || !it->second.armed) return;
    // Disarming also drops an expiry not yet read.
    const itimerspec off{};
    timerfd_settime(it->second.fd, 0, &off, nullptr);
    it->second.armed = false;
}

void QtTimers::Stop(int id) {
    if (auto it = m_timers.find(id); it != m_timers.end()) it->second->stop();
    StopWallTimer(id);
}

bool QtTimers::IsRunning(int id) const {
    auto it = m_timers.find(id);
    return (it != m_timers.end() && it->second->isActive()) || IsOnSecond(id);
}

bool QtTimers::IsOnSecond(int id) const {
    auto it = m_wallTimers.find(id);
    return it != m_wallTimers.end() && it->second.armed;
}

int QtTimers::Period(int id) const {
    if (IsOnSecond(id)) return static_cast<int>(m_wallTimers.at(id).periodMs);
    auto it = m_timers.find(id);
    return it == m_timers.end() ? -1 : it->second->interval();
}

}  // namespace platform
