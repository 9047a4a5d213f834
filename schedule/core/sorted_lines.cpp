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
    // Less orders by number first. So the lines are put in order of their
    // numbers first, each number read once and kept beside its line, without
    // touching the text; then each run of lines of one number by Less, one
    // run at a time, so that the texts compared stay in the cache while it is
    // sorted. Both sorts are stable: lines that compare equal keep their order
    // in the block, as adding them one by one keeps it.
    struct Keyed {
        std::uint64_t number;
        std::string_view line;
    };
    std::vector<Keyed> order;
    order.reserve(lines.ends.size());
    for (int i = 0; i < lines.Count(); ++i)
        order.push_back({LeadingNumber(lines.Line(i)), lines.Line(i)});
    std::stable_sort(order.begin(), order.end(),
                     [](const Keyed& a, const Keyed& b) { return a.number < b.number; });
    for (auto run = order.begin(); run != order.end();) {
        const auto end =
            std::find_if(run, order.end(), [&](const Keyed& k) { return k.number != run->number; });
        std::stable_sort(run, end,
                         [](const Keyed& a, const Keyed& b) { return Less(a.line, b.line); });
        run = end;
    }
    m_lines.Clear();
    for (const Keyed& keyed : order) m_lines.Append(keyed.line);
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
