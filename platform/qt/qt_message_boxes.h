#pragma once
// Message boxes on the desktop through Qt. Boxes run a nested event loop, so
// timers keep firing while one is open. Without a display (Qt's offscreen
// platform chosen by UseOffscreenWhenNoDisplay) nobody can answer a box: its
// caption and text go to standard error and it gives its default button.

#include "platform/message_box.h"

namespace platform {

class QtMessageBoxes final : public MessageBoxes {
  public:
    MbResult Show(const MessageBoxRequest& request) override;
    void Beep() override;
};

/// Call before the QApplication is made. When there is no X11 or Wayland
/// display and no platform was chosen, picks Qt's offscreen platform and says
/// so once on standard error; gives true then. Message boxes of QtMessageBoxes
/// then go to standard error.
bool UseOffscreenWhenNoDisplay(const char* program);

/// True when UseOffscreenWhenNoDisplay chose the offscreen platform.
bool RunningWithoutDisplay();

}  // namespace platform
