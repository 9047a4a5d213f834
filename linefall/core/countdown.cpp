#include "linefall/core/countdown.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace linefall {
namespace {

/// Room for the two strings of section "Strings", the terminator included.
constexpr std::size_t kStringRoom = 40;
constexpr std::size_t kPathRoom = 4096;
/// The tray shows a tip of up to 63 characters.
constexpr std::size_t kTipLength = 63;

std::int64_t Clamp32(std::int64_t value) {
    return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

/// Reads a signed decimal after optional white space, as atol does; digits
/// beyond the 32-bit range stop there.
std::int64_t ReadNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = std::min<std::int64_t>(number * 10 + (text[i] - '0'), 1LL << 32);
    return negative ? -number : number;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> SettingsFileName(const std::filesystem::path& program) {
    std::string path = program.string();
    if (path.empty()) return std::nullopt;
    const auto exe = platform::AsciiUpper(path).find(".EXE");
    if (exe == std::string::npos) return std::filesystem::path(path + ".ini");
    return std::filesystem::path(path.substr(0, exe) + ".INI");
}

std::filesystem::path SettingsFileToRead(const std::filesystem::path& beside) {
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error)) return beside;
    return platform::ConfigFolder("linefall") / "linefall.ini";
}

Settings ReadSettings(const std::filesystem::path& iniFile) {
    using platform::GetProfileInt;
    using platform::GetProfileText;
    Settings s;
    // Read as the time switches are: a total too large for the countdown is
    // clamped to the largest one, not wrapped round to a negative number.
    if (platform::HasProfileKey(iniFile, "Settings", "TimeTotal"))
        s.nTimeTotal = static_cast<int>(
            Clamp32(ReadNumber(GetProfileText(iniFile, "Settings", "TimeTotal", "", kPathRoom))));
    s.bExitWhenDone = GetProfileInt(iniFile, "Settings", "ExitWhenDone", s.bExitWhenDone) != 0;
    s.nUpdate = GetProfileInt(iniFile, "Settings", "Update", s.nUpdate);
    s.szConnectedTo =
        GetProfileText(iniFile, "Strings", "Connected to", s.szConnectedTo, kStringRoom);
    s.szDisconnect = GetProfileText(iniFile, "Strings", "Disconnect", s.szDisconnect, kStringRoom);
    s.szLogFile = GetProfileText(iniFile, "Settings", "LogFile", "", kPathRoom);
    s.szConnectionTypes =
        GetProfileText(iniFile, "Settings", "ConnectionTypes", s.szConnectionTypes, kPathRoom);
    return s;
}

std::filesystem::path LogFileName(const Settings& settings, const std::filesystem::path& iniFile) {
    if (settings.szLogFile.empty()) return platform::StateFolder("linefall") / "linefall.log";
    return iniFile.parent_path() / settings.szLogFile;  // an absolute name stays as it is
}

InfoRequest AskedForInfo(int argc, const char* const* argv) {
    InfoRequest asked = InfoRequest::None;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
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
           "without a window.\n"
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
        if (at == std::string_view::npos) at = args.find(unit.lower);
        if (at == std::string_view::npos) continue;
        given = true;
        total += ReadNumber(args.substr(at + unit.upper.size())) * unit.seconds;
    }
    return given ? static_cast<int>(Clamp32(total)) : fileTotal;
}

Countdown::Countdown(Settings s, const platform::Clock& now, platform::Timers& ticks,
                     CountdownWindow& panel, std::function<void()> closer)
    : settings(std::move(s)), clock(now), timers(ticks), window(panel), hangUp(std::move(closer)) {}

std::int64_t Countdown::SecondsLeft() const {
    return tStart + settings.nTimeTotal - clock.Now();
}

std::string Countdown::FormatTimeLeft() const {
    const std::int64_t r = SecondsLeft();
    const std::int64_t h = r / 3600;
    const std::int64_t m = (r - 3600 * h) / 60;
    const std::int64_t s = r - 3600 * h - 60 * m;
    char text[80];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, h, m, s);
    return text;
}

std::uint32_t Countdown::PeriodMs() const {
    const std::int64_t ms = std::int64_t{settings.nUpdate} * 1000;
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(ms, 10, std::numeric_limits<std::int32_t>::max()));
}

