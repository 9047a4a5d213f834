/*
 * Builds the run-time texts from the inside out: RunTimeText formats one time, NextRunsText joins
 * several, and EntryToolTip puts both into one tip, asking NextRunTimes for the runs at each call.
 */
#include "schedule/core/run_times_text.h"

#include "platform/clock.h"
#include "platform/text.h"

namespace schedule {

std::string RunTimeText(std::int64_t time, const DateTimeText& text) {
    platform::LocalFields local;
    // A time that cannot be converted gives an empty text rather than an error, so the tool tip
    // then shows "Ends: " with nothing after it.
    if (!platform::ToLocal(time, local)) return {};
    // The time text of a 12-hour clock may begin with a blank (" 9:05am"),
    // which the display line keeps; one blank after "at" is enough here.
    return text.FormatDateText(local.month, local.day, local.year) + " at " +
           std::string(platform::Trimmed(text.FormatTimeText(local.hour, local.minute)));
}

std::string NextRunsText(const std::vector<std::int32_t>& times, const DateTimeText& text) {
    if (times.empty()) return "Next runs: none";
    std::string shown = times.size() == 1 ? "Next run: " : "Next runs: ";
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i > 0) shown += ", ";
        shown += RunTimeText(times[i], text);
    }
    return shown;
}

std::string EntryToolTip(const TimedEntry& entry, DayRule rule, const DateTimeText& text) {
    const int position = FrequencyPosition(entry.chFrequency);
    // A negative position means the letter is not in kFrequencyCodes; testing it before the cast
    // keeps it from becoming a huge index.
    const std::string frequency = position >= 0
                                      ? kFrequencyCodes[static_cast<std::size_t>(position)].name
                                      : std::string(1, entry.chFrequency);
    return "Command Line: " + entry.szCommand + "\nFrequency: " + frequency +
           "\nEnds: " + RunTimeText(entry.tEnd, text) + "\n" +
           NextRunsText(NextRunTimes(entry, kShownRuns, rule), text);
}

}  // namespace schedule
