#pragma once
// Waits for the programs the shell starts, so that none of them is left a
// zombie, and tells how each one ended. One thread serves every program: it
// starts with the first one it is given and then watches all later ones, so a
// launch never costs a thread of its own and a thousand running programs cost
// one thread and a thousand descriptors.

#include <functional>
#include <memory>

namespace platform {

/// How a started program ended: its exit status, or the signal that killed it.
struct ProgramEnd {
    bool killed = false;
    int code = 0;  ///< the exit status, or the signal number when killed
};

class ChildReaper {
  public:
    using OnEnd = std::function<void(const ProgramEnd&)>;
    using ThreadStart = std::function<void(std::function<void()>)>;

    /// The process's one reaper, whose thread is a std::thread.
    static ChildReaper& Instance();

    /// `startThread` runs its argument on a new thread, or throws when the
    /// system refuses one.
    explicit ChildReaper(ThreadStart startThread);
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    /// Starts the waiting thread unless it runs already. False when the system
    /// refuses it (a process limit reached, no descriptors, no memory): no
    /// program may be started then, since nothing would reap it.
    bool Ready();

    /// Waits for `pid`, a child of this process started after Ready() gave
    /// true, and calls `onEnd` on the reaper's thread once it has ended and
    /// been reaped.
    void Watch(int pid, OnEnd onEnd);

  private:
    struct State;
    std::shared_ptr<State> m_state;
    ThreadStart m_startThread;
};

}  // namespace platform
