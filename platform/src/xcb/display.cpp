/*
 * Decides before a window is opened whether a display can be used, and falls back to Qt's
 * offscreen platform when none answers. PrepareDisplay takes a snapshot of the environment, lets
 * ChooseDisplay judge it through probes, then changes QT_QPA_PLATFORM and reports the reason if
 * there is to be no window. The probes connect and hang up at once, so an answer holds only for
 * that moment.
 */
#include "platform/xcb/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/run_log.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// The platform names of QT_QPA_PLATFORM, in the order Qt tries them,
/// without their options ("xcb:option=value" names "xcb").
std::vector<std::string_view> PlatformNames(std::string_view list) {
    // "wayland;xcb:option=value" gives "wayland" and "xcb"; empty parts, as in ";;xcb", are
    // skipped. The names point into `list`, whose text must outlive them.
    std::vector<std::string_view> names;
    while (!list.empty()) {
        const auto end = list.find(';');
        auto name = list.substr(0, end);
        name = Trimmed(name.substr(0, name.find(':')));
        if (!name.empty()) names.push_back(name);
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return names;
}

/// "no display answers (QT_QPA_PLATFORM=xcb, DISPLAY=:7)": the variables
/// that named a display nobody answers on.
std::string Unanswered(const DisplayEnvironment& environment) {
    std::string named;
    const auto add = [&named](const char* variable, const std::string& value) {
        if (value.empty()) return;
        named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + value;
    };
    add("QT_QPA_PLATFORM", environment.qtPlatform);
    add("DISPLAY", environment.x11);
    add("WAYLAND_DISPLAY", environment.wayland);
    if (named.empty()) return "no display found";
    return "no display answers (" + named + ")";
}

}  // namespace

DisplayEnvironment DisplayEnvironment::Current() {
    return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
            Variable("WAYLAND_SOCKET"), Variable("XDG_RUNTIME_DIR")};
}

bool XDisplayAnswers(const std::string& display) {
    if (display.empty()) return false;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    // xcb_connect gives a connection object even when it fails, and that too must be released
    // here.
    xcb_disconnect(connection);
    return answers;
}

bool WaylandDisplayAnswers(const std::string& display, const std::string& runtimeFolder) {
    if (display.empty()) return false;
    std::string path = display;
    if (path.front() != '/') {
        if (runtimeFolder.empty()) return false;  // where a relative name lies is unknown
        path = runtimeFolder + "/" + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must fit with its closing zero, which the copy below includes; a longer one would
    // overrun sun_path.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes) {
    const auto x11 = [&] { return probes.x11(environment.x11); };
    const auto wayland = [&](const std::string& display) {
        // WAYLAND_SOCKET names a connection already opened for this process, so there is nothing
        // to probe.
        return !environment.waylandSocket.empty() ||
               probes.wayland(display, environment.runtimeFolder);
    };
    const auto names = PlatformNames(environment.qtPlatform);
    if (names.empty()) {
        // With no platform named, Wayland counts only if WAYLAND_DISPLAY is set; the "wayland-0"
        // default below is for lists that name Wayland.
        if (x11() || (!environment.wayland.empty() && wayland(environment.wayland))) return {};
        return {.withoutDisplay = true, .useOffscreen = true, .reason = Unanswered(environment)};
    }
    // The first name that settles the matter wins, and one that does not answer passes to the
    // next. For "wayland;xcb" with only an X server running, the Wayland probe fails and "xcb"
    // then returns the empty choice, which means a window can be shown.
    for (const auto name : names) {
        // The user asked for no window, so the variable is left as it stands and the reason is a
        // choice, not a failure.
        if (name == "offscreen" || name == "minimal")
            return {.withoutDisplay = true,
                    .useOffscreen = false,
                    .reason = "QT_QPA_PLATFORM=" + environment.qtPlatform + " chosen"};
        if (name == "xcb") {
            if (x11()) return {};
        } else if (name.starts_with("wayland")) {
            // Qt's Wayland client, as any other, connects to "wayland-0"
            // when no display is named.
            if (wayland(environment.wayland.empty() ? "wayland-0" : environment.wayland)) return {};
        } else {
            return {};  // a platform of its own (a frame buffer, VNC): Qt's to judge
        }
    }
    return {.withoutDisplay = true, .useOffscreen = true, .reason = Unanswered(environment)};
}

DisplayChoice PrepareDisplay(const char* program) {
    DisplayChoice choice = ChooseDisplay(DisplayEnvironment::Current());
    if (!choice.withoutDisplay) return choice;
    // Qt reads this variable when its application object is constructed, so the call has to come
    // before that.
    if (choice.useOffscreen) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::fprintf(stderr, "%s %s: %s; running without a window (messages go here)\n",
                 LocalTimeStamp().c_str(), program, choice.reason.c_str());
    return choice;
}

}  // namespace platform
