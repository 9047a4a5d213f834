#include "schedule/core/run_list.h"

#include <memory>
#include <optional>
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

/// "<date> at <time> <description>"
void AppendDisplayLine(std::string& line, std::string_view date, std::string_view time,
                       std::string_view description) {
    line += date;
    line += " at ";
    line += time;
    line += ' ';
    line += ShownDescription(description);
}

/// The one cache of display texts, made for one rebuild and gone with it:
/// the date text of the day last met (the lines come in time order, so
/// neighbours mostly share their day) and the time text of each minute of
/// the day once made. The format and the zone rules are read when it is made,
/// so a change to WIN.INI's "intl" section, the locale or TZ shows from the
/// next rebuild or the next line added, never half-way through a list.
class RebuildTexts {
  public:
    explicit RebuildTexts(const DateTimeText& text) : m_format(text.ReadFormat()) {}

    /// Appends the display line of an entry due at `nextRun` to `line`.
    void Append(std::string& line, std::int32_t nextRun, std::string_view description) {
        platform::LocalFields local;
        if (!m_zone.ToLocal(nextRun, local)) {
            AppendDisplayLine(line, {}, {}, description);
            return;
        }
        if (local.year != m_year || local.month != m_month || local.day != m_day) {
            m_date = m_format->FormatDateText(local.month, local.day, local.year);
            m_year = local.year;
            m_month = local.month;
            m_day = local.day;
        }
        auto& time = m_times[static_cast<std::size_t>(local.hour * 60 + local.minute)];
        if (!time) time = m_format->FormatTimeText(local.hour, local.minute);
        AppendDisplayLine(line, m_date, *time, description);
    }

  private:
    std::unique_ptr<DateTimeFormat> m_format;
    platform::LocalConverter m_zone;
    int m_year = -1, m_month = -1, m_day = -1;
    std::string m_date;
    std::vector<std::optional<std::string>> m_times =
        std::vector<std::optional<std::string>>(24 * 60);  ///< by hour * 60 + minute
};

}  // namespace

std::string RunList::DisplayLine(const TimedEntry& entry) const {
    std::string line;
    platform::LocalFields local;
    if (!platform::ToLocal(entry.tNextRun, local)) {
        AppendDisplayLine(line, {}, {}, entry.szDescription);
        return line;
    }
    const auto format = m_text.ReadFormat();
    AppendDisplayLine(line, format->FormatDateText(local.month, local.day, local.year),
                      format->FormatTimeText(local.hour, local.minute), entry.szDescription);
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
    // Only the two fields shown are read, as parts of the entry line.
    RebuildTexts texts(m_text);
    PackedLines lines;
    std::string line;
    hSort.ForEach([&](std::string_view entryLine) {
        const EntryLineView entry = ReadEntryLine(entryLine);
        line.clear();
        texts.Append(line, entry.tNextRun, entry.szDescription);
        lines.Append(line);
    });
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
