#pragma once
// Whether a desktop display answers, asked before the toolkit starts: the
// toolkit ends the program when the display it was given is not there, and a
// program whose display is gone runs without a window instead.

#include <functional>
#include <string>

namespace platform {

/// The environment that names the display: QT_QPA_PLATFORM, DISPLAY,
/// WAYLAND_DISPLAY, WAYLAND_SOCKET and XDG_RUNTIME_DIR.
struct DisplayEnvironment {
    std::string qtPlatform;
    std::string x11;
    std::string wayland;
    std::string waylandSocket;
    std::string runtimeFolder;

    /// Read from this process's environment.
    static DisplayEnvironment Current();
};

/// True when an X server accepts a connection on `display` (DISPLAY's form,
/// ":0" or "host:1.0").
bool XDisplayAnswers(const std::string& display);

/// True when a compositor accepts a connection on the Wayland socket
/// `display`: a name in `runtimeFolder`, or an absolute path.
bool WaylandDisplayAnswers(const std::string& display, const std::string& runtimeFolder);

/// The two questions above, replaceable in tests.
struct DisplayProbes {
    std::function<bool(const std::string&)> x11 = XDisplayAnswers;
    std::function<bool(const std::string&, const std::string&)> wayland = WaylandDisplayAnswers;
};

/// What a program with a window runs on.
struct DisplayChoice {
    /// No window anybody sees: message boxes go to standard error.
    bool withoutDisplay = false;
    /// Qt's offscreen platform must be chosen for Qt to start at all.
    bool useOffscreen = false;
    /// Why there is no display, for the notice on standard error.
    std::string reason;
};

/// Decides between a display and none. A display is there when the platform
/// Qt would take answers: each of QT_QPA_PLATFORM's platforms in turn ("xcb"
/// needs an X server on DISPLAY, "wayland..." a compositor on WAYLAND_DISPLAY
/// or its default "wayland-0", "offscreen" and "minimal" show nothing, others
/// are taken on trust), or, with no platform named, an X server on DISPLAY or
/// a compositor on WAYLAND_DISPLAY. When none answers, Qt would give up:
/// the offscreen platform is chosen instead.
DisplayChoice ChooseDisplay(const DisplayEnvironment& environment,
                            const DisplayProbes& probes = {});

/// The choice a program runs under, made once by its main before Qt starts
/// and handed from there to what must know (the message boxes, the file
/// dialogs, the start-up): ChooseDisplay over this process's environment.
/// When there is no display it picks Qt's offscreen platform where Qt needs
/// one, and says once on standard error, as `program`, that it runs without
/// a window.
DisplayChoice PrepareDisplay(const char* program);

}  // namespace platform
