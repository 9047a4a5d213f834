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

int FoldedCompare(std::string_view a, std::string_view b) {
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        const int fx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
        const int fy = (y >= 'A' && y <= 'Z') ? y + 32 : y;
        if (fx != fy) return fx < fy ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool SortedLines::Less(std::string_view a, std::string_view b) {
    const auto na = LeadingNumber(a);
    const auto nb = LeadingNumber(b);
    if (na != nb) return na < nb;
    return FoldedCompare(a, b) < 0;
}

int SortedLines::Add(std::string_view line) {
    // After every line that does not sort after the new one.
    const std::uint64_t number = LeadingNumber(line);
    const int index = m_lines.PartitionPoint([&](std::string_view element) {
        const std::uint64_t other = LeadingNumber(element);
        if (other != number) return other < number;
        return FoldedCompare(element, line) <= 0;
    });
    m_lines.Insert(index, line);
    return index;
}

void SortedLines::Assign(const LineBlock& lines) {
    // Each line's number is read once; lines that compare equal keep their
    // order by their place in the block.
    struct Key {
        std::uint64_t number;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(lines.ends.size());
    for (std::size_t i = 0; i < lines.ends.size(); ++i)
        keys.push_back({LeadingNumber(lines.Line(static_cast<int>(i))), i});
    std::sort(keys.begin(), keys.end(), [&lines](const Key& a, const Key& b) {
        if (a.number != b.number) return a.number < b.number;
        const int order = FoldedCompare(lines.Line(static_cast<int>(a.index)),
                                        lines.Line(static_cast<int>(b.index)));
        return order != 0 ? order < 0 : a.index < b.index;
    });
    m_lines.Clear();
    for (const Key& key : keys) m_lines.Append(lines.Line(static_cast<int>(key.index)));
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
