#include "schedule/core/packed_lines.h"

#include <algorithm>
#include <cassert>

namespace schedule {
namespace {

constexpr std::size_t kChunkLines = 256;

/// Makes room for `more` characters in a chunk's text, growing by an eighth
/// rather than doubling: a list edited now and then stays close to its size.
void Reserve(std::string& text, std::size_t more) {
    if (text.capacity() - text.size() >= more) return;
    text.reserve(text.size() + more + text.size() / 8);
}

}  // namespace

std::pair<std::size_t, std::size_t> PackedLines::Locate(int index) const {
    assert(index >= 0 && index <= m_count && "line index out of range");
    auto remaining = static_cast<std::size_t>(index);
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        if (remaining < m_chunks[c].ends.size()) return {c, remaining};
        remaining -= m_chunks[c].ends.size();
    }
    // The row after the last: the end of the last chunk.
    if (m_chunks.empty()) return {0, 0};
    return {m_chunks.size() - 1, m_chunks.back().ends.size()};
}

void PackedLines::Insert(int index, std::string_view text) {
    if (index < 0 || index > m_count) return;
    if (m_chunks.empty()) m_chunks.emplace_back();
    auto [c, i] = Locate(index);
    Chunk& chunk = m_chunks[c];
    const std::size_t at = chunk.Begin(i);
    Reserve(chunk.text, text.size());
    chunk.text.insert(at, text);
    const auto length = static_cast<std::uint32_t>(text.size());
    chunk.ends.insert(chunk.ends.begin() + static_cast<std::ptrdiff_t>(i),
                      static_cast<std::uint32_t>(at));
    for (std::size_t k = i; k < chunk.ends.size(); ++k) chunk.ends[k] += length;
    ++m_count;
    if (chunk.ends.size() > 2 * kChunkLines) {
        // The second half becomes a chunk of its own.
        Chunk tail;
        const std::size_t cut = chunk.Begin(kChunkLines);
        tail.text.assign(chunk.text, cut);
        for (std::size_t k = kChunkLines; k < chunk.ends.size(); ++k)
            tail.ends.push_back(chunk.ends[k] - static_cast<std::uint32_t>(cut));
        chunk.text.resize(cut);
        chunk.text.shrink_to_fit();
        chunk.ends.resize(kChunkLines);
        chunk.ends.shrink_to_fit();
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(tail));
    }
}

void PackedLines::Append(std::string_view text) {
    if (m_chunks.empty() || m_chunks.back().ends.size() >= kChunkLines) {
        std::size_t guess = 0;
        if (!m_chunks.empty()) {
            // A full chunk gives up what it was given beyond its text; the next
            // one starts with room for about as much.
            Chunk& full = m_chunks.back();
            if (full.text.capacity() > full.text.size() + full.text.size() / 4)
                full.text.shrink_to_fit();
            guess = full.text.size() + full.text.size() / 16;
        }
        m_chunks.emplace_back();
        m_chunks.back().text.reserve(std::max(guess, text.size()));
        m_chunks.back().ends.reserve(kChunkLines);
    }
    Chunk& chunk = m_chunks.back();
    chunk.text += text;
    chunk.ends.push_back(static_cast<std::uint32_t>(chunk.text.size()));
    ++m_count;
}

void PackedLines::Erase(int index) {
    if (index < 0 || index >= m_count) return;
    const auto [c, i] = Locate(index);
    Chunk& chunk = m_chunks[c];
    const std::size_t begin = chunk.Begin(i);
    const std::uint32_t length = chunk.ends[i] - static_cast<std::uint32_t>(begin);
    chunk.text.erase(begin, length);
    chunk.ends.erase(chunk.ends.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t k = i; k < chunk.ends.size(); ++k) chunk.ends[k] -= length;
    if (chunk.ends.empty()) m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(c));
    --m_count;
}

std::string_view PackedLines::At(int index) const {
    if (index < 0 || index >= m_count) return {};
    const auto [c, i] = Locate(index);
    return m_chunks[c].Line(i);
}

void PackedLines::Clear() {
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_count = 0;
}

}  // namespace schedule
