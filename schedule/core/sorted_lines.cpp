#include "schedule/core/sorted_lines.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace schedule {
namespace {

std::uint64_t LeadingNumber(std::string_view line) {
    std::uint64_t value = 0;
    for (char c : line) {
        if (c < '0' || c > '9') break;
        // Saturates: anything beyond 20 digits is beyond every time anyway.
        value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + (c - '0');
    }
    return value;
}

unsigned char Folded(char c) {
    const auto x = static_cast<unsigned char>(c);
    return x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x + 32) : x;
}

}  // namespace

bool SortedLines::Less(std::string_view a, std::string_view b) {
    const auto na = LeadingNumber(a);
    const auto nb = LeadingNumber(b);
    if (na != nb) return na < nb;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
}

int SortedLines::Add(std::string_view line) {
    // After every line that does not sort after the new one.
    const int index =
        m_lines.PartitionPoint([&](std::string_view element) { return !Less(line, element); });
    m_lines.Insert(index, line);
    return index;
}

void SortedLines::Assign(LineBlock lines) {
    // Stable, so that lines that compare equal keep their order in the block,
    // as adding them one by one keeps it.
    std::vector<std::string_view> order;
    order.reserve(lines.ends.size());
    for (int i = 0; i < lines.Count(); ++i) order.push_back(lines.Line(i));
    std::stable_sort(order.begin(), order.end(), Less);
    m_lines.Clear();
    for (const std::string_view line : order) m_lines.Append(line);
}

void SortedLines::RemoveAt(int index) {
    m_lines.Erase(index);
}

bool SortedLines::Read(int index, std::string& line) const {
    if (index < 0 || index >= Count()) return false;
    line = m_lines.At(index);
    return true;
}

}  // namespace schedule
