#include "schedule/core/run_times_text.h"

#include "platform/clock.h"
#include "platform/text.h"

namespace schedule {

namespace {

std::string NextRunsIn(const std::vector<std::int32_t>& times, const DateTimeFormat& format) {
    if (times.empty()) return "Next runs: none";
    std::string shown = times.size() == 1 ? "Next run: " : "Next runs: ";
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i > 0) shown += ", ";
        shown += RunTimeText(times[i], format);
    }
    return shown;
}

}  // namespace

std::string RunTimeText(std::int64_t time, const DateTimeFormat& format) {
    platform::LocalFields local;
    if (!platform::ToLocal(time, local)) return {};
    // The time text of a 12-hour clock may begin with a blank (" 9:05am"),
    // which the display line keeps; one blank after "at" is enough here.
    return format.FormatDateText(local.month, local.day, local.year) + " at " +
           std::string(platform::Trimmed(format.FormatTimeText(local.hour, local.minute)));
}

std::string NextRunsText(const std::vector<std::int32_t>& times, const DateTimeText& text) {
    return NextRunsIn(times, *text.ReadFormat());
}

std::string EntryToolTip(const TimedEntry& entry, DayRule rule, const DateTimeText& text) {
    const int position = FrequencyPosition(entry.chFrequency);
    const std::string frequency = position >= 0
                                      ? kFrequencyCodes[static_cast<std::size_t>(position)].name
                                      : std::string(1, entry.chFrequency);
    const auto format = text.ReadFormat();
    return "Command Line: " + entry.szCommand + "\nFrequency: " + frequency +
           "\nEnds: " + RunTimeText(entry.tEnd, *format) + "\n" +
           NextRunsIn(NextRunTimes(entry, kShownRuns, rule), *format);
}

}  // namespace schedule
