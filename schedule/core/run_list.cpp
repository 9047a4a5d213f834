#include "schedule/core/run_list.h"

#include <utility>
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
    std::string line;
    AppendDisplayLine(line, entry.tNextRun, entry.szDescription, texts);
    return line;
}

void RunList::AppendDisplayLine(std::string& line, std::int32_t nextRun,
                                std::string_view description, DayAndMinuteTexts& texts) const {
    platform::LocalFields local;
    if (texts.zone.ToLocal(nextRun, local)) {
        if (local.year != texts.year || local.month != texts.month || local.day != texts.day) {
            texts.date = m_text.FormatDateText(local.month, local.day, local.year);
            texts.year = local.year;
            texts.month = local.month;
            texts.day = local.day;
        }
        if (texts.times.empty()) texts.times.resize(24 * 60);
        auto& time = texts.times.at(static_cast<std::size_t>(local.hour * 60 + local.minute));
        if (!time) time = m_text.FormatTimeText(local.hour, local.minute);
        line += texts.date;
        line += " at ";
        line += *time;
    } else {
        line += " at ";
    }
    line += ' ';
    line += ShownDescription(description);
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
    PackedLines lines;
    std::string line;
    {
        const DateTimeText::Hold hold(m_text);
        // The lines come in time order: neighbours mostly share their day, so
        // its text is made once, and a minute's text is made once for all.
        // Only the two fields shown are read, as parts of the entry line.
        DayAndMinuteTexts texts;
        hSort.ForEach([&](std::string_view entryLine) {
            const EntryLineView entry = ReadEntryLine(entryLine);
            line.clear();
            AppendDisplayLine(line, entry.tNextRun, entry.szDescription, texts);
            lines.Append(line);
        });
    }
    m_display.SetLines(std::move(lines));
}

void RunList::Clear() {
    m_sorted.Clear();
    m_display.SetLines(PackedLines{});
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
