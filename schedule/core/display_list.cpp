#include "schedule/core/display_list.h"

namespace schedule {

void VectorDisplayList::InsertLine(int index, const std::string& text) {
    m_lines.insert(m_lines.begin() + index, text);
}

void VectorDisplayList::DeleteLine(int index) {
    m_lines.erase(m_lines.begin() + index);
    if (m_selection >= Count()) m_selection = -1;
}

void VectorDisplayList::SetLines(const LineBlock& lines) {
    m_lines.clear();
    m_lines.reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i) m_lines.emplace_back(lines.Line(i));
    m_selection = -1;
}

}  // namespace schedule
