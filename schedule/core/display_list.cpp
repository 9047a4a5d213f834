/*
 * Holds the display lines in memory and keeps the selected row within them.
 */
#include "schedule/core/display_list.h"

#include <utility>

namespace schedule {

void VectorDisplayList::DeleteLine(int index) {
    m_lines.Erase(index);
    // The selection is a row number: deleting above it moves it to the following line. With three
    // lines and row 2 selected, any deletion clears it.
    if (m_selection >= Count()) m_selection = -1;
}

void VectorDisplayList::SetLines(PackedLines lines) {
    m_lines = std::move(lines);
    m_selection = -1;
}

std::vector<std::string> VectorDisplayList::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(m_lines.Count()));
    m_lines.ForEach([&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace schedule
