// The model behind the main window's list: its lines against a plain vector
// through inserts and deletes that split and empty its chunks.

#include "schedule/ui/list_display.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using schedule::ui::DisplayLineModel;

// A failed ASSERT here ends only this helper, so the calling test goes on. The row count is
// compared first, which keeps the index into `lines` within range.
void ExpectSame(const DisplayLineModel& model, const std::vector<std::string>& lines) {
    ASSERT_EQ(model.rowCount(), static_cast<int>(lines.size()));
    for (int i = 0; i < model.rowCount(); ++i) {
        ASSERT_EQ(model.Line(i), lines[static_cast<std::size_t>(i)]) << "row " << i;
        // The same row read through data(), as a view reads it, must match Line().
        ASSERT_EQ(model.data(model.index(i, 0), Qt::DisplayRole).toString().toStdString(),
                  lines[static_cast<std::size_t>(i)]);
    }
}

schedule::PackedLines Block(const std::vector<std::string>& lines) {
    schedule::PackedLines block;
    for (const auto& line : lines) block.Append(line);
    return block;
}

std::string Text(std::mt19937& random) {
    // Empty lines and lines of every length up to a few hundred characters.
    std::uniform_int_distribution<int> length(0, 300);
    std::string text(static_cast<std::size_t>(length(random)), ' ');
    for (auto& c : text) c = static_cast<char>('a' + random() % 26);
    return text;
}

TEST(DisplayLineModel, KeepsLinesInOrderThroughInsertsAndDeletes) {
    // Seeds 5 and 705 are fixed, so a failing run repeats exactly.
    for (const int start : {0, 700}) {
        DisplayLineModel model;
        std::vector<std::string> lines;
        std::mt19937 random(static_cast<unsigned>(start) + 5);
        for (int i = 0; i < start; ++i) lines.push_back(Text(random));
        model.SetLines(Block(lines));
        ExpectSame(model, lines);
        // Grow past several chunk splits, then shrink to nothing.
        for (int step = 0; step < 3000; ++step) {
            const int count = static_cast<int>(lines.size());
            // The first 1800 steps insert three times in four, the last 1200 one time in four:
            // about 900 lines gained, then about 600 lost. A run from 0 ends near 300 lines, one
            // from 700 near 1000.
            const bool grow = step < 1800 ? random() % 4 != 0 : random() % 4 == 0;
            if (grow || count == 0) {
                // `count + 1` lets `at` equal the row count, which appends.
                const int at = static_cast<int>(random() % static_cast<unsigned>(count + 1));
                const auto text = Text(random);
                model.InsertLine(at, text);
                lines.insert(lines.begin() + at, text);
            } else {
                const int at = static_cast<int>(random() % static_cast<unsigned>(count));
                model.DeleteLine(at);
                lines.erase(lines.begin() + at);
            }
        }
        ExpectSame(model, lines);
        // Deleting from the front empties the chunks one after another from the first.
        while (!lines.empty()) {
            model.DeleteLine(0);
            lines.erase(lines.begin());
        }
        ExpectSame(model, lines);
        model.InsertLine(0, "after empty");
        ExpectSame(model, {"after empty"});
    }
}

TEST(DisplayLineModel, RowsOutsideTheListAreRefused) {
    DisplayLineModel model;
    model.SetLines(Block({"one", "two"}));
    // With two rows, an insert may go to rows 0 to 2, while a delete reaches only 0 and 1, so row
    // 2 is the nearest one refused.
    model.InsertLine(5, "far");
    model.InsertLine(-1, "before");
    model.DeleteLine(2);
    model.DeleteLine(-1);
    ExpectSame(model, {"one", "two"});
    EXPECT_FALSE(model.data(model.index(2, 0), Qt::DisplayRole).isValid());
}

}  // namespace
