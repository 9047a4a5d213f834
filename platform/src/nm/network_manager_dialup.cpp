// Dial-up entries and status dialogs over NetworkManager. Opening the entries
// takes one snapshot of NetworkManager's profiles and active connections
// through a short-lived libnm client on a system-bus connection of its own;
// the windows are read from that snapshot until the entries are closed. The
// disconnect command goes to NetworkManager as a D-Bus call that expects no
// reply, flushed before PostCommand returns, so it leaves even when the
// program ends right after.
//
// Nothing here waits on the bus without a limit: a bus that takes the
// connection and never answers, or a NetworkManager that owns its name and
// never replies, would otherwise hold the program for good (the handshake has
// no timeout of its own) or for D-Bus's 25 seconds per call. Every wait runs
// the asynchronous call on a private main context and cancels it at the
// deadline (kBusWaitMs).

#include <NetworkManager.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/nm/network_manager_dialup.h"

namespace platform {
namespace {

constexpr const char* kDisconnectText = "Dis&connect";
constexpr const char* kTitleWords = "Connected to ";

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

/// The text folded for a comparison without regard to case: Unicode case
/// folding for UTF-8, ASCII letters only for anything else.
std::string Folded(std::string_view text) {
    const auto length = static_cast<gssize>(text.size());
    if (!g_utf8_validate(text.data(), length, nullptr)) return AsciiLower(text);
    gchar* folded = g_utf8_casefold(text.data(), length);
    std::string result(folded);
    g_free(folded);
    return result;
}

std::vector<std::string> ParseTypes(std::string_view list) {
    std::vector<std::string> types;
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front())))
            item.remove_prefix(1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back())))
            item.remove_suffix(1);
        std::string type = AsciiLower(item);
        if (type == "ethernet") type = NM_SETTING_WIRED_SETTING_NAME;
        if (type == "wifi") type = NM_SETTING_WIRELESS_SETTING_NAME;
        if (!type.empty()) types.push_back(type);
    }
    return types;
}

/// The title of a connection's status dialog: the words and the profile's name,
/// without the blanks and control characters (codes 1 to 32) that may end the
/// name, as the closer looks for it.
std::string DialogTitle(const char* id) {
    std::string title = std::string(kTitleWords) + id;
    while (!title.empty() && static_cast<unsigned char>(title.back()) <= 32) title.pop_back();
    return title;
}

void MarkGone(gpointer flag, GObject*) {
    *static_cast<bool*>(flag) = true;
}

gboolean MarkLate(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

gboolean CancelAtDeadline(gpointer cancellable) {
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
    return G_SOURCE_REMOVE;
}

/// A wait on the bus with a deadline: a main context of its own, made the
/// thread's default so that the calls started meanwhile report to it, and a
/// cancellable that is cancelled kBusWaitMs after the wait began. A cancelled
/// call reports at once, so Until always ends soon after the deadline.
class BusWait {
  public:
    BusWait()
        : m_context(g_main_context_new()),
          m_cancel(g_cancellable_new()),
          m_deadline(g_timeout_source_new(kBusWaitMs)) {
        g_main_context_push_thread_default(m_context);
        g_source_set_callback(m_deadline, CancelAtDeadline, m_cancel, nullptr);
        g_source_attach(m_deadline, m_context);
    }
    ~BusWait() {
        g_source_destroy(m_deadline);
        g_source_unref(m_deadline);
        g_object_unref(m_cancel);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
    BusWait(const BusWait&) = delete;
    BusWait& operator=(const BusWait&) = delete;

    GMainContext* Context() const { return m_context; }
    GCancellable* Cancellable() const { return m_cancel; }
    /// True once the deadline has passed.
    bool TimedOut() const { return g_cancellable_is_cancelled(m_cancel); }
    /// Runs the context until `done` is set by a call's callback.
    void Until(const bool& done) const {
        while (!done) g_main_context_iteration(m_context, TRUE);
    }

  private:
    GMainContext* m_context;
    GCancellable* m_cancel;
    GSource* m_deadline;
};

/// The outcome of one asynchronous call, filled by its callback.
struct Finished {
    bool done = false;
    GAsyncResult* result = nullptr;
};

void KeepResult(GObject*, GAsyncResult* result, gpointer data) {
    auto* finished = static_cast<Finished*>(data);
    finished->result = G_ASYNC_RESULT(g_object_ref(result));
    finished->done = true;
}

/// A connection of our own to the system bus that DBUS_SYSTEM_BUS_ADDRESS
/// names (the standard one when unset), handshake and greeting included;
/// null when there is none or it did not answer in time.
GDBusConnection* ConnectSystemBus(const BusWait& wait) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, wait.Cancellable(), &error);
    g_clear_error(&error);
    if (!address) return nullptr;
    Finished finished;
    g_dbus_connection_new_for_address(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, wait.Cancellable(), KeepResult, &finished);
    g_free(address);
    wait.Until(finished.done);
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(finished.result, &error);
    g_object_unref(finished.result);
    g_clear_error(&error);
    return bus;
}

