#pragma once
// The string table of schedule: fixed texts kept by number, as the program's
// resources. Month names are kept at 10000 + language base + month.

#include <string_view>

namespace schedule::resources {

inline constexpr int kIdVersion = 20000;        ///< "4.0"
inline constexpr int kIdProgramName = 20001;    ///< "Schedule"
inline constexpr int kIdStartEndMessage = 114;  ///< "Start time must be earlier than end time."
inline constexpr int kIdStartEndCaption = 115;  ///< empty
inline constexpr int kIdMonthNames = 10000;

/// The text of string `id`, or empty when there is none.
std::string_view LoadString(int id);

}  // namespace schedule::resources
