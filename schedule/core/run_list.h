#pragma once
// The run list: every entry of the schedule while the program runs. hSort
// keeps the entry lines sorted by next run time; the display list shows one
// display line per entry at the same index; the current entry is the parsed
// first line, the only entry the dispatcher looks at.
//
// Callers keep one rule: after adding a line, removing row 0 or emptying the
// lists, call LoadHeadEntry before anything can open a box or dialog, because
// timer ticks are served inside those and fire the current entry.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "schedule/core/display_list.h"
#include "schedule/core/entry.h"
#include "schedule/core/sorted_lines.h"

namespace schedule {

class RunList {
  public:
    RunList(DisplayList& display, const DateTimeText& text, platform::MessageBoxes& boxes);
    RunList(const RunList&) = delete;
    RunList& operator=(const RunList&) = delete;

    /// Inserts the entry's line into hSort at its sorted place and its display
    /// line at the same index of the display list; gives that index. Does not
    /// reload the current entry.
    int AddEntry(const TimedEntry& entry);
    /// Makes the current entry the parse of row 0, or "nothing due" (next run
    /// 2147483647, end 0, other fields as they were) when hSort is empty.
    void LoadHeadEntry();
    /// Deletes row `index` from both lists. Does not reload the current entry.
    void RemoveEntryAt(int index);
    /// Makes every display line again from hSort, in one pass, all in the
    /// date and time format and the time zone as they were when it began.
    void RebuildDisplayList();

    /// Inserts a line into hSort only, and gives its index.
    int AddSortedLine(std::string_view line) { return m_sorted.Add(line); }
    /// Makes hSort the given lines, sorted (loading a file, whose display
    /// lines are made at once by RebuildDisplayList after). Does not reload
    /// the current entry.
    void AssignSortedLines(LineBlock lines) { m_sorted.Assign(std::move(lines)); }
    /// Empties hSort and the display list. Does not reload the current entry.
    void Clear();

    /// Whether a row of the display list is selected.
    bool HasSelection() const { return m_display.Selection() >= 0; }
    /// The entry line of the selected row; none without a selection.
    std::optional<std::string> SelectedLine() const;

    /// An entry taken out of both lists, with its row and its display line as
    /// they were.
    struct TakenEntry {
        int row = -1;
        std::string line;
        std::string displayLine;
    };
    /// Takes the selected row out of both lists; none without a selection.
    /// Does not reload the current entry.
    std::optional<TakenEntry> TakeSelected();
    /// Puts a taken entry back at its sorted place, with the display line it
    /// had; gives its row. Does not reload the current entry.
    int PutBack(const TakenEntry& taken);

    /// The display line of an entry: "<date> at <time> <description>", in the
    /// date and time format and the time zone as they are now.
    std::string DisplayLine(const TimedEntry& entry) const;

    const TimedEntry& CurrentEntry() const { return m_current; }
    const DisplayList& Display() const { return m_display; }

  private:
    SortedLines m_sorted;

  public:
    /// The entry lines in time order; row i is display line i. Changed only
    /// through the operations above.
    const SortedLines& hSort{m_sorted};

  private:
    DisplayList& m_display;
    const DateTimeText& m_text;
    platform::MessageBoxes& m_boxes;
    TimedEntry m_current;
};

}  // namespace schedule