/// Destroys a client and runs its main context until libnm has let go of it,
/// for at most two seconds.
void FreeClient(NMClient* client, GMainContext* context) {
    GObject* watcher = G_OBJECT(g_object_ref(nm_client_get_context_busy_watcher(client)));
    g_object_unref(client);
    bool gone = false;
    g_object_weak_ref(watcher, MarkGone, &gone);
    g_object_unref(watcher);
    bool late = false;
    GSource* limit = g_timeout_source_new(2000);
    g_source_set_callback(limit, MarkLate, &late, nullptr);
    g_source_attach(limit, context);
    while (!gone && !late) g_main_context_iteration(context, TRUE);
    if (!gone) g_object_weak_unref(watcher, MarkGone, &gone);
    g_source_destroy(limit);
    g_source_unref(limit);
}

}  // namespace

struct NetworkManagerDialUp::State {
    struct Dialog {
        std::string title;
        std::string path;  ///< the active connection's D-Bus object path
        bool enabled = false;
    };

    std::vector<std::string> types;
    bool open = false;
    std::vector<std::string> names;
    std::vector<Dialog> dialogs;
    GDBusConnection* bus = nullptr;

    bool WantedType(const char* type) const {
        return type && std::find(types.begin(), types.end(), type) != types.end();
    }

    void Snapshot(NMClient* client) {
        const GPtrArray* profiles = nm_client_get_connections(client);
        for (guint i = 0; profiles && i < profiles->len; ++i) {
            auto* profile = NM_CONNECTION(g_ptr_array_index(profiles, i));
            const char* id = nm_connection_get_id(profile);
            if (id && WantedType(nm_connection_get_connection_type(profile)))
                names.emplace_back(id);
        }
        const GPtrArray* actives = nm_client_get_active_connections(client);
        for (guint i = 0; actives && i < actives->len; ++i) {
            auto* active = NM_ACTIVE_CONNECTION(g_ptr_array_index(actives, i));
            const char* id = nm_active_connection_get_id(active);
            const char* path = nm_object_get_path(NM_OBJECT(active));
            if (!id || !path || !WantedType(nm_active_connection_get_connection_type(active)))
                continue;
            const auto state = nm_active_connection_get_state(active);
            dialogs.push_back({DialogTitle(id), path,
                               state == NM_ACTIVE_CONNECTION_STATE_ACTIVATING ||
                                   state == NM_ACTIVE_CONNECTION_STATE_ACTIVATED});
        }
    }

    const Dialog* Find(WindowHandle window) const {
        for (const auto& dialog : dialogs)
            if (&dialog == window) return &dialog;
        return nullptr;
    }
};

NetworkManagerDialUp::NetworkManagerDialUp(std::string_view connectionTypes)
    : m_state(std::make_unique<State>()) {
    m_state->types = ParseTypes(connectionTypes);
}

NetworkManagerDialUp::~NetworkManagerDialUp() {
    CloseEntries();
}

