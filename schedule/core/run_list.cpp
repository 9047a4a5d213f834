#include "schedule/core/run_list.h"

#include <vector>

#include "platform/clock.h"

namespace schedule {

RunList::RunList(DisplayList& display, const DateTimeText& text, platform::MessageBoxes& boxes)
    : m_display(display), m_text(text), m_boxes(boxes) {
    m_current.tNextRun = platform::kTimeMax;
    m_current.tEnd = 0;
}

namespace {

/// The most of a description the list shows. A description as long as the
/// dialog takes is shown whole; a longer one (a derived description is the
/// whole command) is cut, at a character's start, so the list's layout never
/// costs more than a line's worth. The entry itself keeps every byte.
std::string_view ShownDescription(std::string_view description) {
    if (description.size() <= kMaxFieldBytes) return description;
    std::size_t end = kMaxFieldBytes;
    while (end > 0 && (static_cast<unsigned char>(description[end]) & 0xC0) == 0x80) --end;
    return description.substr(0, end);
}

}  // namespace

std::string RunList::DisplayLine(const TimedEntry& entry) const {
    DayAndMinuteTexts texts;
    return DisplayLine(entry, texts);
}

std::string RunList::DisplayLine(const TimedEntry& entry, DayAndMinuteTexts& texts) const {
    const std::string_view shown = ShownDescription(entry.szDescription);
    platform::LocalFields local;
    std::string line;
    if (platform::ToLocal(entry.tNextRun, local)) {
        if (local.year != texts.year || local.month != texts.month || local.day != texts.day) {
            texts.date = m_text.FormatDateText(local.month, local.day, local.year);
            texts.year = local.year;
            texts.month = local.month;
            texts.day = local.day;
        }
        if (local.hour != texts.hour || local.minute != texts.minute) {
            texts.time = m_text.FormatTimeText(local.hour, local.minute);
            texts.hour = local.hour;
            texts.minute = local.minute;
        }
        line.reserve(texts.date.size() + texts.time.size() + shown.size() + 5);
        line += texts.date;
        line += " at ";
        line += texts.time;
    } else {
        line = " at ";
    }
    line += ' ';
    line += shown;
    return line;
}

int RunList::AddEntry(const TimedEntry& entry) {
    const int index = m_sorted.Add(FormatEntryLine(entry));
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
    m_sorted.RemoveAt(index);
    if (index < m_display.Count()) m_display.DeleteLine(index);
}

void RunList::RebuildDisplayList() {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(hSort.Count()));
    {
        const DateTimeText::Hold hold(m_text);
        // The lines come in time order: neighbours mostly share their day, and
        // often their minute, so their texts are made once.
        DayAndMinuteTexts texts;
        hSort.ForEach([&](const std::string& line) {
            lines.push_back(DisplayLine(ParseEntryLine(line, LineForm::Full), texts));
        });
    }
    m_display.SetLines(std::move(lines));
}

void RunList::Clear() {
    m_sorted.Clear();
    m_display.SetLines({});
}

std::optional<std::string> RunList::SelectedLine() const {
    const int row = m_display.Selection();
    std::string line;
    if (row < 0 || row >= m_display.Count() || !hSort.Read(row, line)) return std::nullopt;
    return line;
}

std::optional<RunList::TakenEntry> RunList::TakeSelected() {
    auto line = SelectedLine();
    if (!line) return std::nullopt;
    const int row = m_display.Selection();
    TakenEntry taken{row, std::move(*line), m_display.Line(row)};
    RemoveEntryAt(row);
    return taken;
}

int RunList::PutBack(const TakenEntry& taken) {
    const int row = m_sorted.Add(taken.line);
    m_display.InsertLine(row, taken.displayLine);
    return row;
}

}  // namespace schedule
