#pragma once
// The dial-up entries and their status dialogs of platform/dialup.h, through
// NetworkManager (libnm). Library platform_nm.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dialup.h"

namespace platform {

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
