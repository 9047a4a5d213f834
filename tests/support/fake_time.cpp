// Loaded into a program under test with LD_PRELOAD: shifts the wall clock
// (time() and clock_gettime() of CLOCK_REALTIME) so that it
// reads TK_FAKE_TIME (seconds since 1970) at the first reading and runs on
// from there, a moment the machine's own clock cannot be set to. After
// TK_FAKE_TIME_CALLS readings it creates the file TK_FAKE_TIME_MARK, so a test
// can wait until the program has looked at the clock that often. A wall-clock
// timer (timerfd) set to an absolute time of the shifted clock fires when the
// shifted clock reaches it. The other clocks are left alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);
using TimerCreate = int (*)(clockid_t, int);
using TimerSetTime = int (*)(int, int, const itimerspec*, itimerspec*);

/// The timer descriptors that run on the wall clock.
std::mutex g_mutex;
std::set<int> g_wallTimers;

long long Setting(const char* name, long long fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoll(value) : fallback;
}

int RealClock(clockid_t id, timespec* out) {
    static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real(id, out);
}

/// Seconds added to the real wall clock; counts the readings.
long long Shift() {
    static const long long shift = [] {
        timespec now{};
        RealClock(CLOCK_REALTIME, &now);
        return Setting("TK_FAKE_TIME", now.tv_sec) - now.tv_sec;
    }();
    static const long long markAfter = Setting("TK_FAKE_TIME_CALLS", 0);
    static long long calls = 0;
    if (++calls == markAfter) {
        if (const char* mark = std::getenv("TK_FAKE_TIME_MARK")) {
            const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) ::close(fd);
        }
    }
    return shift;
}

}  // namespace

extern "C" int clock_gettime(clockid_t id, timespec* out) {
    const int result = RealClock(id, out);
    if (result == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE))
        out->tv_sec += static_cast<time_t>(Shift());
    return result;
}

extern "C" time_t time(time_t* out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (out) *out = now.tv_sec;
    return now.tv_sec;
}

extern "C" int timerfd_create(clockid_t id, int flags) {
    static const auto real = reinterpret_cast<TimerCreate>(dlsym(RTLD_NEXT, "timerfd_create"));
    const int fd = real(id, flags);
    std::lock_guard lock(g_mutex);
    if (fd >= 0 && id == CLOCK_REALTIME)
        g_wallTimers.insert(fd);
    else
        g_wallTimers.erase(fd);
    return fd;
}

extern "C" int timerfd_settime(int fd, int flags, const itimerspec* value, itimerspec* old) {
    static const auto real = reinterpret_cast<TimerSetTime>(dlsym(RTLD_NEXT, "timerfd_settime"));
    bool wall = false;
    {
        std::lock_guard lock(g_mutex);
        wall = g_wallTimers.count(fd) != 0;
    }
    if (!wall || !(flags & TFD_TIMER_ABSTIME) || !value ||
        (value->it_value.tv_sec == 0 && value->it_value.tv_nsec == 0))
        return real(fd, flags, value, old);
    itimerspec real_value = *value;
    real_value.it_value.tv_sec -= static_cast<time_t>(Shift());
    return real(fd, flags, &real_value, old);
}
