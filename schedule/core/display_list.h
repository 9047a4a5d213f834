#pragma once
// The visible list of the main window as the run list sees it: display lines
// at the same indices as the entry lines of hSort. The window implements it
// with its list widget; VectorDisplayList keeps the lines in memory for tests
// and for running without a window.

#include <memory>
#include <string>
#include <vector>

#include "schedule/core/packed_lines.h"

namespace schedule {

class DisplayList {
  public:
    virtual ~DisplayList() = default;
    /// Inserts a line at `index`; an index equal to Count() appends.
    virtual void InsertLine(int index, const std::string& text) = 0;
    virtual void DeleteLine(int index) = 0;
    /// Replaces every line at once (one pass, for a whole schedule); the
    /// lines are handed over, not copied.
    virtual void SetLines(PackedLines lines) = 0;
    virtual int Count() const = 0;
    virtual std::string Line(int index) const = 0;
    /// The selected row, or -1 when no row is selected.
    virtual int Selection() const = 0;
};

class VectorDisplayList final : public DisplayList {
  public:
    void InsertLine(int index, const std::string& text) override { m_lines.Insert(index, text); }
    void DeleteLine(int index) override;
    void SetLines(PackedLines lines) override;
    int Count() const override { return m_lines.Count(); }
    std::string Line(int index) const override { return std::string(m_lines.At(index)); }
    int Selection() const override { return m_selection; }

    void Select(int index) { m_selection = index; }
    /// A copy of every line, first to last.
    std::vector<std::string> Lines() const;

  private:
    PackedLines m_lines;
    int m_selection = -1;
};

/// The user's date and time format as it was read at one moment: the texts
/// it makes stay in that format whatever changes later.
class DateTimeFormat {
  public:
    virtual ~DateTimeFormat() = default;
    /// month 1 to 12, day 1 to 31, year in full
    virtual std::string FormatDateText(int month, int day, int year) const = 0;
    /// hour 0 to 23, minute 0 to 59
    virtual std::string FormatTimeText(int hour, int minute) const = 0;
};

/// Reads the user's date and time format. Keeps nothing between readings.
class DateTimeText {
  public:
    virtual ~DateTimeText() = default;
    /// The format as the user's settings give it now.
    virtual std::unique_ptr<DateTimeFormat> ReadFormat() const = 0;
};

}  // namespace schedule
