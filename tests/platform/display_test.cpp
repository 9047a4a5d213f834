/*
 * Checks how a program picks between a real display and running without one, first as a pure
 * decision and then against real sockets. The decision is fed a made-up environment and probes
 * with fixed answers, so its results don't depend on the displays of the machine running the
 * tests. The real probes are then tried on Unix sockets bound in a temporary folder and on an X
 * display number that no lock file claims. No X server or compositor needs to run for either half.
 */
#include "platform/xcb/display.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

using platform::ChooseDisplay;
using platform::DisplayEnvironment;
using platform::DisplayProbes;
using testing_support::TempFolder;

namespace {

/// An X server answers on ":1" only; a compositor on "wayland-0" and
/// "wayland-1" in the runtime folder "/run/user/1" only.
DisplayProbes FakeServers() {
    return {.x11 = [](const std::string& display) { return display == ":1"; },
            .wayland =
                [](const std::string& display, const std::string& runtimeFolder) {
                    // The folder is compared as well as the name, so "wayland-1" answers with
                    // "/run/user/1" but not with "/run/user/2". This shows that the runtime folder
                    // is really handed on to the probe.
                    return runtimeFolder == "/run/user/1" &&
                           (display == "wayland-0" || display == "wayland-1");
                }};
}

struct Case {
    const char* what;
    // Filled by position in the rows: platform, X display, Wayland display, a socket handed over,
    // runtime folder.
    DisplayEnvironment environment;
    bool withoutDisplay;
    // True in the rows where no display was found or none answers. It stays false when the
    // environment itself chose offscreen or minimal, though withoutDisplay is true there too.
    bool useOffscreen;
    const char* reason;
};

TEST(ChooseDisplay, TakesTheDisplayQtWouldUseWhenItAnswers) {
    const std::string run = "/run/user/1";
    // A named platform narrows what is asked: with "xcb" and DISPLAY=:9 the answering "wayland-1"
    // doesn't help. In a list the entries count in order: for "xcb:nograb ; offscreen" the X
    // display :9 is silent, so offscreen is reached and counts as chosen, with the options and
    // blanks kept in the reason.
    const Case cases[] = {
        {"nothing named", {"", "", "", "", run}, true, true, "no display found"},
        {"X answers", {"", ":1", "", "", run}, false, false, ""},
        // With no platform named, Qt asks no Wayland compositor unless one is
        // named: the one on "wayland-0" goes unasked.
        {"X gone", {"", ":9", "", "", run}, true, true, "no display answers (DISPLAY=:9)"},
        {"Wayland answers", {"", "", "wayland-1", "", run}, false, false, ""},
        {"Wayland gone",
         {"", "", "wayland-9", "", run},
         true,
         true,
         "no display answers (WAYLAND_DISPLAY=wayland-9)"},
        {"Wayland's socket in another runtime folder",
         {"", "", "wayland-1", "", "/run/user/2"},
         true,
         true,
         "no display answers (WAYLAND_DISPLAY=wayland-1)"},
        {"both gone",
         {"", ":9", "wayland-9", "", run},
         true,
         true,
         "no display answers (DISPLAY=:9, WAYLAND_DISPLAY=wayland-9)"},
        {"Wayland gone, X answers: Qt goes on to X",
         {"", ":1", "wayland-9", "", run},
         false,
         false,
         ""},
        {"X gone, Wayland answers", {"", ":9", "wayland-1", "", run}, false, false, ""},
        {"offscreen chosen, X answers",
         {"offscreen", ":1", "", "", run},
         true,
         false,
         "QT_QPA_PLATFORM=offscreen chosen"},
        {"minimal chosen",
         {"minimal", "", "", "", run},
         true,
         false,
         "QT_QPA_PLATFORM=minimal chosen"},
        {"xcb chosen, X gone, Wayland answers",
         {"xcb", ":9", "wayland-1", "", run},
         true,
         true,
         "no display answers (QT_QPA_PLATFORM=xcb, DISPLAY=:9, WAYLAND_DISPLAY=wayland-1)"},
        {"xcb chosen, X answers", {"xcb", ":1", "", "", run}, false, false, ""},
        {"wayland chosen: its default socket", {"wayland", "", "", "", run}, false, false, ""},
        {"wayland chosen, its default socket elsewhere",
         {"wayland", "", "", "", "/run/user/2"},
         true,
         true,
         "no display answers (QT_QPA_PLATFORM=wayland)"},
        {"wayland-egl chosen, a socket handed over",
         {"wayland-egl", "", "", "7", "/run/user/2"},
         false,
         false,
         ""},
        {"a list: the second answers",
         {"wayland;xcb", ":1", "wayland-9", "", run},
         false,
         false,
         ""},
        {"a list with options, ending offscreen",
         {"xcb:nograb ; offscreen", ":9", "", "", run},
         true,
         false,
         "QT_QPA_PLATFORM=xcb:nograb ; offscreen chosen"},
        {"a platform of its own", {"vnc:size=800x600", "", "", "", run}, false, false, ""},
        {"blanks name nothing", {" ", ":1", "", "", run}, false, false, ""},
    };
    for (const auto& c : cases) {
        const auto choice = ChooseDisplay(c.environment, FakeServers());
        EXPECT_EQ(choice.withoutDisplay, c.withoutDisplay) << c.what;
        EXPECT_EQ(choice.useOffscreen, c.useOffscreen) << c.what;
        EXPECT_EQ(choice.reason, c.reason) << c.what;
    }
}

/// A Unix socket bound to `path`: its descriptor, or -1.
int BoundSocket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy leaves its last byte alone, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    // The descriptor is given up when bind fails, for instance because the path already exists;
    // the caller sees only -1.
    if (fd >= 0) close(fd);
    return -1;
}

