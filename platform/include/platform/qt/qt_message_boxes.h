#pragma once
// Message boxes on the desktop through Qt. Boxes run a nested event loop, so
// timers keep firing while one is open. Without a display (the choice main
// made with PrepareDisplay) nobody can answer a box: its caption and text go
// to standard error and it gives its default button.

#include "platform/xcb/display.h"
#include "platform/message_box.h"

namespace platform {

class QtMessageBoxes final : public MessageBoxes {
  public:
    /// `display`: what the program runs on; by default a display.
    explicit QtMessageBoxes(const DisplayChoice& display = {})
        : m_withoutDisplay(display.withoutDisplay) {}
    MbResult Show(const MessageBoxRequest& request) override;
    void Beep() override;

  private:
    bool m_withoutDisplay;
};

}  // namespace platform
