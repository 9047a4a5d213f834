#include "schedule/core/sorted_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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
    // Lines compared here mostly begin alike: equal bytes are passed eight at
    // a time, and only bytes that differ are folded.
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x = 0, y = 0;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) break;
        }
        while (i < n && a[i] == b[i]) ++i;
        if (i == n) break;
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        const int fx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
        const int fy = (y >= 'A' && y <= 'Z') ? y + 32 : y;
        if (fx != fy) return fx < fy ? -1 : 1;
        ++i;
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
    const int index =
        m_lines.PartitionPoint([&](std::string_view element) { return !Less(line, element); });
    m_lines.Insert(index, line);
    return index;
}

void SortedLines::Assign(LineBlock lines) {
    // Each line's number is read once. The lines are put in order of their
    // numbers a byte at a time (a radix sort, which keeps lines of the same
    // number in their order in the block), then lines of the same number by
    // their text; lines that compare equal keep their order in the block.
    struct Key {
        std::uint64_t number;
        std::uint32_t index;
    };
    const std::size_t count = lines.ends.size();
    std::vector<Key> keys(count), spare(count);
    std::uint64_t largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        keys[i] = {LeadingNumber(lines.Line(static_cast<int>(i))), static_cast<std::uint32_t>(i)};
        largest = std::max(largest, keys[i].number);
    }
    for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += 8) {
        std::size_t starts[257] = {};
        for (const Key& key : keys) ++starts[((key.number >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b) starts[b + 1] += starts[b];
        for (const Key& key : keys) spare[starts[(key.number >> shift) & 0xFF]++] = key;
        keys.swap(spare);
    }
    std::vector<Key>().swap(spare);

    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        while (end < count && keys[end].number == keys[first].number) ++end;
        if (end - first > 1) {
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(first),
                      keys.begin() + static_cast<std::ptrdiff_t>(end),
                      [&lines](const Key& a, const Key& b) {
                          const int order = FoldedCompare(lines.Line(static_cast<int>(a.index)),
                                                          lines.Line(static_cast<int>(b.index)));
                          return order != 0 ? order < 0 : a.index < b.index;
                      });
        }
        first = end;
    }
    // The lines lie in the block in another order: the next few are fetched
    // while one is copied.
    m_lines.Clear();
    constexpr std::size_t kAhead = 32;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const std::size_t ahead = keys[i + kAhead].index;
            const char* text = lines.text.data() + (ahead == 0 ? 0 : lines.ends[ahead - 1]);
            for (int at = 0; at < 192; at += 64) __builtin_prefetch(text + at);
        }
        m_lines.Append(lines.Line(static_cast<int>(keys[i].index)));
    }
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
