#pragma once
// Message boxes on the desktop through Qt. Boxes run a nested event loop, so
// timers keep firing while one is open. Without a display (as
// UseOffscreenWhenNoDisplay finds) nobody can answer a box: its
// caption and text go to standard error and it gives its default button.

#include "platform/message_box.h"

namespace platform {

class QtMessageBoxes final : public MessageBoxes {
  public:
    MbResult Show(const MessageBoxRequest& request) override;
    void Beep() override;
};

/// Call before the QApplication is made. When no display answers (none is
/// named, or its server is not there), picks Qt's offscreen platform; when
/// none answers or QT_QPA_PLATFORM names one that shows no window
/// (offscreen, minimal), says so once on standard error and gives true.
/// Message boxes of QtMessageBoxes then go to standard error.
bool UseOffscreenWhenNoDisplay(const char* program);

/// True when UseOffscreenWhenNoDisplay found no display.
bool RunningWithoutDisplay();

}  // namespace platform
