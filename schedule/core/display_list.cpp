#include "schedule/core/display_list.h"

namespace schedule {

void VectorDisplayList::InsertLine(int index, const std::string& text) {
    m_lines.insert(m_lines.begin() + index, text);
}

void VectorDisplayList::DeleteLine(int index) {
    m_lines.erase(m_lines.begin() + index);
    if (m_selection >= Count()) m_selection = -1;
}

void VectorDisplayList::SetLines(std::vector<std::string> lines) {
    m_lines = std::move(lines);
    m_selection = -1;
}

}  // namespace schedule
