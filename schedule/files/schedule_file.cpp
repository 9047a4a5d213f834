#include "schedule/files/schedule_file.h"

#include <algorithm>
#include <utility>

#include "platform/file_io.h"
#include "platform/text.h"
#include "schedule/core/entry.h"
#include "schedule/core/recurrence.h"
#include "schedule/resources/strings.h"

namespace schedule {
namespace {

/// Splits bytes into lines at CR and LF, skipping empty lines. Bytes after
/// the last line end belong to no line: a line cut off before its end (a copy
/// that was interrupted, a disk that filled) is never used. True when there
/// were such bytes.
template <class Visit>
bool ForEachEndedLine(std::string_view bytes, Visit&& visit) {
    // The next CR and the next LF are each searched for once the line before
    // them has been passed.
    std::size_t start = 0;
    std::size_t cr = bytes.find('\r'), lf = bytes.find('\n');
    for (;;) {
        const std::size_t end = std::min(cr, lf);
        if (end == std::string_view::npos) break;
        if (end > start) visit(bytes.substr(start, end - start));
        start = end + 1;
        if (cr < start) cr = bytes.find('\r', start);
        if (lf < start) lf = bytes.find('\n', start);
    }
    return start < bytes.size();
}

}  // namespace

ScheduleFile::ScheduleFile(RunList& runList, const platform::Clock& clock,
                           platform::MessageBoxes& boxes, platform::Cursors& cursors,
                           WindowTitle& title, platform::FileLocks& locks)
    : m_runList(runList),
      m_clock(clock),
      m_boxes(boxes),
      m_cursors(cursors),
      m_title(title),
      m_locks(locks) {}

void ScheduleFile::ReadVersion() {
    szVersion = resources::LoadString(resources::kIdVersion).substr(0, 7);
}

bool ScheduleFile::LoadScheduleFile(const std::string& name) {
    const std::int64_t loadTime = ScheduleTime(m_clock.Now());
    bChanged = false;
    // Only a regular file is read: a FIFO or a device would never end.
    auto read = platform::ReadWholeFile(name);
    if (read.status != platform::ReadStatus::Ok) {
        m_boxes.Show({.text = "|" + name + "| not found.",
                      .caption = "Warning",
                      .modality = platform::MbModality::Task});
        return false;
    }
    m_runList.Clear();

    std::string_view rest = read.bytes;
    LineForm form = LineForm::Short;
    const auto firstEnd = rest.find_first_of("\r\n");
    const auto firstLine = rest.substr(0, firstEnd);
    if (!rest.empty() && platform::EqualsIgnoringCase(firstLine, "Version=" + szVersion)) {
        form = LineForm::Full;
        rest = firstEnd == std::string_view::npos ? std::string_view() : rest.substr(firstEnd + 1);
    }
    // The booked lines are gathered in one block and sorted once; they are
    // about as long as the file's.
    LineBlock booked;
    const platform::LocalConverter zone;
    const DayRule dayRule = m_dayRule();
    booked.text.reserve(rest.size() + rest.size() / 8);
    const bool cutOff = ForEachEndedLine(rest, [&](std::string_view line) {
        EntryLineView entry;
        if (form == LineForm::Full) {
            entry = ReadEntryLine(line);
        } else {
            entry = ReadShortEntryLine(line);
            entry.szDirectory = DefaultDirectoryOf(entry.szCommand);
        }
        const auto time = BookLoadedEntry(entry.tNextRun, entry.tEnd, entry.chFrequency, loadTime,
                                          m_clock, zone, dayRule);
        if (!time) return;
        entry.tNextRun = *time;
        AppendEntryLine(booked.text, entry);
        booked.EndLine();
    });
    std::string().swap(read.bytes);
    m_runList.AssignSortedLines(std::move(booked));
    UpdateWindowTitle();
    if (cutOff) ReportCutOffLine(name);
    return true;
}

void ScheduleFile::ReportCutOffLine(const std::string& name) {
    // Ticks go on while the box is open: the lists must be whole first.
    m_runList.RebuildDisplayList();
    m_runList.LoadHeadEntry();
    m_boxes.Show({.text = "The last line of |" + name + "| has no line end and was not loaded.",
                  .caption = "Warning",
                  .modality = platform::MbModality::Task});
}

bool ScheduleFile::SaveScheduleFile(platform::WindowHandle owner) {
    std::string bytes = "Version=" + szVersion + "\r\n";
    m_runList.hSort.ForEach([&](std::string_view line) {
        bytes += line;
        bytes += "\r\n";
    });
    m_cursors.ShowBusy(owner);
    const bool written = m_locks.Write(szFileName, bytes, m_lock.get());
    m_cursors.RestoreCursor();
    if (!written) {
        m_boxes.Show({.text = "Cannot write to " + szFileName + ".",
                      .buttons = platform::MbButtons::Ok,
                      .icon = platform::MbIcon::Warning,
                      .owner = owner});
        return false;
    }
    bChanged = false;
    UpdateWindowTitle();
    return true;
}

bool ScheduleFile::TakeFileName(const std::string& name) {
    auto taken = m_locks.Lock(name);
    if (taken.status == platform::LockStatus::HeldElsewhere) {
        m_boxes.Show({.text = "|" + name + "| is in use by another schedule.",
                      .caption = "Warning",
                      .modality = platform::MbModality::Task});
        return false;
    }
    // Said once for each file; the file is used all the same, as it always was.
    if (!taken.notice.empty())
        m_boxes.Show({.text = taken.notice,
                      .caption = "Warning",
                      .icon = platform::MbIcon::Warning,
                      .modality = platform::MbModality::Task});
    // The new lock is taken before the old one goes: the same file named
    // again keeps its lock throughout.
    m_lock = std::move(taken.lock);
    szFileName = name;
    return true;
}

void ScheduleFile::DropFileName() {
    szFileName.clear();
    m_lock.reset();
}

void ScheduleFile::UpdateWindowTitle() {
    const auto name = resources::LoadString(resources::kIdProgramName).substr(0, 80);
    m_title.SetTitle(std::string(name) + " - [" + szFileName + "]");
}

}  // namespace schedule
