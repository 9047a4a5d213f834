#pragma once
// Message boxes: a text, a caption, buttons and an icon, answered by the user.
// While a box is open the program's timers go on running (the desktop layer
// runs a nested loop), so callers must leave their state consistent first.

#include <string>

#include "platform/window.h"

namespace platform {

enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MbIcon { None, Information, Warning, Error, Question };
/// Owned by its window (application-modal), for the whole program (task-modal)
/// or on top of everything (system-modal).
enum class MbModality { Application, Task, System };
enum class MbResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageBoxRequest {
    std::string text{};
    std::string caption{};  ///< empty: the platform's default title
    MbButtons buttons = MbButtons::Ok;
    MbIcon icon = MbIcon::None;
    MbModality modality = MbModality::Application;
    WindowHandle owner = nullptr;
};

/// The button a box gives when nobody can answer it: the first one.
MbResult DefaultButton(MbButtons buttons);

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual MbResult Show(const MessageBoxRequest& request) = 0;
    /// The default system sound.
    virtual void Beep() = 0;
};

/// For running without a desktop: shows nothing, answers every box with its
/// default button and makes no sound.
class SilentBoxes final : public MessageBoxes {
  public:
    MbResult Show(const MessageBoxRequest& request) override {
        return DefaultButton(request.buttons);
    }
    void Beep() override {}
};

}  // namespace platform
