#pragma once
// The connection closer: hangs up a connected dial-up entry by finding the
// status dialog that shows while the entry is connected and posting it the
// command of its disconnect button. It neither waits for nor checks the
// hang-up, and it keeps no state between calls: every call tries the entries
// from the first again.

#include <string>

#include "linefall/core/event_log.h"
#include "platform/dialup.h"
#include "platform/message_box.h"

namespace linefall {

/// What to tell the user when a countdown starts: empty when the store holds
/// at least one entry; else one sentence saying that at the deadline nothing of
/// `types` (the types named in the settings) can be hung up, and why:
/// NetworkManager is not running (no store), did not answer, or knows no
/// profile of those types.
std::string NothingToHangUpText(platform::DialUpEntries& entries, const std::string& types);

/// The warning of a hang-up that found no entry: "No Dial-Up Entries Found",
/// then a line saying what linefall hangs up (a NetworkManager connection of
/// `types`).
std::string NoEntriesText(const std::string& types);

class ConnectionCloser {
  public:
    /// `szConnectedTo`: the words that begin the status dialog's title;
    /// `szDisconnect`: the text the disconnect button must contain;
    /// `connectionTypes`: the types that count as entries, for the warning.
    ConnectionCloser(platform::DialUpEntries& entries, platform::DialogWindows& windows,
                     platform::MessageBoxes& boxes, CEventLog& log, std::string szConnectedTo,
                     std::string szDisconnect, std::string connectionTypes);

    /// Tries the entries in the store's order and stops at the first one whose
    /// disconnect command was posted, so one call hangs up at most one
    /// connection. With no entry at all (no store, or one that did not
    /// answer), shows the task-modal warning NoEntriesText (caption "Warning").
    void HangUpConnection();

    /// Looks for the status dialog of entry `name` ("<szConnectedTo> <name>"
    /// without trailing blanks and control characters, else `name` as given)
    /// and posts the disconnect command when its button (control 1003) holds
    /// szDisconnect and is enabled. Logs the title tried and "Disconnected" as
    /// detail lines. Gives 1 when the command was posted, else 0 (also when
    /// it could not be sent).
    int TryHangUp(const std::string& name);

  private:
    platform::DialUpEntries& m_entries;
    platform::DialogWindows& m_windows;
    platform::MessageBoxes& m_boxes;
    CEventLog& m_log;
    std::string m_szConnectedTo;
    std::string m_szDisconnect;
    std::string m_connectionTypes;
};

}  // namespace linefall
