#pragma once
// A run list over an in-memory display list, default regional settings (no
// WIN.INI, C locale) and recorded message boxes.

#include <string>
#include <vector>

#include "schedule/core/run_list.h"
#include "schedule/files/locale_text.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/temp_folder.h"

struct RunListFixture {
    testing_support::TempFolder dir;
    schedule::VectorDisplayList display;
    schedule::LocaleText text{dir / "WIN.INI"};
    testing_support::FakeBoxes boxes;
    schedule::RunList runList{display, text, boxes};

    static schedule::TimedEntry Entry(std::int32_t next, char letter = 'O',
                                      std::int32_t end = 2082758399, std::string description = "") {
        return {next, end, letter, 1, "/bin/true", "", '0', std::move(description)};
    }
    /// Line `row` of hSort (empty past the end).
    std::string SortLine(int row) const {
        std::string line;
        runList.hSort.Read(row, line);
        return line;
    }
    /// The entry stored at `row` of hSort.
    schedule::TimedEntry Stored(int row = 0) const {
        return schedule::ParseEntryLine(SortLine(row), schedule::LineForm::Full);
    }
    /// hSort's lines in order.
    std::vector<std::string> SortLines() const {
        std::vector<std::string> lines;
        runList.hSort.ForEach([&](std::string_view line) { lines.emplace_back(line); });
        return lines;
    }
    std::vector<std::int32_t> Times() const {
        std::vector<std::int32_t> times;
        runList.hSort.ForEach([&](std::string_view line) {
            times.push_back(schedule::ParseEntryLine(line, schedule::LineForm::Full).tNextRun);
        });
        return times;
    }
};
