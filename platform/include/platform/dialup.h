#pragma once
// Dial-up links as the connection closer sees them: a store of named dial-up
// entries, read one name at a time in the store's order, and the desktop's
// top-level windows, where a connected entry shows a status dialog with a
// disconnect button. The closer finds that dialog by its title and posts it
// the button's command, as a user's click would.
//
// NetworkManagerDialUp (platform/nm/network_manager_dialup.h, library
// platform_nm, on libnm) is the real one: the entries are NetworkManager's
// saved profiles of the dial-up kinds, and an active connection of such a
// profile is the status dialog. See docs/platform.md.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace platform {

/// Room for one entry name, the terminator included: names of up to 259
/// characters can be read.
inline constexpr std::size_t kEntryNameRoom = 260;

/// The outcome of reading one entry's name.
enum class EntryRead {
    Read,        ///< the name was read
    NoMore,      ///< past the last entry
    Unreadable,  ///< an entry is there but its name cannot be read (too long, ...)
};

/// The outcome of opening the store of entries.
enum class OpenResult {
    Opened,    ///< open: the entries can be read
    NoStore,   ///< there is no store to open
    NoAnswer,  ///< the store is there but did not answer in time
};

/// The store of dial-up entries.
class DialUpEntries {
  public:
    virtual ~DialUpEntries() = default;
    /// Opens the store for reading. Unless Opened, nothing else is called
    /// until the next OpenEntries.
    virtual OpenResult OpenEntries() = 0;
    /// Reads the name of entry `index` (0, 1, 2, ... in the store's order).
    /// Fills `name` only for EntryRead::Read.
    virtual EntryRead EntryName(int index, std::string& name) = 0;
    /// Closes the store; closing a store that is not open does nothing.
    virtual void CloseEntries() = 0;
};

/// The desktop's top-level windows, reduced to what the closer asks of them.
/// A handle stays good until the entries are closed.
class DialogWindows {
  public:
    virtual ~DialogWindows() = default;
    /// The top-level window of class `className` whose whole title equals
    /// `title` without regard to case; null when there is none.
    virtual WindowHandle FindTopWindow(std::string_view className, std::string_view title) = 0;
    /// The text of control `controlId` of `window`, at most `room` - 1
    /// characters (longer texts are cut); empty when there is no such control.
    virtual std::string ControlText(WindowHandle window, int controlId, std::size_t room) = 0;
    /// True when control `controlId` of `window` exists and is enabled.
    virtual bool IsControlEnabled(WindowHandle window, int controlId) = 0;
    /// Posts command `commandId` to `window` (as a click on that control
    /// would), without waiting for the window to act on it. False when the
    /// command could not be sent.
    virtual bool PostCommand(WindowHandle window, int commandId) = 0;
};

/// The class of the status dialog and the id of its disconnect button.
inline constexpr std::string_view kDialogClass = "#32770";
inline constexpr int kDisconnectControl = 1003;

/// The dial-up kinds of NetworkManager profile, the default for the types
/// that count as dial-up entries.
inline constexpr std::string_view kDialUpConnectionTypes = "gsm,cdma,pppoe,bluetooth,adsl";

}  // namespace platform
