#include "schedule/core/sorted_lines.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <stdexcept>

namespace schedule {
namespace {

constexpr std::size_t kChunkLimit = 256;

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

bool SortedLines::Less(const Line& a, const Line& b) {
    if (a.number != b.number) return a.number < b.number;
    return FoldedCompare(a.text, b.text) < 0;
}

int SortedLines::Add(std::string text) {
    Line line{LeadingNumber(text), std::move(text)};
    // The first chunk whose last line sorts after the new one takes it.
    auto chunk =
        std::upper_bound(m_chunks.begin(), m_chunks.end(), line,
                         [](const Line& value, const auto& c) { return Less(value, c.back()); });
    if (chunk == m_chunks.end()) {
        if (m_chunks.empty() || m_chunks.back().size() >= kChunkLimit) m_chunks.emplace_back();
        chunk = m_chunks.end() - 1;
    }
    int before = 0;
    for (auto it = m_chunks.begin(); it != chunk; ++it) before += static_cast<int>(it->size());
    auto at = std::upper_bound(
        chunk->begin(), chunk->end(), line,
        [](const Line& value, const Line& element) { return Less(value, element); });
    const auto offset = at - chunk->begin();
    chunk->insert(at, std::move(line));
    ++m_count;
    if (chunk->size() > 2 * kChunkLimit) {
        std::vector<Line> tail(std::make_move_iterator(chunk->begin() + kChunkLimit),
                               std::make_move_iterator(chunk->end()));
        chunk->resize(kChunkLimit);
        m_chunks.insert(chunk + 1, std::move(tail));
    }
    return before + static_cast<int>(offset);
}

std::pair<std::size_t, std::size_t> SortedLines::Locate(int index) const {
    assert(index >= 0 && index < m_count && "line index out of range");
    auto remaining = static_cast<std::size_t>(index);
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        if (remaining < m_chunks[c].size()) return {c, remaining};
        remaining -= m_chunks[c].size();
    }
    throw std::out_of_range("SortedLines index");
}

void SortedLines::RemoveAt(int index) {
    if (index < 0 || index >= m_count) return;
    const auto [c, i] = Locate(index);
    auto& chunk = m_chunks[c];
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(i));
    if (chunk.empty()) m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(c));
    --m_count;
}

bool SortedLines::Read(int index, std::string& line) const {
    if (index < 0 || index >= m_count) return false;
    line = At(index);
    return true;
}

const std::string& SortedLines::At(int index) const {
    const auto [c, i] = Locate(index);
    return m_chunks[c][i].text;
}

void SortedLines::Clear() {
    m_chunks.clear();
    m_count = 0;
}

}  // namespace schedule
