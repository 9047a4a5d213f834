// linefall: counts down a set time, then hangs up a dial-up connection.

#include <QApplication>
#include <QMetaObject>
#include <iostream>
#include <thread>

#include "linefall/core/closer.h"
#include "linefall/core/countdown.h"
#include "linefall/core/event_log.h"
#include "linefall/ui/countdown_panel.h"
#include "linefall/ui/handover.h"
#include "platform/nm/network_manager_dialup.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/qt/qt_message_boxes.h"

namespace {

void HangUpOnce(const linefall::Settings& settings, platform::MessageBoxes& boxes) {
    platform::NetworkManagerDialUp dialUp(settings.szConnectionTypes);
    linefall::ConnectionCloser closer(dialUp, dialUp, boxes, linefall::theLog,
                                      settings.szConnectedTo, settings.szDisconnect,
                                      settings.szConnectionTypes);
    closer.HangUpConnection();
}

/// Asks NetworkManager, beside the countdown that runs meanwhile, whether
/// there will be anything to hang up, and says so when there will not: on
/// standard error, in the window and in the tray icon's tip. The answer comes
/// back through the event loop; join the thread before the panel goes.
std::thread LookAhead(linefall::CountdownPanel& panel, std::string types) {
    return std::thread([&panel, types = std::move(types)] {
        platform::NetworkManagerDialUp dialUp(types);
        std::string warning = linefall::NothingToHangUpText(dialUp, types);
        if (warning.empty()) return;
        std::cerr << "linefall: " << warning << '\n' << std::flush;
        QMetaObject::invokeMethod(
            &panel,
            [&panel, warning = std::move(warning)] { panel.State().WarnNothingToHangUp(warning); },
            Qt::QueuedConnection);
    });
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
    const auto startedAs = platform::StartedProgramPath(
        argv[0] ? argv[0] : "", platform::OwnProgramPath(), platform::SearchPath());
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
    const auto settings =
        linefall::StartUp(startedAs, args, boxes, linefall::theLog,
                          [&boxes](const linefall::Settings& s) { HangUpOnce(s, boxes); });
    if (!settings) return 0;

    // A countdown of this settings file already running takes this start's
    // time, unless this start asks for more than a time (/E, /L).
    linefall::Handover handover(settings->settingsFile);
    if (handover.Claim(linefall::HandsOverTime(args), settings->nTimeTotal) ==
        linefall::Handover::Offered::Taken) {
        std::cout << "linefall: the countdown already running on "
                  << settings->settingsFile.string() << " now counts down " << settings->nTimeTotal
                  << " seconds\n"
                  << std::flush;
        return 0;
    }

    platform::NetworkManagerDialUp dialUp(settings->szConnectionTypes);
    linefall::ConnectionCloser closer(dialUp, dialUp, boxes, linefall::theLog,
                                      settings->szConnectedTo, settings->szDisconnect,
                                      settings->szConnectionTypes);
    linefall::CountdownPanel panel(*settings, clock, [&closer] { closer.HangUpConnection(); });
    panel.Start();
    handover.Serve([&panel](int total) { return panel.State().TakeTime(total); });
    std::thread lookAhead = LookAhead(panel, settings->szConnectionTypes);
    QApplication::exec();
    panel.State().OnLoopEnded();
    lookAhead.join();
    return 0;
}
