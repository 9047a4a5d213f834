#pragma once
// The dispatcher: on every tick of the check timer, fires every entry that
// has come due, earliest first, and books its next occurrence or, when the
// launch failed, drops it and says why. Also starts and stops the check timer.
//
// Ticks are served inside every box and dialog, so the dispatcher can run in
// the middle of another command and inside its own failure message; the run
// list's rule (the current entry is always the parse of row 0) keeps that
// safe. Ticks that arrive while a launch is itself under way are ignored, so
// an entry is never launched twice for one occurrence. A failure while a
// failure box is open waits for that box to close (FailureBoxes), so boxes
// never nest however many entries fail.

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "schedule/core/launcher.h"
#include "schedule/core/recurrence.h"
#include "schedule/core/run_list.h"

namespace schedule {

inline constexpr int kCheckTimerId = 102;

/// The check period for a "Time" value: Time x 10 milliseconds; 0 runs at the
/// shortest period, 10 ms, and values past the timer's range are clamped to
/// its largest period.
std::uint32_t CheckPeriodMs(std::uint32_t time);

class Dispatcher {
  public:
    /// `readTime` reads the "Time" setting afresh; `quit` ends the program.
    Dispatcher(RunList& runList, Launcher& launcher, const platform::Clock& clock,
               platform::Timers& timers, platform::MessageBoxes& boxes,
               std::function<std::uint32_t()> readTime, std::function<void()> quit);

    /// Fires every due entry (next run not later than the clock, read once).
    /// `mainWindow` owns the failure messages, which name the entry; while a
    /// failure box is open, later failures are shown after it.
    void FireDueEntries(platform::WindowHandle mainWindow);

    /// Starts (or restarts) the check timer with the period read now, its ticks
    /// just after whole seconds of the clock. When the timer cannot start: "Maximum Timers
    /// Exceeded.  Terminating Application." and the program ends; gives false then.
    bool StartCheckTimer(platform::WindowHandle mainWindow = nullptr);
    void StopCheckTimer();

    /// How the calendar frequencies are booked after a run, asked at each
    /// booking; whole days until this is set.
    void SetDayRule(std::function<DayRule()> dayRule) { m_dayRule = std::move(dayRule); }

  private:
    RunList& m_runList;
    Launcher& m_launcher;
    const platform::Clock& m_clock;
    platform::Timers& m_timers;
    platform::MessageBoxes& m_boxes;
    std::function<std::uint32_t()> m_readTime;
    std::function<void()> m_quit;
    std::function<DayRule()> m_dayRule = [] { return DayRule::WholeDays; };
    bool m_launching = false;
};

}  // namespace schedule
