// Loaded into a program under test with LD_PRELOAD: shifts the wall clock
// (time() and clock_gettime() of CLOCK_REALTIME) for that program alone. The
// other clocks are left alone.
//
// - TK_FAKE_TIME (seconds since 1970): the clock reads that at the first
//   reading and runs on from there, a moment the machine's own clock cannot
//   be set to.
// - TK_FAKE_TIME_CALLS and TK_FAKE_TIME_MARK: after that many readings the
//   file TK_FAKE_TIME_MARK is made, so a test can wait until the program has
//   looked at the clock that often.
// - TK_FAKE_TIME_STEP_FILE: a file holding a number of seconds, to set the
//   clock while the program runs. At its next reading after the file changed
//   (a new file renamed over it), the clock jumps to where it would be had
//   that many seconds been added from the start: -900 sets it back a quarter
//   of an hour. The value taken is then written to the same name with ".seen"
//   added, so the test can wait until the program's clock has moved.
//
// A wall-clock timer (timerfd) set to an absolute time of the shifted clock
// fires when the shifted clock reaches it, also across a step, as the kernel
// does when the clock is set: a step back holds it off by the size of the
// step. One set with TFD_TIMER_CANCEL_ON_SET is instead woken at once and
// its next read fails with ECANCELED; its program is expected to set it again.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);
using TimerCreate = int (*)(clockid_t, int);
using TimerSetTime = int (*)(int, int, const itimerspec*, itimerspec*);
using TimerGetTime = int (*)(int, itimerspec*);
using Read = ssize_t (*)(int, void*, size_t);
using Close = int (*)(int);

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long long Setting(const char* name, long long fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoll(value) : fallback;
}

int RealClock(clockid_t id, timespec* out) {
    static const auto real = Next<ClockGetTime>("clock_gettime");
    return real(id, out);
}

int RealSetTime(int fd, int flags, const itimerspec* value, itimerspec* old) {
    static const auto real = Next<TimerSetTime>("timerfd_settime");
    return real(fd, flags, value, old);
}

ssize_t RealRead(int fd, void* buffer, size_t size) {
    static const auto real = Next<Read>("read");
    return real(fd, buffer, size);
}

int RealClose(int fd) {
    static const auto real = Next<Close>("close");
    return real(fd);
}

struct WallTimer {
    bool absolute = false;  ///< last set to an absolute time
    bool cancelOnSet = false;
};

/// Everything below is guarded by g_mutex.
std::mutex g_mutex;
std::map<int, WallTimer> g_wallTimers;  ///< the timer descriptors on the wall clock
std::set<int> g_cancelled;              ///< timers whose next read gives ECANCELED
std::atomic<bool> g_anyCancelled{false};
long long g_step = 0;
struct stat g_stepFileSeen {};

/// Seconds added to the real wall clock by TK_FAKE_TIME.
long long StartShift() {
    static const long long shift = [] {
        timespec now{};
        RealClock(CLOCK_REALTIME, &now);
        return Setting("TK_FAKE_TIME", now.tv_sec) - now.tv_sec;
    }();
    return shift;
}

/// The step file's value when the file changed since last seen.
bool StepFileChanged(long long& value) {
    static const char* file = std::getenv("TK_FAKE_TIME_STEP_FILE");
    struct stat now {};
    if (!file || stat(file, &now) != 0) return false;
    if (now.st_ino == g_stepFileSeen.st_ino && now.st_size == g_stepFileSeen.st_size &&
        now.st_mtim.tv_sec == g_stepFileSeen.st_mtim.tv_sec &&
        now.st_mtim.tv_nsec == g_stepFileSeen.st_mtim.tv_nsec)
        return false;
    g_stepFileSeen = now;
    char text[32] = {};
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = RealRead(fd, text, sizeof text - 1);
    RealClose(fd);
    if (got <= 0) return false;
    value = std::atoll(text);
    const std::string seen = std::string(file) + ".seen";
    const int out = ::open(seen.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
        const std::string line = std::to_string(value) + "\n";
        [[maybe_unused]] const ssize_t wrote = ::write(out, line.data(), line.size());
        RealClose(out);
    }
    return true;
}

