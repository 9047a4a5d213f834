// linefall: counts down a set time, then hangs up a dial-up connection.

#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "linefall/core/closer.h"
#include "linefall/core/countdown.h"
#include "linefall/core/event_log.h"
#include "linefall/ui/countdown_panel.h"
#include "platform/dialup.h"
#include "platform/paths.h"
#include "platform/qt/qt_message_boxes.h"

namespace {

void HangUpOnce(const linefall::Settings& settings, platform::MessageBoxes& boxes) {
    platform::NetworkManagerDialUp dialUp(settings.szConnectionTypes);
    linefall::ConnectionCloser closer(dialUp, dialUp, boxes, linefall::theLog,
                                      settings.szConnectedTo, settings.szDisconnect);
    closer.HangUpConnection();
}

}  // namespace

int main(int argc, char** argv) {
    // Asked for the usage or the version: print it, touch nothing else.
    switch (linefall::AskedForInfo(argc, argv)) {
        case linefall::InfoRequest::Help:
            std::cout << linefall::UsageText() << std::flush;
            return 0;
        case linefall::InfoRequest::Version:
            std::cout << linefall::VersionText() << std::flush;
            return 0;
        case linefall::InfoRequest::None:
            break;
    }
    // Taken before Qt removes the options it knows.
    const std::string args = linefall::ArgumentText(argc, argv);
    const auto ownPath = platform::OwnProgramPath();
    const char* path = std::getenv("PATH");
    const std::string searchPath = path ? path : "";
    const platform::DisplayChoice display = platform::PrepareDisplay("linefall");
    QApplication app(argc, argv);
    QApplication::setApplicationName("linefall");
    QApplication::setDesktopFileName("linefall");  // docks match windows to linefall.desktop
    // The window is hidden for most of the run; closing a box or the help
    // must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const platform::SystemClock clock;
    platform::QtMessageBoxes boxes(display);
    linefall::theLog.UseClock(clock);
    linefall::theLog.UseBoxes(&boxes);
    const auto settings = linefall::StartUp(
        platform::StartedProgramPath(argv[0] ? argv[0] : "", ownPath, searchPath), args, boxes,
        linefall::theLog, [&boxes](const linefall::Settings& s) { HangUpOnce(s, boxes); });
    if (!settings) return 0;

    platform::NetworkManagerDialUp dialUp(settings->szConnectionTypes);
    // Said now, so the user can still mend it before the deadline.
    std::cerr << linefall::NothingToHangUpText(dialUp, settings->szConnectionTypes) << std::flush;
    linefall::ConnectionCloser closer(dialUp, dialUp, boxes, linefall::theLog,
                                      settings->szConnectedTo, settings->szDisconnect);
    linefall::CountdownPanel panel(*settings, clock, [&closer] { closer.HangUpConnection(); });
    panel.Start();
    QApplication::exec();
    panel.State().OnLoopEnded();
    return 0;
}
