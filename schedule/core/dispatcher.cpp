#include "schedule/core/dispatcher.h"

#include "schedule/core/recurrence.h"

namespace schedule {
namespace {

/// Holds off ticks for as long as it lives.
class Guard {
  public:
    explicit Guard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Guard() { m_flag = false; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    bool& m_flag;
};

}  // namespace

std::uint32_t CheckPeriodMs(std::uint32_t time) {
    return platform::PeriodWithinLimits(std::int64_t{time} * 10);
}

Dispatcher::Dispatcher(RunList& runList, Launcher& launcher, const platform::Clock& clock,
                       platform::Timers& timers, platform::MessageBoxes& boxes,
                       std::function<std::uint32_t()> readTime, std::function<void()> quit)
    : m_runList(runList),
      m_launcher(launcher),
      m_clock(clock),
      m_timers(timers),
      m_boxes(boxes),
      m_readTime(std::move(readTime)),
      m_quit(std::move(quit)) {}

void Dispatcher::FireDueEntries(platform::WindowHandle mainWindow) {
    if (m_launching) return;  // row 0 is still the entry being launched
    const std::int32_t now = ScheduleTime(m_clock.Now());
    // An empty list's current entry stands for "nothing due" with the time
    // 2147483647, but the clock reaches that time too (in January 2038): so
    // the loop asks whether the list is empty instead of trusting that time.
    while (!m_runList.hSort.Empty() && m_runList.CurrentEntry().tNextRun <= now) {
        const TimedEntry entry = m_runList.CurrentEntry();
        LaunchOutcome outcome;
        {
            Guard guard(m_launching);
            outcome = m_launcher.LaunchEntry(mainWindow, entry);
        }
        m_runList.RemoveEntryAt(0);
        if (LaunchSucceeded(outcome.result)) {
            RebookAfterRun(m_runList, m_dayRule());
            m_runList.LoadHeadEntry();
            continue;
        }
        // The lists are consistent before the box opens: ticks go on meanwhile.
        m_runList.LoadHeadEntry();
        m_launcher.Failures().Show(mainWindow, FailureMessage(outcome, entry));
    }
}

bool Dispatcher::StartCheckTimer(platform::WindowHandle mainWindow) {
    // Ticks on whole seconds: an entry is due from the start of its second.
    if (m_timers.StartOnSecond(kCheckTimerId, CheckPeriodMs(m_readTime()))) return true;
    m_boxes.Show({.text = "Maximum Timers Exceeded.  Terminating Application.",
                  .caption = "SCHEDULE.EXE",
                  .buttons = platform::MbButtons::Ok,
                  .icon = platform::MbIcon::Warning,
                  .modality = platform::MbModality::Task,
                  .owner = mainWindow});
    m_quit();
    return false;
}

void Dispatcher::StopCheckTimer() {
    m_timers.Stop(kCheckTimerId);
}

}  // namespace schedule
