// Books recurrence cases read from standard input under both day rules, for
// recurrence_model.py, which checks the answers against its own models.
//
// Each input line: ZONE LETTER TIME LOAD END. LOAD -1 asks for the next run
// after a run at TIME; otherwise for the time an entry due at TIME with that
// END is booked for when a file is loaded at LOAD. Each output line: the
// answer with whole days, then with the time of day kept; -1 for none.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "schedule/core/recurrence.h"

namespace {

using schedule::DayRule;

std::optional<std::int32_t> Book(char letter, std::int32_t time, std::int64_t load,
                                 std::int32_t end, DayRule rule) {
    if (load < 0) {
        schedule::TimedEntry entry;
        entry.tNextRun = time;
        entry.tEnd = end;
        entry.chFrequency = letter;
        return schedule::NextRunAfter(entry, rule);
    }
    const platform::SetClock clock(load);
    return schedule::BookLoadedEntry(time, end, letter, load, clock, platform::LocalConverter(),
                                     rule);
}

}  // namespace

int main() {
    std::string zone, shownZone;
    char letter = 0;
    std::int64_t time = 0, load = 0, end = 0;
    while (std::cin >> zone >> letter >> time >> load >> end) {
        if (zone != shownZone) {
            setenv("TZ", zone.c_str(), 1);
            shownZone = zone;
        }
        for (const DayRule rule : {DayRule::WholeDays, DayRule::KeepTimeOfDay}) {
            const auto booked = Book(letter, static_cast<std::int32_t>(time), load,
                                     static_cast<std::int32_t>(end), rule);
            std::cout << (booked ? *booked : -1) << (rule == DayRule::WholeDays ? ' ' : '\n');
        }
    }
    return 0;
}
