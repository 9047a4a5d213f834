/*
 * Picks the affirmative answer of a button set, Ok or Yes; a value outside the enumerators gives
 * Ok.
 */
#include "platform/message_box.h"

namespace platform {

MbResult DefaultButton(MbButtons buttons) {
    switch (buttons) {
        case MbButtons::Ok:
        case MbButtons::OkCancel:
            return MbResult::Ok;
        case MbButtons::YesNo:
        case MbButtons::YesNoCancel:
            return MbResult::Yes;
    }
    return MbResult::Ok;
}

}  // namespace platform
