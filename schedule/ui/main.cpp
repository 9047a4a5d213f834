// schedule: starts programs, or prints documents, at set times.
//
// The whole command line after the program's name is the name of a schedule
// file to open. Without a display the program runs its schedule all the same,
// without a window, and writes its messages to standard error.

#include <QApplication>

#include "platform/desktop_shell.h"
#include "platform/qt/qt_message_boxes.h"
#include "schedule/ui/main_window.h"

namespace {

/// Without a display, standard error carries the message boxes; the offscreen
/// platform's note on window sizes would only be noise there.
QtMessageHandler g_standardHandler = nullptr;

void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains("does not support propagateSizeHints")) return;
    if (g_standardHandler) g_standardHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (platform::UseOffscreenWhenNoDisplay("schedule"))
        g_standardHandler = qInstallMessageHandler(QuietOffscreenNotes);
    const std::string commandLine = schedule::ui::JoinCommandLine(argc, argv);
    // Qt sees no arguments: every one of them belongs to the file name.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    app.setApplicationName("schedule");
    // A hidden main window, or the help window closing, never ends the
    // program; only the main window's destruction does.
    app.setQuitOnLastWindowClosed(false);

    platform::SystemClock clock;
    platform::QtMessageBoxes boxes;
    platform::DesktopShell shell;
    schedule::ui::MainWindow window({.clock = clock, .boxes = boxes, .shell = shell});
    window.Start(commandLine);
    app.exec();
    return 0;
}