OpenResult NetworkManagerDialUp::OpenEntries() {
    CloseEntries();
    // The client lives on the wait's context, so nothing of it runs inside
    // the program's event loop, and it is gone before this returns.
    const BusWait wait;
    GDBusConnection* bus = ConnectSystemBus(wait);
    if (!bus) return wait.TimedOut() ? OpenResult::NoAnswer : OpenResult::NoStore;
    auto* client = NM_CLIENT(
        g_object_new(NM_TYPE_CLIENT, NM_CLIENT_DBUS_CONNECTION, bus, NM_CLIENT_INSTANCE_FLAGS,
                     NM_CLIENT_INSTANCE_FLAGS_NO_AUTO_FETCH_PERMISSIONS, nullptr));
    Finished finished;
    g_async_initable_init_async(G_ASYNC_INITABLE(client), G_PRIORITY_DEFAULT, wait.Cancellable(),
                                KeepResult, &finished);
    wait.Until(finished.done);
    GError* error = nullptr;
    const bool ready =
        g_async_initable_init_finish(G_ASYNC_INITABLE(client), finished.result, &error);
    g_object_unref(finished.result);
    g_clear_error(&error);
    OpenResult opened = wait.TimedOut() ? OpenResult::NoAnswer : OpenResult::NoStore;
    if (ready && nm_client_get_nm_running(client)) {
        m_state->Snapshot(client);
        m_state->bus = G_DBUS_CONNECTION(g_object_ref(bus));
        m_state->open = true;
        opened = OpenResult::Opened;
    }
    FreeClient(client, wait.Context());
    g_object_unref(bus);
    return opened;
}

EntryRead NetworkManagerDialUp::EntryName(int index, std::string& name) {
    if (!m_state->open || index < 0 || static_cast<std::size_t>(index) >= m_state->names.size())
        return EntryRead::NoMore;
    const auto& found = m_state->names[static_cast<std::size_t>(index)];
    if (found.size() >= kEntryNameRoom) return EntryRead::Unreadable;
    name = found;
    return EntryRead::Read;
}

void NetworkManagerDialUp::CloseEntries() {
    m_state->open = false;
    m_state->names.clear();
    m_state->dialogs.clear();
    if (m_state->bus) g_object_unref(m_state->bus);
    m_state->bus = nullptr;
}

WindowHandle NetworkManagerDialUp::FindTopWindow(std::string_view className,
                                                 std::string_view title) {
    if (className != kDialogClass) return nullptr;
    const std::string wanted = Folded(title);
    for (auto& dialog : m_state->dialogs)
        if (Folded(dialog.title) == wanted) return &dialog;
    return nullptr;
}

std::string NetworkManagerDialUp::ControlText(WindowHandle window, int controlId,
                                              std::size_t room) {
    if (!m_state->Find(window) || controlId != kDisconnectControl || room == 0) return {};
    return std::string(kDisconnectText).substr(0, room - 1);
}

bool NetworkManagerDialUp::IsControlEnabled(WindowHandle window, int controlId) {
    const auto* dialog = m_state->Find(window);
    return dialog && controlId == kDisconnectControl && dialog->enabled;
}

bool NetworkManagerDialUp::PostCommand(WindowHandle window, int commandId) {
    const auto* dialog = m_state->Find(window);
    if (!dialog || !m_state->bus) return false;
    if (commandId != kDisconnectControl) return true;  // the dialog ignores other commands
    // Without a callback the call goes out marked as wanting no reply; the
    // flush waits until it has left, at most until the deadline.
    g_dbus_connection_call(m_state->bus, NM_DBUS_SERVICE, NM_DBUS_PATH, NM_DBUS_INTERFACE,
                           "DeactivateConnection", g_variant_new("(o)", dialog->path.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    const BusWait wait;
    Finished finished;
    g_dbus_connection_flush(m_state->bus, wait.Cancellable(), KeepResult, &finished);
    wait.Until(finished.done);
    GError* error = nullptr;
    const bool sent = g_dbus_connection_flush_finish(m_state->bus, finished.result, &error);
    g_object_unref(finished.result);
    g_clear_error(&error);
    return sent;
}

}  // namespace platform
