#include "schedule/core/run_list.h"

#include <vector>

#include "platform/clock.h"

namespace schedule {

RunList::RunList(DisplayList& display, const DateTimeText& text, platform::MessageBoxes& boxes)
    : m_display(display), m_text(text), m_boxes(boxes) {
    m_current.tNextRun = platform::kTimeMax;
    m_current.tEnd = 0;
}

std::string RunList::DisplayLine(const TimedEntry& entry) const {
    platform::LocalFields local;
    std::string date, time;
    if (platform::ToLocal(entry.tNextRun, local)) {
        date = m_text.FormatDateText(local.month, local.day, local.year);
        time = m_text.FormatTimeText(local.hour, local.minute);
    }
    return date + " at " + time + " " + entry.szDescription;
}

int RunList::AddEntry(const TimedEntry& entry) {
    const int index = hSort.Add(FormatEntryLine(entry));
    m_display.InsertLine(index, DisplayLine(entry));
    return index;
}

void RunList::LoadHeadEntry() {
    if (hSort.Empty()) {
        m_current.tNextRun = platform::kTimeMax;
        m_current.tEnd = 0;
        return;
    }
    std::string head;
    if (!hSort.Read(0, head)) {
        m_boxes.Show({.text = "Error: Found bogus string in hSort",
                      .caption = "DEBUG",
                      .modality = platform::MbModality::Task});
        return;
    }
    m_current = ParseEntryLine(head, LineForm::Full);
}

void RunList::RemoveEntryAt(int index) {
    if (index < 0 || index >= hSort.Count()) return;
    hSort.RemoveAt(index);
    if (index < m_display.Count()) m_display.DeleteLine(index);
}

void RunList::RebuildDisplayList() {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(hSort.Count()));
    m_text.HoldSettings(true);
    hSort.ForEach([&](const std::string& line) {
        lines.push_back(DisplayLine(ParseEntryLine(line, LineForm::Full)));
    });
    m_text.HoldSettings(false);
    m_display.SetLines(std::move(lines));
}

void RunList::Clear() {
    hSort.Clear();
    m_display.SetLines({});
}

}  // namespace schedule
