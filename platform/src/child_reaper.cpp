#include "platform/child_reaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {
namespace {

/// How often children without a descriptor of their own (the process ran out
/// of descriptors when they started) are looked at.
constexpr int kBlindSweepMs = 1000;

struct Child {
    int pid = 0;
    int pidfd = -1;  ///< -1: looked at on every sweep instead
    ChildReaper::OnEnd onEnd;
};

ProgramEnd EndOf(int status) {
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
}

}  // namespace

struct ChildReaper::State {
    std::mutex mutex;
    std::vector<Child> children;  // guarded by mutex
    int wake = -1;                // eventfd: a child was added
    bool running = false;

    void Serve() {
        std::vector<pollfd> watched;
        for (;;) {
            bool blind = false;
            watched.assign(1, pollfd{wake, POLLIN, 0});
            {
                std::lock_guard lock(mutex);
                for (const auto& child : children) {
                    if (child.pidfd >= 0)
                        watched.push_back({child.pidfd, POLLIN, 0});
                    else
                        blind = true;
                }
            }
            const int ready = poll(watched.data(), watched.size(), blind ? kBlindSweepMs : -1);
            if (ready < 0 && errno == EINTR) continue;
            // Any other failure (more descriptors than the process may have,
            // no memory) tells nothing: every child is asked, once a sweep's
            // time has passed, rather than none, again and again at once.
            const bool askAll = ready < 0;
            if (askAll) std::this_thread::sleep_for(std::chrono::milliseconds(kBlindSweepMs));
            if (ready > 0 && (watched[0].revents & POLLIN)) {
                eventfd_t count = 0;
                eventfd_read(wake, &count);
            }
            std::unordered_set<int> signalled;
            for (auto w = watched.begin() + 1; w != watched.end() && ready > 0; ++w)
                if (w->revents != 0) signalled.insert(w->fd);
            std::vector<std::pair<OnEnd, ProgramEnd>> ended;
            {
                std::lock_guard lock(mutex);
                for (auto it = children.begin(); it != children.end();) {
                    // Only a child whose descriptor says it ended, or one
                    // without a descriptor, is asked: a thousand running
                    // programs cost nothing per ending one.
                    int status = 0;
                    int got = 0;
                    if (askAll || it->pidfd < 0 || signalled.contains(it->pidfd)) {
                        while ((got = waitpid(it->pid, &status, WNOHANG)) < 0 && errno == EINTR) {
                        }
                    }
                    if (got == 0) {
                        ++it;
                        continue;
                    }
                    // got < 0: someone else reaped it; it has ended all the same.
                    if (it->pidfd >= 0) close(it->pidfd);
                    if (got > 0 && it->onEnd)
                        ended.emplace_back(std::move(it->onEnd), EndOf(status));
                    it = children.erase(it);
                }
            }
            // Called without the lock: a callback may take its time.
            for (auto& [onEnd, end] : ended) onEnd(end);
        }
    }
};

ChildReaper& ChildReaper::Instance() {
    // Never destroyed: its thread serves the process to the end.
    static auto* reaper = new ChildReaper(
        [](std::function<void()> serve) { std::thread(std::move(serve)).detach(); });
    return *reaper;
}

ChildReaper::ChildReaper(ThreadStart startThread)
    : m_state(std::make_shared<State>()), m_startThread(std::move(startThread)) {}

ChildReaper::~ChildReaper() = default;

bool ChildReaper::Ready() {
    std::lock_guard lock(m_state->mutex);
    if (m_state->running) return true;
    if (m_state->wake < 0) m_state->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_state->wake < 0) return false;
    try {
        // The thread shares the state, so it stays valid for as long as the
        // thread runs, whatever becomes of this object.
        m_startThread([state = m_state] { state->Serve(); });
    } catch (...) {
        return false;
    }
    m_state->running = true;
    return true;
}

void ChildReaper::Watch(int pid, OnEnd onEnd) {
    // A process descriptor is close-on-exec from the start. Without one (the
    // process has run out of descriptors) the child is looked at every second.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    {
        std::lock_guard lock(m_state->mutex);
        m_state->children.push_back({pid, pidfd, std::move(onEnd)});
    }
    eventfd_write(m_state->wake, 1);
}

}  // namespace platform
