#pragma once
// Schedule files: a "Version=4.0" header and one entry line per entry, CR LF
// after each line; files without the header hold the older short lines. This
// also keeps the open file's name, the changed flag and the window title, and
// holds the lock of the file named, so that no other schedule runs the same
// file's entries a second time.

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "platform/window.h"
#include "schedule/core/recurrence.h"
#include "schedule/core/run_list.h"

namespace schedule {

/// Where the main window's title goes.
class WindowTitle {
  public:
    virtual ~WindowTitle() = default;
    virtual void SetTitle(const std::string& title) = 0;
};

/// For running without a window: the title goes nowhere.
class NoTitle final : public WindowTitle {
  public:
    void SetTitle(const std::string&) override {}
};

class ScheduleFile {
  public:
    ScheduleFile(RunList& runList, const platform::Clock& clock, platform::MessageBoxes& boxes,
                 platform::Cursors& cursors, WindowTitle& title, platform::FileLocks& locks);

    /// Reads the version text (string 20000, "4.0") once at start-up.
    void ReadVersion();

    /// Reads the file `name` (already put into szFileName by the caller) into
    /// hSort: entries over are dropped, past times brought forward. The
    /// caller then calls RebuildDisplayList and LoadHeadEntry. False, after
    /// "|name| not found.", when the file cannot be opened or is not a
    /// regular file; the lists and the title are then as they were. bChanged
    /// is cleared either way. Bytes after the last line end are not loaded
    /// (a line cut off is never run); when there are any, a warning box says
    /// so once the lists are whole again.
    bool LoadScheduleFile(const std::string& name);

    /// Writes hSort to szFileName through platform::WriteWholeFile (links
    /// followed, owner and rights kept), the file's lock going with it to the
    /// new file. False, after "Cannot write to <name>.", when the file cannot
    /// be written; the old file is then left whole.
    bool SaveScheduleFile(platform::WindowHandle owner);

    /// Makes `name` the schedule's name (szFileName) and takes its lock,
    /// letting go of the lock of the former name. False, after "|name| is in
    /// use by another schedule.", when another process holds that lock; the
    /// name and the lock held are then as they were. Where no lock can be had
    /// at all, the name is taken all the same, after a warning that says why
    /// (once for each file).
    bool TakeFileName(const std::string& name);
    /// Empties the schedule's name and lets go of its lock.
    void DropFileName();

    /// Sets the title "Schedule - [<szFileName>]".
    void UpdateWindowTitle();

    /// How loading brings the calendar frequencies forward, asked at each
    /// load; whole days until this is set.
    void SetDayRule(std::function<DayRule()> dayRule) { m_dayRule = std::move(dayRule); }

    std::string szFileName;
    bool bChanged = false;
    std::string szVersion;

  private:
    void ReportCutOffLine(const std::string& name);

    RunList& m_runList;
    const platform::Clock& m_clock;
    platform::MessageBoxes& m_boxes;
    platform::Cursors& m_cursors;
    WindowTitle& m_title;
    platform::FileLocks& m_locks;
    std::shared_ptr<platform::FileLock> m_lock;  ///< the lock of szFileName, when held
    std::function<DayRule()> m_dayRule = [] { return DayRule::WholeDays; };
};

}  // namespace schedule
