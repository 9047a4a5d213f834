/*
 * Counts down from a stored start time and calls the given hang-up function once the time is over.
 * The time left is worked out from the clock rather than by counting ticks, so a late tick does
 * not lengthen the countdown. SwitchCountdown ties the parts together: creation, new times and
 * ticks with time left pass through it to set the timer, the title and the tray icon. StartUp
 * comes before all this and gives settings only when there is a positive time to count.
 */
#include "linefall/core/countdown.h"

#include <cinttypes>
#include <cstdio>

namespace linefall {
namespace {

/// The tray shows a tip of up to 63 characters.
constexpr std::size_t kTipLength = 63;

}  // namespace

Countdown::Countdown(Settings startSettings, const platform::Clock& wallClock,
                     platform::Timers& windowTimers, CountdownWindow& countdownWindow,
                     std::function<void()> closer)
    : settings(std::move(startSettings)),
      clock(wallClock),
      timers(windowTimers),
      window(countdownWindow),
      hangUp(std::move(closer)) {}

void Countdown::WarnNothingToHangUp(std::string text) {
    // Kept as well as shown, because UpdateTrayIcon adds it to every later tip.
    warning = std::move(text);
    window.ShowWarning(warning);
    UpdateTrayIcon(TrayAction::Modify);
}

bool Countdown::TakeTime(int total) {
    // A refused total leaves a running countdown untouched.
    if (total <= 0) return false;
    settings.nTimeTotal = total;
    // Has to precede SwitchCountdown, which formats the time left from tStart for the title.
    tStart = clock.Now();
    SwitchCountdown(true);
    return true;
}

std::int64_t Countdown::SecondsLeft() const {
    // Started at 1000 with a total of 90, this gives 60 at 1030 and -10 at 1100. bOn plays no
    // part, so switching off stops the timer but does not pause the time.
    return tStart + settings.nTimeTotal - clock.Now();
}

std::string Countdown::FormatTimeLeft() const {
    const std::int64_t r = SecondsLeft();
    // 3725 seconds give 1, 2 and 5, shown as "01:02:05". Hours are not carried into days: 360000
    // seconds give "100:00:00".
    const std::int64_t h = r / 3600;
    const std::int64_t m = (r - 3600 * h) / 60;
    const std::int64_t s = r - 3600 * h - 60 * m;
    char text[80];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, h, m, s);
    return text;
}

std::uint32_t Countdown::PeriodMs() const {
    // Widened before multiplying: an nUpdate of 3,000,000 gives 3,000,000,000 ms, more than a
    // 32-bit int holds. PeriodWithinLimits then brings the result into range.
    return platform::PeriodWithinLimits(std::int64_t{settings.nUpdate} * 1000);
}

// Also serves as a refresh: OnTimer passes the current bOn, which renews the title and tip and,
// while on, starts the timer again with a freshly computed period.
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
    // Must follow SetTitle, since the tip is read back from the window's title.
    UpdateTrayIcon(TrayAction::Modify);
    window.Invalidate();
}

void Countdown::UpdateTrayIcon(TrayAction action) {
    std::string tip = window.Title();
    // Cuts the title only; the warning is then added whole on its own line.
    if (tip.size() > kTipLength) tip.resize(kTipLength);
    if (!warning.empty()) tip += "\n" + warning;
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
    // The icon is added with the title and bOn that SwitchCountdown has just set.
    UpdateTrayIcon(TrayAction::Add);
}

void Countdown::OnDestroy() {
    if (bHelpShown) window.CloseHelp();
    UpdateTrayIcon(TrayAction::Delete);
    // Tells OnLoopEnded that the icon is already gone, so it is deleted there only if the loop
    // ended without OnDestroy.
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
    // Exactly 0 seconds left already counts as over.
    if (SecondsLeft() > 0) {
        SwitchCountdown(bOn);
    } else if (!bInCloser) {
        // A box of the closer's or the log's runs a nested loop in which this
        // timer keeps ticking; those ticks leave the closer (and the quit) to
        // the tick that opened the box, so boxes never pile up.
        bInCloser = true;
        hangUp();
        bInCloser = false;
        // The time is checked again because TakeTime may have set a new one while a box was open;
        // the countdown then goes on. Without bExitWhenDone nothing here stops the timer, so the
        // next tick calls hangUp again.
        if (settings.bExitWhenDone && SecondsLeft() <= 0) window.Quit();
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
            // Where a double click is preceded by LeftDown, this second toggle undoes the first
            // and the countdown keeps its state.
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
    // The switches are applied after the file is read, since each call is handed the file's value
    // along with the arguments.
    settings.bExitWhenDone = ExitSwitch(args, settings.bExitWhenDone);
    settings.nTimeTotal = TimeSwitches(args, settings.nTimeTotal);
    if (HasLogSwitch(args)) log.EnableDetail();
    // Set before hangUpNow can run, so that the log has its file name by then.
    log.m_strFileName = LogFileName(settings, iniFile).string();

    // Zero means hang up at once; the empty result tells the caller that there is no countdown to
    // run.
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
