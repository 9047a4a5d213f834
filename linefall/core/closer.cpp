/*
 * Walks the dial-up entries by index and, for each name it can read, looks for a status dialog
 * whose disconnect button can be used, ending at the first command posted. Both users of the entry
 * store keep the same order: open, read from index 0, and close only if opening succeeded. The
 * check made before a countdown reads just entry 0, while the hang-up itself goes on until NoMore
 * or success.
 */
#include "linefall/core/closer.h"

namespace linefall {
namespace {

/// Room for the button's text, the terminator included.
constexpr std::size_t kButtonTextRoom = 40;

/// Drops trailing characters with codes 1 to 32; letters above 127 stay.
void TrimTrailingControls(std::string& title) {
    // For example, a title ending in a tab and two spaces loses all three. A zero byte stops the
    // trimming, as does any code above 32; a title of blanks alone becomes empty.
    while (!title.empty()) {
        const auto code = static_cast<unsigned char>(title.back());
        if (code < 1 || code > 32) break;
        title.pop_back();
    }
}

}  // namespace

std::string NothingToHangUpText(platform::DialUpEntries& entries, const std::string& types) {
    switch (entries.OpenEntries()) {
        case platform::OpenResult::NoStore:
            return "NetworkManager is not running, so when the time is up no connection of the "
                   "types " +
                   types + " can be hung up.";
        case platform::OpenResult::NoAnswer:
            return "NetworkManager did not answer; unless it does when the time is up, no "
                   "connection of the types " +
                   types + " can be hung up.";
        case platform::OpenResult::Opened:
            break;
    }
    std::string name;
    // Reading entry 0 is enough to tell whether the store is empty. Only NoMore counts as none: an
    // entry that exists but cannot be read still gives the empty text.
    const bool none = entries.EntryName(0, name) == platform::EntryRead::NoMore;
    // Closed before either return below; the two failed openings have already returned and have
    // nothing to close.
    entries.CloseEntries();
    if (!none) return {};
    return "NetworkManager knows no connection of the types " + types +
           ", so when the time is up there is nothing to hang up (ConnectionTypes in the "
           "settings names the types).";
}

std::string NoEntriesText(const std::string& types) {
    return "No Dial-Up Entries Found\nThis program closes a NetworkManager connection of the "
           "types " +
           types + " (ConnectionTypes in its settings).";
}

ConnectionCloser::ConnectionCloser(platform::DialUpEntries& entries,
                                   platform::DialogWindows& windows, platform::MessageBoxes& boxes,
                                   CEventLog& log, std::string szConnectedTo,
                                   std::string szDisconnect, std::string connectionTypes)
    : m_entries(entries),
      m_windows(windows),
      m_boxes(boxes),
      m_log(log),
      m_szConnectedTo(std::move(szConnectedTo)),
      m_szDisconnect(std::move(szDisconnect)),
      m_connectionTypes(std::move(connectionTypes)) {}

void ConnectionCloser::HangUpConnection() {
    const bool opened = m_entries.OpenEntries() == platform::OpenResult::Opened;
    // Counts the entries met, not those hung up. If opening fails it stays 0, so that case ends in
    // the same warning as an empty store.
    int found = 0;
    if (opened) {
        for (int index = 0;; ++index) {
            std::string name;
            const auto read = m_entries.EntryName(index, name);
            if (read == platform::EntryRead::NoMore) break;
            // Counted before the read result is checked: with one unreadable entry and one without
            // a dialog, found is 2 and no warning appears.
            ++found;
            if (read == platform::EntryRead::Read && TryHangUp(name) == 1) break;
        }
    }
    if (found == 0) {
        platform::MessageBoxRequest box;
        box.text = NoEntriesText(m_connectionTypes);
        box.caption = "Warning";
        box.modality = platform::MbModality::Task;
        m_boxes.Show(box);
    }
    if (opened) m_entries.CloseEntries();
}

int ConnectionCloser::TryHangUp(const std::string& name) {
    // The log gets the title before trimming, while the search uses the trimmed one. The fallback
    // search takes the name untrimmed.
    std::string title = m_szConnectedTo + " " + name;
    m_log.Write(title, kLogDetail);
    TrimTrailingControls(title);

    auto dialog = m_windows.FindTopWindow(platform::kDialogClass, title);
    if (!dialog) dialog = m_windows.FindTopWindow(platform::kDialogClass, name);
    // Each 0 returned here or below sends HangUpConnection on to the next entry.
    if (!dialog) return 0;

    const std::string button =
        m_windows.ControlText(dialog, platform::kDisconnectControl, kButtonTextRoom);
    // A case-sensitive search within the button's text, so "Trennen" matches "&Trennen". Only the
    // part that fits in kButtonTextRoom is searched, at most 39 characters.
    if (button.find(m_szDisconnect) == std::string::npos) return 0;
    if (!m_windows.IsControlEnabled(dialog, platform::kDisconnectControl)) return 0;

    // A command that could not be sent hangs nothing up: not "Disconnected".
    if (!m_windows.PostCommand(dialog, platform::kDisconnectControl)) return 0;
    m_log.Write("Disconnected", kLogDetail);
    return 1;
}

}  // namespace linefall
