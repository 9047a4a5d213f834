// Loaded into a program under test with LD_PRELOAD: time() gives the fixed
// moment TK_FAKE_TIME (seconds since 1970), so the program sees a clock that
// the machine's own clock cannot be set to. After TK_FAKE_TIME_CALLS readings
// it creates the file TK_FAKE_TIME_MARK, so a test can wait until the program
// has looked at the clock that often. Only time() is changed: the timers that
// drive the program keep the real clocks.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

long long Setting(const char* name, long long fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoll(value) : fallback;
}

}  // namespace

extern "C" time_t time(time_t* out) {
    static const long long fixed = Setting("TK_FAKE_TIME", 0);
    static const long long markAfter = Setting("TK_FAKE_TIME_CALLS", 0);
    static long long calls = 0;
    if (++calls == markAfter) {
        if (const char* mark = std::getenv("TK_FAKE_TIME_MARK")) {
            const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) ::close(fd);
        }
    }
    const auto now = static_cast<time_t>(fixed);
    if (out) *out = now;
    return now;
}
