#pragma once
// hSort: the entry lines of the schedule, kept sorted so that the first line
// is always the entry due next. Lines are ordered by their leading number (the
// next run time) and then by the whole line, compared without regard to case.
// Only the order is kept here; what a line means is the run list's business.
//
// Lines are held in chunks, so that inserting or removing one line in a list
// of 100,000 moves a few hundred lines rather than all of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace schedule {

class SortedLines {
  public:
    /// Inserts a line at its sorted place, after lines that compare equal, and
    /// gives the index it took.
    int Add(std::string line);
    /// Removes the line at `index`; later lines move up by one.
    void RemoveAt(int index);
    /// Copies line `index` into `line`; false when there is no such line.
    bool Read(int index, std::string& line) const;
    const std::string& At(int index) const;
    int Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();

    /// Calls `visit` with every line, first to last.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        // The texts lie apart on the heap: a later one is fetched while this
        // one is read, so a pass over every line seldom waits for memory.
        constexpr std::size_t kAhead = 8;
        for (const auto& chunk : m_chunks) {
            for (std::size_t i = 0; i < chunk.size(); ++i) {
                if (i + kAhead < chunk.size()) __builtin_prefetch(chunk[i + kAhead].text.data());
                visit(chunk[i].text);
            }
        }
    }

    /// The order of lines: by leading number, then by text without case.
    static bool Less(std::string_view a, std::string_view b);

  private:
    /// A line with its leading number, read once when it is added.
    struct Line {
        std::uint64_t number;
        std::string text;
    };
    static bool Less(const Line& a, const Line& b);
    /// The chunk holding `index` and the index within it.
    std::pair<std::size_t, std::size_t> Locate(int index) const;

    std::vector<std::vector<Line>> m_chunks;
    int m_count = 0;
};

}  // namespace schedule
