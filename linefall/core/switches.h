#pragma once
// linefall's command line: the switches (/H: /M: /S: /E /L), which change the
// settings, and the requests for the usage or the version.

#include <cstdint>
#include <string>
#include <string_view>

namespace linefall {

/// What an argument asks for instead of a countdown.
enum class InfoRequest { None, Help, Version };
/// Help when any argument is "--help" or "-h", else Version when one is
/// "--version", else None. Only whole arguments count.
InfoRequest AskedForInfo(int argc, const char* const* argv);
/// The text --help prints: the switches, the settings files, and that a
/// total of 0 hangs up at once.
std::string UsageText();
/// "linefall" and the version, one line.
std::string VersionText();

/// The argument text: the arguments after the program's name, joined by one
/// blank each.
std::string ArgumentText(int argc, const char* const* argv);

/// True when " /L" or " /l" occurs in the argument text.
bool HasLogSwitch(std::string_view args);
/// True when " /E" or " /e" occurs, else `fileValue`. The blank means a switch
/// given as the first argument is not seen.
bool ExitSwitch(std::string_view args, bool fileValue);
/// True when a second start may hand its time to a countdown already running
/// on the same settings file: neither the exit switch nor the log switch is
/// seen (as ExitSwitch and HasLogSwitch see them), so the time is all that
/// this start asks for.
bool HandsOverTime(std::string_view args);
/// The sum of "/H:" (hours), "/M:" (minutes) and "/S:" (seconds), each
/// upper-case form searched before its lower-case one and only its first
/// occurrence counted; `fileTotal` when none of them occurs. The number after
/// the colon is read as a signed decimal (no digits: 0). Sums beyond the
/// 32-bit range stop at its ends.
int TimeSwitches(std::string_view args, int fileTotal);

/// Reads a signed decimal after optional white space, as atol does; digits
/// beyond the 32-bit range stop there.
std::int64_t ReadNumber(std::string_view text);
/// `value` kept within the 32-bit range.
int Clamp32(std::int64_t value);

}  // namespace linefall
