#pragma once
// The countdown: the deadline and the time left, the ON/OFF state and what
// each event of the window does (a timer tick, a click, a tray action, F1,
// minimising, closing), and the start-up that reads the settings and the
// switches. The window itself is a CountdownWindow; the hang-up is handed in
// as a callable, so this file knows neither Qt nor the connection closer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "linefall/core/event_log.h"
#include "linefall/core/settings.h"
#include "linefall/core/switches.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/timer.h"

namespace linefall {

inline constexpr int IDT_COUNTDOWN = 12;    ///< the countdown timer
inline constexpr int ID_TRAYICON = 5002;    ///< the tray icon
inline constexpr int WM_TRAYNOTIFY = 1125;  ///< how the tray reports mouse actions
inline constexpr int IDM_HELP = 101;        ///< the command F1 gives

/// The mouse actions the tray icon reports. Tray hosts that talk D-Bus
/// (StatusNotifierItem) report no double click; their secondary activation,
/// a middle click, arrives as MiddleDown.
enum class TrayMouse { LeftDown = 513, LeftDoubleClick = 515, RightDown = 516, MiddleDown = 519 };

enum class TrayAction { Add, Modify, Delete };

/// What the countdown needs of its window and tray icon.
class CountdownWindow {
  public:
    virtual ~CountdownWindow() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string Title() const = 0;
    /// Repaints the panel: green while ON, red while OFF.
    virtual void Invalidate() = 0;
    /// Adds, changes or removes the tray icon, showing the ON or OFF picture
    /// and `tip`. Changing an icon that was not added does nothing.
    virtual void Tray(TrayAction action, bool on, const std::string& tip) = 0;
    /// Shows `warning` in the window, below the panel's text (none when empty).
    virtual void ShowWarning(const std::string& warning) = 0;
    /// False where the desktop has no tray to show the icon in.
    virtual bool HasTray() const = 0;
    virtual void ShowNormal() = 0;
    virtual void Hide() = 0;
    /// Opens the help at its contents; closes it.
    virtual void OpenHelp() = 0;
    virtual void CloseHelp() = 0;
    /// Ends the event loop; the program then exits with code 0.
    virtual void Quit() = 0;
};

/// The countdown's state and the window's event handlers.
class Countdown {
  public:
    /// `hangUp` runs the connection closer.
    Countdown(Settings settings, const platform::Clock& clock, platform::Timers& timers,
              CountdownWindow& window, std::function<void()> hangUp);

    /// Says, in the window and in the tray icon's tip (a line after the time
    /// left), that at the deadline nothing can be hung up and why; empty
    /// takes the warning back.
    void WarnNothingToHangUp(std::string warning);
    /// The time of a second start, handed over: with a positive `total` the
    /// countdown starts again from now with that many seconds, ON, as a new
    /// start would; gives false (and changes nothing) otherwise.
    bool TakeTime(int total);

    /// The window was created: with a positive total, the countdown starts ON
    /// and the tray icon is added.
    void OnCreate();
    /// The window is closed: help closed, tray icon removed, the loop ends.
    void OnDestroy();
    /// The event loop has ended: removes the tray icon unless OnDestroy did.
    void OnLoopEnded();
    /// Minimised: hidden, unless there is no tray (it could not be found
    /// again). Other sizes: repainted.
    void OnSize(bool minimised);
    void OnCommand(int id);
    /// While time is left a tick refreshes title and tip; the first tick with
    /// none runs the closer (not again while a box of the closer's is open),
    /// then ends the program with bExitWhenDone, unless a time handed over
    /// meanwhile has started the countdown again.
    void OnTimer(int id);
    void OnLButtonDown() { ToggleCountdown(); }
    void OnTrayNotify(int iconId, int mouseMessage);

    /// The deadline (tStart + nTimeTotal) minus now; negative once passed.
    std::int64_t SecondsLeft() const;
    /// The time left as "%02ld:%02ld:%02ld", each part with the sign of the
    /// whole: 400000 is "111:06:40", -65 is "00:-1:-5".
    std::string FormatTimeLeft() const;
    void SwitchCountdown(bool on);
    void ToggleCountdown() { SwitchCountdown(!bOn); }
    void UpdateTrayIcon(TrayAction action);
    void ShowHelp();

    /// The timer's period in milliseconds for nUpdate seconds, kept within
    /// what a window timer can do (10 ms to about 24 days).
    std::uint32_t PeriodMs() const;

    /// As read at start-up; only TakeTime changes nTimeTotal.
    Settings settings;
    std::int64_t tStart = 0;
    bool bOn = false;
    bool bHelpShown = false;

  private:
    const platform::Clock& clock;
    platform::Timers& timers;
    CountdownWindow& window;
    std::function<void()> hangUp;
    bool bInCloser = false;
    bool bDestroyed = false;
    std::string warning;  ///< why nothing can be hung up; empty when something can
};

/// Start-up before the window: the settings-file name (the box "Couldn't
/// create INI name", caption "Stayfast", when the program's path is empty),
/// the settings (from the file beside the program, else the user's own, see
/// SettingsFileToRead), the switches, the detail level and file name of `log`. A
/// total of 0 runs `hangUpNow` once; a negative total is refused with a box.
/// Gives the settings when the countdown window is to run, else nothing: the
/// program then ends.
std::optional<Settings> StartUp(const std::filesystem::path& programPath, std::string_view args,
                                platform::MessageBoxes& boxes, CEventLog& log,
                                const std::function<void(const Settings&)>& hangUpNow);

}  // namespace linefall
