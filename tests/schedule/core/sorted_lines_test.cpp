// hSort's order made at once for a whole file against the order of adding the
// same lines one by one, over lines that tie in every way the order knows.

#include "schedule/core/sorted_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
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

TEST(SortedLines, OrderIsTimeThenTextWithoutCase) {
    // Against a plain reading of the order: the leading digits as a number
    // (too many digits read as the largest), then the lines in lower case as
    // strings; over pairs that share long beginnings and differ in case or in
    // one byte anywhere.
    auto reference = [](const std::string& a, const std::string& b) {
        auto number = [](const std::string& line) {
            const char* end = line.data();
            while (end != line.data() + line.size() &&
                   std::isdigit(static_cast<unsigned char>(*end)))
                ++end;
            std::uint64_t value = 0;
            if (std::from_chars(line.data(), end, value).ec == std::errc::result_out_of_range)
                value = UINT64_MAX;
            return value;
        };
        auto lower = [](std::string line) {
            for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return line;
        };
        if (number(a) != number(b)) return number(a) < number(b);
        return lower(a) < lower(b);
    };
    const std::vector<std::string> times = {"",
                                            "0",
                                            "7",
                                            "07",
                                            "100",
                                            "999999999",
                                            "1000000000",
                                            "18446744073709551615",
                                            "99999999999999999999999"};
    std::mt19937 random(3);
    const std::string alphabet = "aAbBzZ09 _[`\x12\xe9";
    for (int i = 0; i < 20000; ++i) {
        std::string a = times[random() % times.size()] + " 2082758399 M 1 /usr/local/bin/job";
        for (int k = static_cast<int>(random() % 30); k > 0; --k)
            a += alphabet[random() % alphabet.size()];
        std::string b = a;
        const std::size_t at = random() % b.size();
        switch (random() % 5) {
            case 0:
                b[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                b.resize(at);
                break;
            case 2:
                b += alphabet[random() % alphabet.size()];
                break;
            case 3:
                b = times[random() % times.size()] + b.substr(b.find(' '));
                break;
            default:
                break;
        }
        ASSERT_EQ(schedule::SortedLines::Less(a, b), reference(a, b)) << a << " | " << b;
        ASSERT_EQ(schedule::SortedLines::Less(b, a), reference(b, a)) << b << " | " << a;
    }
}

}  // namespace
