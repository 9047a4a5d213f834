#pragma once
// The main window of schedule: the frame that owns the program's state
// (run list, dispatcher, launcher, schedule file, settings, language, clip
// line, help), shows the display list over its whole client area, and routes
// every menu item, accelerator key, timer tick, dropped file, close request
// and end of session to the code that carries it out. It greys menu items
// (and the keys of greyed items) by the rules of menu_state.h.
//
// What it does not do: the commands' own logic lives in ScheduleCommands,
// the Settings and About dialogs in main_dialogs.h, the entry dialog in
// entry_dialog.h.

#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/xcb/display.h"
#include "platform/file_lock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/gio_cups/gio_program_icons.h"
#include "platform/qt/help_viewer.h"
#include "platform/qt/qt_cursors.h"
#include "platform/qt/qt_timers.h"
#include "platform/run_log.h"
#include "platform/session_start.h"
#include "platform/shell.h"
#include "schedule/core/dispatcher.h"
#include "schedule/core/launcher.h"
#include "schedule/core/run_list.h"
#include "schedule/files/locale_text.h"
#include "schedule/files/schedule_file.h"
#include "schedule/files/settings.h"
#include "schedule/ui/entry_dialog.h"
#include "schedule/ui/file_holder.h"
#include "schedule/ui/list_display.h"
#include "schedule/ui/schedule_commands.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace schedule::ui {
class RunHistoryWindow;
}

namespace schedule::ui {

inline constexpr int kHideTimerId = 103;
inline constexpr std::uint32_t kHidePeriodMs = 10'000;
/// The help text that ships with the program.
inline constexpr const char* kHelpFile = ":/schedule/help/SCHEDULE.html";

/// What the window is given rather than makes: the services the program uses
/// on the desktop, and where its files are. Tests put fakes in their place.
struct MainWindowParts {
    const platform::Clock& clock;
    platform::MessageBoxes& boxes;
    platform::Shell& shell;
    /// The locks that keep a schedule file to one schedule.
    platform::FileLocks& locks;
    /// Where every launch is recorded; null: nowhere.
    platform::RunLog* runLog = nullptr;
    std::filesystem::path settingsFile = ProgramSettings::DefaultFile();
    std::filesystem::path winIniFile = ProgramSettings::WinIniFile();
    QString helpFile = kHelpFile;
    /// The Open and Save As dialogs; null: Qt's own file dialog.
    FileNameDialogs* fileDialogs = nullptr;
    /// Whether a tray can show the icon of a hidden window; null: ask Qt.
    std::function<bool()> trayAvailable{};
    /// Ends the program's loop with exit code 0; null: the application's.
    std::function<void()> quit{};
    /// What the program runs on: without a display nobody answers a dialog.
    platform::DisplayChoice display{};
    /// The schedules that hold files, met on the session bus; null: none.
    FileHolders* holders = nullptr;
    /// Started by the session's autostart entry (platform/session_start.h).
    bool startedBySession = false;
    /// Where the entries that start a file with the session go, and the
    /// program they start.
    std::filesystem::path sessionStartFolder = platform::SessionStart::DefaultFolder();
    std::filesystem::path program = platform::OwnProgramPath();
};

/// How the start-up with a file ended.
enum class StartOutcome {
    Shown,          ///< the window is shown, with the file when one was named
    FileHeld,       ///< another schedule holds the file: shown without it
    HolderInFront,  ///< the schedule holding the file brought its window forward; none here
};

class MainWindow final : public QMainWindow, public WindowTitle {
  public:
    /// The start-up up to the file of the command line: reads the language,
    /// makes the window, its list and menu, reads the version and the options,
    /// starts the hide timer (with Hide Icon on) and the check timer, and
    /// sets the title.
    explicit MainWindow(MainWindowParts parts);
    ~MainWindow() override;

    /// The rest of the start-up: loads `commandLine`, taken whole as one file
    /// name, when it is not empty, and shows the window. Where another
    /// schedule holds the file, that schedule is asked to bring its window
    /// forward instead; when it does not, this one starts without the file.
    /// Started by the session with Hide Icon on, the window goes straight to
    /// the tray where there is one (else it starts minimised).
    StartOutcome Start(const std::string& commandLine);

    /// Carries out a command id, as a menu item or an accelerator does.
    void OnCommand(int command);
    /// Greys and enables the menu items by the current state.
    void OnInitMenu();
    /// A tick of the check timer or the hide timer.
    void OnTimer(int id);
    /// Log-off or shutdown asks to end: false refuses.
    bool QueryEndSession();

    void SetTitle(const std::string& title) override;

    platform::WindowHandle Handle() { return static_cast<QWidget*>(this); }
    QAction* Action(int command) const;
    ListDisplay& Display() { return m_display; }
    RunList& Runs() { return m_runList; }
    ScheduleFile& File() { return m_file; }
    platform::QtTimers& Timers() { return m_timers; }
    platform::HelpViewer& Help() { return m_help; }
    const ClipLine& Clip() const { return m_clip; }
    /// The Run History window; null until the command first opened it.
    RunHistoryWindow* History() const { return m_history; }
    /// The tray icon; null until the window was first hidden, then shown
    /// until the end. A click, or its menu's first item, shows the window
    /// again with the dialog that was open; its tip names the next entry.
    QSystemTrayIcon* Tray() const { return m_tray; }
    /// The tray icon's tip: the title, then the next entry's display line
    /// (date, time and description) or that nothing is scheduled.
    QString TrayToolTip() const;
    /// The tool tip of line `row` of the list: the entry's command line,
    /// frequency, end and next runs as the current day rule books them.
    std::string LineToolTip(int row) const;
    bool HelpUsed() const { return bHelpUsed; }
    bool Destroyed() const { return m_destroyed; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenu();
    void SetCheck(int command, bool on);
    EntryDialogContext EntryContext();
    /// An accelerator key: carried out unless minimised or greyed.
    bool TranslateKey(QKeyEvent* key);
    /// The Run History window, made on first use and shown.
    void ShowHistory();
    void HideToTray();
    void ShowFromTray();
    /// Asked over the session bus by a start on the file this window holds.
    HolderAnswer ComeForward();
    /// Answers on the bus for the file as it is now (none: for none).
    void AnswerForFile();
    /// Start with the Session: writes or removes the file's autostart entry.
    void FlipSessionStart();
    void UpdateTrayToolTip();
    /// Destruction: second save prompt, help closed, loop ended.
    void Destroy();

    MainWindowParts m_parts;
    platform::QtCursors m_cursors;
    std::unique_ptr<FileNameDialogs> m_ownDialogs;
    FileNameDialogs& m_dialogs;
    ListDisplay m_display;
    LocaleText m_locale;
    RunList m_runList;
    platform::DiskFileLookup m_files;
    platform::GioProgramIcons m_programIcons;
    Launcher m_launcher;
    platform::QtTimers m_timers;
    ProgramSettings m_settings;
    Dispatcher m_dispatcher;
    ScheduleFile m_file;
    ClipLine m_clip;
    ScheduleCommands m_commands;
    platform::HelpViewer m_help;
    platform::SessionStart m_sessionStart;
    bool bHelpUsed = false;

    std::map<int, QAction*> m_actions;
    RunHistoryWindow* m_history = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    /// The tray icon's menu; without a parent, so that a dialog that blocks
    /// the window does not block the menu.
    std::unique_ptr<QMenu> m_trayMenu;
    bool m_destroyed = false;
};

/// The command line after the program's name, joined with single blanks, as
/// one file name.
std::string JoinCommandLine(int argc, char** argv);

}  // namespace schedule::ui
