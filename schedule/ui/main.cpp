// schedule: starts programs, or prints documents, at set times.
//
// The whole command line after the program's name is the name of a schedule
// file to open; "--help" and "--version" alone print usage or the version,
// unless a file of that name exists. Without a display the program runs its schedule all the same,
// without a window, and writes its messages to standard error. A file that
// another schedule holds is not loaded: that schedule's window is brought
// forward instead, over the session bus, and this one ends; where that cannot
// be done it starts without the file, or, without a display, has nothing to
// run and ends.

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/gio_cups/desktop_shell.h"
#include "platform/xcb/display.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/run_log.h"
#include "platform/session_start.h"
#include "schedule/resources/strings.h"
#include "schedule/ui/main_window.h"

namespace {

/// Without a display, standard error carries the message boxes; the offscreen
/// platform's note on window sizes would only be noise there.
QtMessageHandler g_standardHandler = nullptr;

void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains("does not support propagateSizeHints")) return;
    if (g_standardHandler) g_standardHandler(type, context, text);
}

constexpr const char* kUsage =
    "Usage: schedule [FILE]\n"
    "Starts programs, or prints documents, at set times.\n"
    "\n"
    "FILE is a schedule file (*.PLX) to open at start; everything after the\n"
    "program's name is taken as one file name, blanks and quotes included.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "An existing file called --help or --version is opened instead.\n";

/// `--help` and `--version` print and end the program, but only where no file
/// of that name exists: the whole command line is otherwise one file name.
/// Returns true when it printed.
bool PrintedHelpOrVersion(const std::string& commandLine) {
    if (commandLine != "--help" && commandLine != "--version") return false;
    std::error_code error;
    if (std::filesystem::exists(commandLine, error)) return false;
    if (commandLine == "--help") {
        std::fputs(kUsage, stdout);
    } else {
        const auto version = schedule::resources::LoadString(schedule::resources::kIdVersion);
        std::printf("schedule %.*s\n", static_cast<int>(version.size()), version.data());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string commandLine = schedule::ui::JoinCommandLine(argc, argv);
    if (PrintedHelpOrVersion(commandLine)) return 0;
    const bool startedBySession = platform::TakeStartedBySession();
    const platform::DisplayChoice display = platform::PrepareDisplay("schedule");
    if (display.withoutDisplay) g_standardHandler = qInstallMessageHandler(QuietOffscreenNotes);
    // Qt sees no arguments: every one of them belongs to the file name, Qt's
    // own options (-platform, -style, -reverse...) included.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    app.setApplicationName("schedule");
    app.setDesktopFileName("schedule");  // docks match windows to schedule.desktop
    // A hidden main window, or the help window closing, never ends the
    // program; only the main window's destruction does.
    app.setQuitOnLastWindowClosed(false);

    platform::SystemClock clock;
    platform::QtMessageBoxes boxes(display);
    platform::FileRunLog runLog(platform::StateFolder("schedule") / "schedule.log", "schedule");
    platform::DesktopShell shell;
    platform::SystemFileLocks locks(platform::LockFolders("schedule"), "schedule");
    schedule::ui::SessionBusHolders holders;
    schedule::ui::MainWindow window({.clock = clock,
                                     .boxes = boxes,
                                     .shell = shell,
                                     .locks = locks,
                                     .runLog = &runLog,
                                     .display = display,
                                     .holders = &holders,
                                     .startedBySession = startedBySession});
    switch (window.Start(commandLine)) {
        case schedule::ui::StartOutcome::HolderInFront:
            return 0;
        case schedule::ui::StartOutcome::FileHeld:
            if (display.withoutDisplay) return 0;  // nothing to run
            break;
        case schedule::ui::StartOutcome::Shown:
            break;
    }
    app.exec();
    return 0;
}
