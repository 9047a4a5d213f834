/*
 * Maps a command id to one answer through a switch in which each guarded group returns the
 * negation of the single input it depends on, so the groups never combine conditions.
 */
#include "schedule/ui/menu_state.h"

#include "schedule/resources/menu.h"

namespace schedule::ui {

bool IsGreyed(int command, const MenuInputs& inputs) {
    using namespace schedule::resources;
    switch (command) {
        case kCmdSave:
        case kCmdSessionStart:
            return !inputs.hasFileName;
        case kCmdEdit:
        case kCmdDelete:
        case kCmdCut:
        case kCmdCopy:
        case kCmdTestEntry:
            return !inputs.hasSelection;
        case kCmdPaste:
            return !inputs.clipValid;
        default:
            return false;
    }
}

}  // namespace schedule::ui
