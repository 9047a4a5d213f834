// hSort's order made at once for a whole file against the order of adding the
// same lines one by one, over lines that tie in every way the order knows.

#include "schedule/core/sorted_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const schedule::SortedLines& sorted) {
    std::vector<std::string> lines;
    sorted.ForEach([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TEST(SortedLines, AssignOrdersAsAddingOneByOne) {
    // Few distinct times, texts that differ only in case (equal without case:
    // the earlier line stays first), numbers of every width, lines without a
    // number, and enough lines to fill many chunks.
    const std::vector<std::string> times = {
        "", "7", "07", "99", "100", "18446744073709551615", "99999999999999999999999"};
    const std::vector<std::string> rests = {" a", " A", " b", "", " B x", "x", " a "};
    std::mt19937 random(11);
    schedule::LineBlock block;
    schedule::SortedLines one;
    for (int i = 0; i < 3000; ++i) {
        std::string line = times[random() % times.size()] + rests[random() % rests.size()];
        if (random() % 3 == 0) line += std::to_string(i % 17);
        block.Append(line);
        one.Add(line);
    }
    schedule::SortedLines all;
    all.Add("left over from before");
    all.Assign(block);
    EXPECT_EQ(Lines(all), Lines(one));
    ASSERT_EQ(all.Count(), 3000);

    // The list made at once takes further lines at their place.
    for (const std::string line : {"7 a", "0", "100 B x", "zzz"}) {
        EXPECT_EQ(all.Add(line), one.Add(line)) << line;
        EXPECT_EQ(Lines(all), Lines(one)) << line;
    }
    all.Assign({});
    EXPECT_TRUE(all.Empty());
}

}  // namespace