/// What setting the clock forward by `seconds` (back when negative) does to
/// the timers set to an absolute time.
void MoveTimers(long long seconds) {
    static const auto getTime = Next<TimerGetTime>("timerfd_gettime");
    for (const auto& [fd, timer] : g_wallTimers) {
        itimerspec left{};
        if (!timer.absolute || getTime(fd, &left) != 0) continue;
        if (left.it_value.tv_sec == 0 && left.it_value.tv_nsec == 0) continue;  // not set
        itimerspec moved = left;
        if (timer.cancelOnSet) {
            g_cancelled.insert(fd);
            g_anyCancelled = true;
            moved.it_value = {0, 1};
            RealSetTime(fd, 0, &moved, nullptr);
            continue;
        }
        timespec now{};
        RealClock(CLOCK_REALTIME, &now);
        moved.it_value.tv_sec = now.tv_sec + left.it_value.tv_sec - seconds;
        moved.it_value.tv_nsec = now.tv_nsec + left.it_value.tv_nsec;
        if (moved.it_value.tv_nsec >= 1000000000) {
            moved.it_value.tv_nsec -= 1000000000;
            ++moved.it_value.tv_sec;
        }
        // Passed already: due at once, as the kernel makes it.
        if (moved.it_value.tv_sec < now.tv_sec) moved.it_value = now;
        RealSetTime(fd, TFD_TIMER_ABSTIME, &moved, nullptr);
    }
}

/// Seconds added to the real wall clock; counts the readings.
long long Shift() {
    static const long long markAfter = Setting("TK_FAKE_TIME_CALLS", 0);
    const long long start = StartShift();
    std::lock_guard lock(g_mutex);
    static long long calls = 0;
    if (++calls == markAfter) {
        if (const char* mark = std::getenv("TK_FAKE_TIME_MARK")) {
            const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) RealClose(fd);
        }
    }
    if (long long step = 0; StepFileChanged(step) && step != g_step) {
        MoveTimers(step - g_step);
        g_step = step;
    }
    return start + g_step;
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
    static const auto real = Next<TimerCreate>("timerfd_create");
    const int fd = real(id, flags);
    std::lock_guard lock(g_mutex);
    g_cancelled.erase(fd);
    if (fd >= 0 && id == CLOCK_REALTIME)
        g_wallTimers[fd] = {};
    else
        g_wallTimers.erase(fd);
    return fd;
}

extern "C" int timerfd_settime(int fd, int flags, const itimerspec* value, itimerspec* old) {
    const bool absolute = (flags & TFD_TIMER_ABSTIME) && value &&
                          (value->it_value.tv_sec != 0 || value->it_value.tv_nsec != 0);
    const long long shift = absolute ? Shift() : 0;
    {
        std::lock_guard lock(g_mutex);
        g_cancelled.erase(fd);  // setting a timer again clears the clock's change
        auto timer = g_wallTimers.find(fd);
        if (timer == g_wallTimers.end()) return RealSetTime(fd, flags, value, old);
        timer->second = {absolute, absolute && (flags & TFD_TIMER_CANCEL_ON_SET) != 0};
    }
    if (!absolute) return RealSetTime(fd, flags, value, old);
    itimerspec real_value = *value;
    real_value.it_value.tv_sec -= static_cast<time_t>(shift);
    return RealSetTime(fd, flags, &real_value, old);
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    if (g_anyCancelled) {
        std::unique_lock lock(g_mutex);
        if (g_cancelled.erase(fd) != 0) {
            g_anyCancelled = !g_cancelled.empty();
            lock.unlock();
            RealRead(fd, buffer, size);  // the expiry that woke the program
            errno = ECANCELED;
            return -1;
        }
    }
    return RealRead(fd, buffer, size);
}

extern "C" int close(int fd) {
    {
        std::lock_guard lock(g_mutex);
        g_wallTimers.erase(fd);
        g_cancelled.erase(fd);
    }
    return RealClose(fd);
}
