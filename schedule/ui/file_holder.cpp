/*
 * Lets one process ask another, over the session bus, to raise the window for a given file. The
 * holder exports an object at a fixed path and owns a bus name derived from the file's identity;
 * the asker derives the same name, calls the method there and turns the text reply into a
 * HolderAnswer. AnswerFor moves the holder from one file to another, with m_name recording which
 * name must be given up later. On the asking side, each failure along the way ends as NoAnswer.
 */
#include "schedule/ui/file_holder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include "platform/file_lock.h"

namespace schedule::ui {
namespace {

constexpr const char* kPath = "/Window";
constexpr const char* kInterface = "org.example.timekeep.schedule.Window";
constexpr const char* kCameForward = "came-forward";
constexpr const char* kWithoutWindow = "without-window";

/// The file as its lock knows it (device and file number): every name of one
/// file gives one identity. Empty when the file cannot be looked at.
QString Identity(const std::filesystem::path& file) {
    const auto identity = platform::IdentityOf(file);
    return identity ? QString::fromStdString(platform::IdentityText(*identity)) : QString();
}

}  // namespace

/// The holder's side: answers ComeForward(identity) with kCameForward or
/// kWithoutWindow. A call for another file (two files whose identities share
/// a bus name) is refused with an error.
class HolderService final : public QDBusVirtualObject {
  public:
    // Set together with comeForward by AnswerFor; until then both are empty and a well-formed call
    // is refused.
    QString identity;
    std::function<HolderAnswer()> comeForward;

    QString introspect(const QString&) const override {
        return QStringLiteral(
                   "<interface name=\"%1\"><method name=\"ComeForward\">"
                   "<arg name=\"file\" type=\"s\" direction=\"in\"/>"
                   "<arg name=\"answer\" type=\"s\" direction=\"out\"/>"
                   "</method></interface>")
            .arg(kInterface);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // False tells Qt D-Bus that the call was not handled here; the signature check also
        // guarantees that argument 0 below is there and is a string.
        if (message.interface() != kInterface || message.member() != "ComeForward" ||
            message.signature() != "s")
            return false;
        if (!comeForward || message.arguments().value(0).toString() != identity) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, "not held here"));
            return true;
        }
        // Runs to its end before the reply goes out, so the time it takes counts against the
        // caller's kAnswerMs.
        const HolderAnswer answer = comeForward();
        connection.send(message.createReply(
            QString(answer == HolderAnswer::WithoutWindow ? kWithoutWindow : kCameForward)));
        return true;
    }
};

std::string HolderBusName(const std::filesystem::path& file) {
    // The identity's text is made of what an element of a bus name may hold.
    const QString identity = Identity(file);
    // Without this, each file that cannot be looked at would share one malformed name ending in a
    // dot.
    if (identity.isEmpty()) return {};
    return std::string(kInterface) + "." + identity.toStdString();
}

SessionBusHolders::SessionBusHolders() : m_service(std::make_unique<HolderService>()) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is exported before a bus name is held, so it is already in place when AnswerFor
    // takes the first name.
    if (bus.isConnected()) bus.registerVirtualObject(kPath, m_service.get());
}

SessionBusHolders::~SessionBusHolders() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // The name goes first, so that new callers stop finding this process before its object
    // disappears. Both steps run while m_service still exists, since members are destroyed after
    // this body.
    if (!m_name.empty()) bus.unregisterService(QString::fromStdString(m_name));
    bus.unregisterObject(kPath);
}

HolderAnswer SessionBusHolders::BringForward(const std::filesystem::path& file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const std::string name = HolderBusName(file);
    if (!bus.isConnected() || name.empty()) return HolderAnswer::NoAnswer;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(name), kPath,
                                                       kInterface, "ComeForward");
    // The identity travels with the call because the name alone does not prove that the holder
    // means the same file.
    call << Identity(file);
    // Blocks for at most 5000 ms. A name without an owner, a refusal and a timeout all come back
    // as something other than a ReplyMessage.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return HolderAnswer::NoAnswer;
    const QString answer = reply.arguments().value(0).toString();
    if (answer == kCameForward) return HolderAnswer::CameForward;
    if (answer == kWithoutWindow) return HolderAnswer::WithoutWindow;
    return HolderAnswer::NoAnswer;
}

void SessionBusHolders::AnswerFor(const std::filesystem::path& file,
                                  std::function<HolderAnswer()> comeForward) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    const std::string name = file.empty() ? std::string() : HolderBusName(file);
    // An unchanged name is kept rather than released and taken again, which would leave a moment
    // in which a start finds no holder.
    if (name != m_name) {
        if (!m_name.empty()) bus.unregisterService(QString::fromStdString(m_name));
        // Cleared before the new name is tried: if registration fails, m_name stays empty and the
        // destructor does not release a name that was never obtained.
        m_name.clear();
        if (!name.empty() && bus.registerService(QString::fromStdString(name))) m_name = name;
    }
    m_service->identity = file.empty() ? QString() : Identity(file);
    m_service->comeForward = std::move(comeForward);
}

}  // namespace schedule::ui