TEST(DisplayProbes, AWaylandSocketAnswersOnlyWhileItsCompositorListens) {
    TempFolder folder;
    const int live = BoundSocket(folder / "live");
    ASSERT_GE(live, 0);
    // Connecting to a listening Unix stream socket succeeds before anyone accepts, so no server
    // thread is needed. The backlog of 4 has room for the two probes that should succeed.
    ASSERT_EQ(listen(live, 4), 0);
    // Bound and closed: the file a compositor that died leaves behind.
    const int dead = BoundSocket(folder / "dead");
    ASSERT_GE(dead, 0);
    // Closing doesn't remove the socket's file, so "dead" still exists by name but refuses
    // connections.
    close(dead);

    const std::string runtime = folder.Path().string();
    EXPECT_TRUE(platform::WaylandDisplayAnswers("live", runtime));
    // An absolute path names the socket by itself, so the runtime folder has no say.
    EXPECT_TRUE(platform::WaylandDisplayAnswers((folder / "live").string(), "/nowhere"));
    EXPECT_FALSE(platform::WaylandDisplayAnswers("dead", runtime));
    EXPECT_FALSE(platform::WaylandDisplayAnswers("missing", runtime));
    EXPECT_FALSE(platform::WaylandDisplayAnswers("live", ""));  // no runtime folder
    // 200 characters are more than the 108 bytes Linux gives sun_path, so this name can't be put
    // into an address whole.
    EXPECT_FALSE(platform::WaylandDisplayAnswers(std::string(200, 'w'), runtime));
    // Kept open until here, since the probes of "live" need its listener.
    close(live);
}

TEST(DisplayProbes, NoXServerAnswersOnADisplayNobodyServes) {
    // Counts up past numbers whose lock file exists: with locks for 900 and 901 the display asked
    // is ":902".
    int number = 900;
    while (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
    EXPECT_FALSE(platform::XDisplayAnswers(":" + std::to_string(number)));
    EXPECT_FALSE(platform::XDisplayAnswers("no display"));
    EXPECT_FALSE(platform::XDisplayAnswers(""));
}

}  // namespace
