#pragma once
// The busy cursor shown while a lengthy action runs. The desktop's stand-in
// shows it over the whole program, whatever window is named.

#include "platform/window.h"

namespace platform {

class Cursors {
  public:
    virtual ~Cursors() = default;
    /// Shows the busy cursor; `window` says where the action belongs (the Qt
    /// stand-in shows it over every window of the program).
    virtual void ShowBusy(WindowHandle window) = 0;
    /// Puts back the cursor that ShowBusy replaced.
    virtual void RestoreCursor() = 0;
};

/// For running without a desktop: shows nothing.
class NoCursors final : public Cursors {
  public:
    void ShowBusy(WindowHandle) override {}
    void RestoreCursor() override {}
};

}  // namespace platform
