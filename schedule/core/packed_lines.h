#pragma once
// Containers of many lines of text that keep the characters packed together
// rather than in a string of their own for each line: a schedule of 100,000
// entries costs the bytes of its lines and a few more for each.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace schedule {

/// Lines of text one after another in one buffer: a whole list made and
/// handed over without a string for each line.
struct LineBlock {
    std::string text;               ///< every line's text, first to last
    std::vector<std::size_t> ends;  ///< where each line's text ends in `text`

    int Count() const { return static_cast<int>(ends.size()); }
    std::string_view Line(int index) const {
        const auto i = static_cast<std::size_t>(index);
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(begin, ends[i] - begin);
    }
    /// Ends the line whose text was appended to `text` since the last one.
    void EndLine() { ends.push_back(text.size()); }
    void Append(std::string_view line) {
        text += line;
        EndLine();
    }
};

/// Lines of text in chunks of packed characters: a few bytes beyond its text
/// for each line, and inserting or deleting one line of 100,000 moves the
/// text of one chunk only. Finding a line by its index walks the chunks, a
/// few hundred for 100,000 lines.
class PackedLines {
  public:
    /// Inserts a line at `index`; an index equal to Count() appends. Other
    /// indices are ignored.
    void Insert(int index, std::string_view text);
    /// Adds a line after the last one (filling chunks, for making a list).
    void Append(std::string_view text);
    /// Removes the line at `index`; other indices are ignored.
    void Erase(int index);
    /// The line at `index`; empty outside the list.
    std::string_view At(int index) const;
    int Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();

    /// Calls `visit` with every line, first to last.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (const auto& chunk : m_chunks)
            for (std::size_t i = 0; i < chunk.ends.size(); ++i) visit(chunk.Line(i));
    }

    /// The index of the first line for which `before` is false, given that it
    /// is true for every line ahead of such a line (the lines are ordered by
    /// it); Count() when it holds for every line.
    template <class Before>
    int PartitionPoint(Before&& before) const {
        // The first chunk whose last line is not before, then its first line
        // that is not.
        int index = 0;
        for (const auto& chunk : m_chunks) {
            const std::size_t lines = chunk.ends.size();
            if (before(chunk.Line(lines - 1))) {
                index += static_cast<int>(lines);
                continue;
            }
            std::size_t low = 0, high = lines - 1;
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                if (before(chunk.Line(middle)))
                    low = middle + 1;
                else
                    high = middle;
            }
            return index + static_cast<int>(low);
        }
        return index;
    }

  private:
    struct Chunk {
        std::string text;
        std::vector<std::uint32_t> ends;  ///< where each line's text ends
        std::size_t Begin(std::size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
        std::string_view Line(std::size_t i) const {
            const std::size_t begin = Begin(i);
            return std::string_view(text).substr(begin, ends[i] - begin);
        }
    };
    /// The chunk holding `index` (or the end, for the row after the last) and
    /// the index within it.
    std::pair<std::size_t, std::size_t> Locate(int index) const;

    std::vector<Chunk> m_chunks;
    int m_count = 0;
};

}  // namespace schedule
