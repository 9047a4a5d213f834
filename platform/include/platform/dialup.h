#pragma once
// Dial-up links as the connection closer sees them: a store of named dial-up
// entries, read one name at a time in the store's order, and the desktop's
// top-level windows, where a connected entry shows a status dialog with a
// disconnect button. The closer finds that dialog by its title and posts it
// the button's command, as a user's click would.
//
// NetworkManagerDialUp (library platform_nm) is the real one: the entries are
// NetworkManager's saved profiles of the dial-up kinds, and an active
// connection of such a profile is the status dialog. See docs/platform.md.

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

/// The longest that NetworkManagerDialUp waits on the system bus in one call:
/// the connection to the bus (its handshake included) and NetworkManager's
/// answer together, or the sending of the disconnect command.
inline constexpr unsigned kBusWaitMs = 3000;

/// Dial-up entries and their status dialogs through NetworkManager (libnm), on
/// a connection of its own to the system bus that DBUS_SYSTEM_BUS_ADDRESS
/// names (the standard one when unset).
///
/// - Entries: the saved connection profiles whose type is one of
///   `connectionTypes` (comma-separated NetworkManager type names such as
///   "gsm" or "tun"; "ethernet" and "wifi" also name their types), in
///   NetworkManager's order, read when the entries are opened. NetworkManager
///   not running (or no system bus) means no store (NoStore); a bus or a
///   NetworkManager that has not answered within kBusWaitMs gives NoAnswer.
///   Nothing is cached between openings.
/// - Windows: while the entries are open, every active connection of such a
///   profile is a window of class "#32770" titled "Connected to " and the
///   profile's name, less any blanks and control characters that end the
///   name (so a profile "Modem " has the title "Connected to Modem"). Its control 1003 reads
///   "Dis&connect" and is enabled while the connection is activating or activated; other controls
///   do not exist.
/// - Posting command 1003 asks NetworkManager to deactivate that connection.
///   The request has left the process when PostCommand returns (false when
///   it could not leave within kBusWaitMs); no answer is awaited.
class NetworkManagerDialUp final : public DialUpEntries, public DialogWindows {
  public:
    explicit NetworkManagerDialUp(std::string_view connectionTypes = kDialUpConnectionTypes);
    ~NetworkManagerDialUp() override;
    NetworkManagerDialUp(const NetworkManagerDialUp&) = delete;
    NetworkManagerDialUp& operator=(const NetworkManagerDialUp&) = delete;

    OpenResult OpenEntries() override;
    EntryRead EntryName(int index, std::string& name) override;
    void CloseEntries() override;

    WindowHandle FindTopWindow(std::string_view className, std::string_view title) override;
    std::string ControlText(WindowHandle window, int controlId, std::size_t room) override;
    bool IsControlEnabled(WindowHandle window, int controlId) override;
    bool PostCommand(WindowHandle window, int commandId) override;

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace platform
