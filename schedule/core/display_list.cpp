#include "schedule/core/display_list.h"

namespace schedule {

void VectorDisplayList::InsertLine(int index, const std::string& text) {
    m_lines.insert(m_lines.begin() + index, text);
}

void VectorDisplayList::DeleteLine(int index) {
    m_lines.erase(m_lines.begin() + index);
    if (m_selection >= Count()) m_selection = -1;
}

void VectorDisplayList::SetLines(PackedLines lines) {
    m_lines.clear();
    m_lines.reserve(static_cast<std::size_t>(lines.Count()));
    lines.ForEach([this](std::string_view line) { m_lines.emplace_back(line); });
    m_selection = -1;
}

}  // namespace schedule
