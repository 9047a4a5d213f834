#pragma once
// Which commands of the main window are greyed: the same rules for opening
// the menu bar and for accelerator keys. Save and Start with the Session
// need a file name; Edit, Delete, Test Entry, Cut and Copy need a selected
// line; Paste needs a clip line. No other command is ever greyed.

namespace schedule::ui {

struct MenuInputs {
    bool hasFileName = false;   ///< szFileName is not empty
    bool hasSelection = false;  ///< a line of the display list is selected
    bool clipValid = false;     ///< bClipValid
};

/// True when `command` is greyed under `inputs`; false for every command id
/// the rules do not name.
bool IsGreyed(int command, const MenuInputs& inputs);

}  // namespace schedule::ui
