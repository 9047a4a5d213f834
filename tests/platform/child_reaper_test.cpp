// The reaper with the process short of descriptors: children it has no
// descriptor for are found by its sweep, and a poll that fails outright
// neither stops the reaping nor spins. Each case runs in a process of its
// own, whose descriptor limit it lowers.

#include "platform/child_reaper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

/// Runs `test` in a child process and gives its exit status: 0 when every
/// watched child was reported, else how many were not.
template <class Test>
int InOwnProcess(Test test) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(test());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

/// A child that waits until it is killed.
pid_t WaitingChild() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (;;) ::pause();
    }
    return pid;
}

/// The lowest descriptor number free now: a limit of that many leaves no
/// descriptor to open.
rlim_t LowestFreeDescriptor() {
    const int fd = ::dup(0);
    ::close(fd);
    return static_cast<rlim_t>(fd);
}

/// Watches `count` children, the last of them once the process may have no
/// more than `limit` descriptors (and none more than it has now),
/// then ends them all and waits (at most a minute) until each has been
/// reported. Gives how many were not.
int EndAndCount(int count, rlim_t limit) {
    platform::ChildReaper reaper(
        [](std::function<void()> serve) { std::thread(std::move(serve)).detach(); });
    if (!reaper.Ready()) return 99;
    auto reported = std::make_shared<std::atomic<int>>(0);
    const auto onEnd = [reported](const platform::ProgramEnd& end) {
        if (end.killed && end.code == SIGTERM) ++*reported;
    };
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) children.push_back(WaitingChild());
    for (int i = 0; i + 1 < count; ++i) reaper.Watch(children[i], onEnd);
    rlimit lowered{};
    ::getrlimit(RLIMIT_NOFILE, &lowered);
    lowered.rlim_cur = std::min(limit, LowestFreeDescriptor());
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    // No descriptor for it: it wakes the reaper, which then watches under
    // the new limit.
    reaper.Watch(children.back(), onEnd);
    // The reaper looks at it while it still runs (most likely, and surely on
    // an idle machine); its end is then found only by a later look.
    std::this_thread::sleep_for(200ms);
    for (const pid_t child : children) ::kill(child, SIGTERM);
    for (int wait = 0; wait < 600 && *reported < count; ++wait) std::this_thread::sleep_for(100ms);
    return count - *reported;
}

}  // namespace

// The child has no descriptor of its own: the sweep finds its end.
TEST(ChildReaper, FindsChildrenItHasNoDescriptorFor) {
    EXPECT_EQ(InOwnProcess([] { return EndAndCount(1, RLIM_INFINITY); }), 0);
}

// More children watched than the process may now have descriptors: poll
// refuses (EINVAL) every time. The reaper asks each child in turn instead.
TEST(ChildReaper, GoesOnWhenPollFails) {
    EXPECT_EQ(InOwnProcess([] { return EndAndCount(20, 8); }), 0);
}
