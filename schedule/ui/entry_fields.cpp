/*
 * Turns field text and list positions into values and back, without controls or state kept between
 * calls. Text that cannot be read becomes 0 instead of an error, so callers apply their own ranges
 * to the result. For hours 0 to 23, ToTwelveHour and FromTwelveHour undo each other.
 */
#include "schedule/ui/entry_fields.h"

#include <cstdio>
#include <limits>

#include "schedule/resources/px_entry.h"

namespace schedule::ui {
namespace px = resources::px_entry;

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::int64_t ReadFieldNumber(std::string_view text, Sign sign) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const bool negative = sign == Sign::Signed && i < text.size() && text[i] == '-';
    if (negative) ++i;
    const std::size_t digitsStart = i;
    std::int64_t value = 0;
    // Signed lets 2147483648 through here because "-2147483648" is valid; without the minus, that
    // value becomes 0 at the end. Testing after each digit also keeps a long run of digits from
    // overflowing the 64-bit value.
    const std::int64_t limit = sign == Sign::Signed
                                   ? std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1
                                   : std::int64_t{std::numeric_limits<std::uint32_t>::max()};
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) return 0;
    }
    if (i == digitsStart) return 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i != text.size()) return 0;
    if (negative) return -value;
    return sign == Sign::Signed && value > std::numeric_limits<std::int32_t>::max() ? 0 : value;
}

int ReadLeadingNumber(std::string_view text) {
    // Nine characters hold at most 999999999, which fits an int, so the loop needs no overflow
    // test. Text after the digits is ignored: "07x" gives 7.
    text = text.substr(0, 9);
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    int value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

int StepValue(std::int64_t value, int step, int lowest, int highest, int& beeps) {
    // With step 1 and the range 0 to 59, a value of 59 becomes 60, is cut back to 59 and counts
    // one beep.
    std::int64_t result = value + step;
    if (result > highest) {
        result = highest;
        ++beeps;
    }
    if (result < lowest) {
        result = lowest;
        ++beeps;
    }
    return static_cast<int>(result);
}

int StartDayLimit(int monthPosition, std::int64_t year) {
    switch (monthPosition) {
        case 1:
            // A year that could not be read arrives as 0 and so gets 29.
            return year % 4 == 0 ? 29 : 28;
        case 3:
        case 5:
        case 8:
        case 10:
            return 30;
        default:
            return 31;
    }
}

TwelveHour ToTwelveHour(int hour) {
    if (hour == 0) return {12, false};
    if (hour < 12) return {hour, false};
    if (hour == 12) return {12, true};
    return {hour - 12, true};
}

std::int64_t FromTwelveHour(std::int64_t hour, bool pm) {
    if (pm) return hour == 12 ? 12 : hour + 12;
    return hour == 12 ? 0 : hour;
}

RunModeChoiceOf RunModeListPosition(std::uint16_t runMode) {
    const auto& choices = px::kRunModeChoices;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].mode == runMode) return {static_cast<int>(i), false};
        if (choices[i].backgroundMode == runMode) return {static_cast<int>(i), true};
    }
    return {-1, false};
}

std::uint16_t RunModeFromList(int position, bool background) {
    // The position must be a row of the list: -1 makes at() throw. A row whose background mode is
    // 0 keeps its plain mode even with "Background" on.
    const auto& choice = px::kRunModeChoices.at(static_cast<std::size_t>(position));
    return background && choice.backgroundMode != 0 ? choice.backgroundMode : choice.mode;
}

}  // namespace schedule::ui