void Countdown::SwitchCountdown(bool on) {
    const std::string left = FormatTimeLeft();  // from the state before the switch
    std::string title;
    if (on) {
        bOn = true;
        timers.Start(IDT_COUNTDOWN, PeriodMs());
        title = "Linefall is ON  " + left;
    } else {
        bOn = false;
        timers.Stop(IDT_COUNTDOWN);
        title = "Linefall is OFF  " + left;
    }
    window.SetTitle(title);
    UpdateTrayIcon(TrayAction::Modify);
    window.Invalidate();
}

void Countdown::UpdateTrayIcon(TrayAction action) {
    std::string tip = window.Title();
    if (tip.size() > kTipLength) tip.resize(kTipLength);
    window.Tray(action, bOn, tip);
}

void Countdown::ShowHelp() {
    window.OpenHelp();
    bHelpShown = true;
}

void Countdown::OnCreate() {
    if (settings.nTimeTotal <= 0) return;
    tStart = clock.Now();
    SwitchCountdown(true);
    UpdateTrayIcon(TrayAction::Add);
}

void Countdown::OnDestroy() {
    if (bHelpShown) window.CloseHelp();
    UpdateTrayIcon(TrayAction::Delete);
    bDestroyed = true;
    window.Quit();
}

void Countdown::OnLoopEnded() {
    if (!bDestroyed) UpdateTrayIcon(TrayAction::Delete);
}

void Countdown::OnSize(bool minimised) {
    if (!minimised)
        window.Invalidate();
    else if (window.HasTray())
        window.Hide();
}

void Countdown::OnCommand(int id) {
    if (id == IDM_HELP) ShowHelp();
}

void Countdown::OnTimer(int id) {
    if (id != IDT_COUNTDOWN) return;
    if (SecondsLeft() > 0) {
        SwitchCountdown(bOn);
    } else if (!bInCloser) {
        // A box of the closer's or the log's runs a nested loop in which this
        // timer keeps ticking; those ticks leave the closer (and the quit) to
        // the tick that opened the box, so boxes never pile up.
        bInCloser = true;
        hangUp();
        bInCloser = false;
        if (settings.bExitWhenDone) window.Quit();
    }
    window.Invalidate();
}

void Countdown::OnTrayNotify(int iconId, int mouseMessage) {
    if (iconId != ID_TRAYICON) return;
    switch (static_cast<TrayMouse>(mouseMessage)) {
        case TrayMouse::LeftDown:
            ToggleCountdown();
            break;
        case TrayMouse::LeftDoubleClick:
            window.ShowNormal();
            ToggleCountdown();
            break;
        case TrayMouse::RightDown:
            ShowHelp();
            break;
        case TrayMouse::MiddleDown:
            // The way back to a hidden window where no double click arrives;
            // the countdown stays as it is.
            window.ShowNormal();
            break;
    }
}

std::optional<Settings> StartUp(const std::filesystem::path& programPath, std::string_view args,
                                platform::MessageBoxes& boxes, CEventLog& log,
                                const std::function<void(const Settings&)>& hangUpNow) {
    platform::MessageBoxRequest box;
    box.modality = platform::MbModality::Task;
    const auto besideProgram = SettingsFileName(programPath);
    if (!besideProgram) {
        box.text = "Couldn't create INI name";
        box.caption = "Stayfast";
        boxes.Show(box);
        return std::nullopt;
    }
    const auto iniFile = SettingsFileToRead(*besideProgram);
    Settings settings = ReadSettings(iniFile);
    settings.bExitWhenDone = ExitSwitch(args, settings.bExitWhenDone);
    settings.nTimeTotal = TimeSwitches(args, settings.nTimeTotal);
    if (HasLogSwitch(args)) log.EnableDetail();
    log.m_strFileName = LogFileName(settings, iniFile).string();

    if (settings.nTimeTotal == 0) {
        hangUpNow(settings);
        return std::nullopt;
    }
    if (settings.nTimeTotal < 0) {
        box.text = "The time to count down is negative (" + std::to_string(settings.nTimeTotal) +
                   " seconds).\nLinefall ends without hanging up. Check the /H:, /M: and /S: "
                   "switches and TimeTotal in " +
                   iniFile.string() + ".";
        box.caption = "Linefall";
        box.icon = platform::MbIcon::Warning;
        boxes.Show(box);
        return std::nullopt;
    }
    return settings;
}

}  // namespace linefall
