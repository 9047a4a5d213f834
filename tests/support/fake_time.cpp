// Loaded into a program under test with LD_PRELOAD: shifts the wall clock
// (time() and clock_gettime() of CLOCK_REALTIME) so that it
// reads TK_FAKE_TIME (seconds since 1970) at the first reading and runs on
// from there, a moment the machine's own clock cannot be set to. After
// TK_FAKE_TIME_CALLS readings it creates the file TK_FAKE_TIME_MARK, so a test
// can wait until the program has looked at the clock that often. The other
// clocks, which drive the program's timers, are left alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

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
