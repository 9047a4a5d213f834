#pragma once
// The busy cursor shown over a window while a lengthy action runs.

#include "platform/window.h"

namespace platform {

class Cursors {
  public:
    virtual ~Cursors() = default;
    /// Shows the busy cursor over `window` (null: the whole program).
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
