/*
 * Interprets the command line and supplies the usage and version texts, keeping no state between
 * calls. Requests for help or the version are compared with whole arguments, while the switches
 * are searched for inside one joined text, so ArgumentText has to run first and its blanks decide
 * what HasLogSwitch and ExitSwitch find. Times are added up in 64 bits and brought into the 32-bit
 * range at the end.
 */
#include "linefall/core/switches.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace linefall {
namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

std::int64_t ReadNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t number = 0;
    // The cap of 4294967296 is applied after each digit, so the next multiplication by 10 cannot
    // overflow 64 bits however many digits follow, and a capped number still lies outside the
    // 32-bit range for Clamp32 to cut.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = std::min<std::int64_t>(number * 10 + (text[i] - '0'), 1LL << 32);
    return negative ? -number : number;
}

int Clamp32(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

InfoRequest AskedForInfo(int argc, const char* const* argv) {
    InfoRequest asked = InfoRequest::None;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        // Help ends the search at once while the version is only noted, so "--version --help"
        // gives Help.
        if (arg == "--help" || arg == "-h") return InfoRequest::Help;
        if (arg == "--version") asked = InfoRequest::Version;
    }
    return asked;
}

std::string UsageText() {
    return "Usage: linefall [/H:hours] [/M:minutes] [/S:seconds] [/E] [/L]\n"
           "Counts down the time given, then hangs up the first active NetworkManager\n"
           "connection of a dial-up kind (ConnectionTypes of the settings).\n"
           "\n"
           "  /H:n /M:n /S:n  hours, minutes, seconds to count down, added up (/H:1/M:30);\n"
           "                  any of them replaces TimeTotal of the settings file\n"
           "  /E              end after the hang-up; seen only after another argument\n"
           "                  (/M:10 /E)\n"
           "  /L              write what linefall does to its log\n"
           "  -h, --help      print this text and end\n"
           "  --version       print the version and end\n"
           "\n"
           "A total of 0 (/S:0, or no time switch and no TimeTotal) hangs up at once,\n"
           "without a window. While a countdown runs, a start with the same settings\n"
           "file and no /E or /L hands it its time and ends.\n"
           "\n"
           "Settings: the file named like the program with .ini added, else\n"
           "$XDG_CONFIG_HOME/linefall/linefall.ini (~/.config/linefall/linefall.ini).\n"
           "More in linefall(1) and in the help (F1 in the window).\n";
}

std::string VersionText() {
    return "linefall " LINEFALL_VERSION "\n";
}

std::string ArgumentText(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

bool HasLogSwitch(std::string_view args) {
    return Contains(args, " /L") || Contains(args, " /l");
}

bool ExitSwitch(std::string_view args, bool fileValue) {
    return Contains(args, " /E") || Contains(args, " /e") || fileValue;
}

bool HandsOverTime(std::string_view args) {
    // False stands in for the file value, so only a typed exit switch counts; ExitWhenDone, true
    // by default, would otherwise prevent the hand-over.
    return !HasLogSwitch(args) && !ExitSwitch(args, false);
}

int TimeSwitches(std::string_view args, int fileTotal) {
    struct Unit {
        std::string_view upper, lower;
        std::int64_t seconds;
    };
    static constexpr Unit kUnits[] = {{"/H:", "/h:", 3600}, {"/M:", "/m:", 60}, {"/S:", "/s:", 1}};
    bool given = false;
    std::int64_t total = 0;
    for (const auto& unit : kUnits) {
        auto at = args.find(unit.upper);
        // The lower-case form is tried only if the upper-case one is absent: "/h:1 /H:2" counts 2
        // hours.
        if (at == std::string_view::npos) at = args.find(unit.lower);
        if (at == std::string_view::npos) continue;
        given = true;
        // ReadNumber stops at the first character after the digits, so switches may run together:
        // "/H:1/M:30" gives 3600 + 1800 = 5400.
        total += ReadNumber(args.substr(at + unit.upper.size())) * unit.seconds;
    }
    // Presence decides, not the value: "/S:0" gives 0 and does not fall back to fileTotal.
    return given ? Clamp32(total) : fileTotal;
}

}  // namespace linefall
