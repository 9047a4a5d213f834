#pragma once
// hSort: the entry lines of the schedule, kept sorted so that the first line
// is always the entry due next. Lines are ordered by their leading number (the
// next run time) and then by the whole line, compared without regard to case.
// Only the order is kept here; what a line means is the run list's business.
//
// The lines are packed in chunks (PackedLines), so that inserting or removing
// one line in a list of 100,000 moves a few hundred lines rather than all of
// them, and a line costs few bytes beyond its text.

#include <string>
#include <string_view>

#include "schedule/core/packed_lines.h"

namespace schedule {

class SortedLines {
  public:
    /// Inserts a line at its sorted place, after lines that compare equal, and
    /// gives the index it took.
    int Add(std::string_view line);
    /// Replaces every line with `lines`, sorted: the same order as adding
    /// them one by one, first to last, to an empty list.
    void Assign(LineBlock lines);
    /// Removes the line at `index`; later lines move up by one.
    void RemoveAt(int index);
    /// Copies line `index` into `line`; false when there is no such line.
    bool Read(int index, std::string& line) const;
    int Count() const { return m_lines.Count(); }
    bool Empty() const { return m_lines.Empty(); }
    void Clear() { m_lines.Clear(); }

    /// Calls `visit` with every line (a std::string_view), first to last.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        m_lines.ForEach(visit);
    }

    /// The order of lines: by leading number, then by text without case.
    static bool Less(std::string_view a, std::string_view b);

  private:
    PackedLines m_lines;
};

}  // namespace schedule
