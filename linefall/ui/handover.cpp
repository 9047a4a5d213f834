#include "linefall/ui/handover.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cinttypes>
#include <cstdio>

#include "platform/stable_hash.h"

namespace linefall {
namespace {

constexpr const char* kPath = "/Countdown";
constexpr const char* kInterface = "org.example.timekeep.linefall.Countdown";

/// The file's full name, links in its folders resolved, so that every name
/// of one file gives one countdown.
std::string FullName(const std::filesystem::path& file) {
    std::error_code error;
    const auto full = std::filesystem::weakly_canonical(file, error);
    return error ? std::filesystem::absolute(file, error).lexically_normal().string()
                 : full.string();
}

}  // namespace

/// The running countdown's side: answers TakeTime(settings file, seconds)
/// with whether the time was taken. A call for another settings file (two
/// files whose names share a bus name) is refused.
class HandoverService final : public QDBusVirtualObject {
  public:
    explicit HandoverService(std::string settingsFile) : m_settingsFile(std::move(settingsFile)) {}

    std::function<bool(int)> takeTime;

    QString introspect(const QString&) const override {
        return QStringLiteral(
                   "<interface name=\"%1\"><method name=\"TakeTime\">"
                   "<arg name=\"settings_file\" type=\"s\" direction=\"in\"/>"
                   "<arg name=\"seconds\" type=\"i\" direction=\"in\"/>"
                   "<arg name=\"taken\" type=\"b\" direction=\"out\"/>"
                   "</method></interface>")
            .arg(kInterface);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != kInterface || message.member() != "TakeTime" ||
            message.signature() != "si")
            return false;
        const auto args = message.arguments();
        const bool taken = takeTime && args[0].toString().toStdString() == m_settingsFile &&
                           takeTime(args[1].toInt());
        connection.send(message.createReply(taken));
        return true;
    }

  private:
    std::string m_settingsFile;
};

Handover::Handover(const std::filesystem::path& settingsFile)
    : m_settingsFile(FullName(settingsFile)),
      m_name(BusName(settingsFile)),
      m_bus(QDBusConnection::sessionBus()),
      m_service(std::make_unique<HandoverService>(m_settingsFile)) {}

Handover::~Handover() {
    if (m_bus.isConnected()) m_bus.unregisterObject(kPath);
}

std::string Handover::BusName(const std::filesystem::path& settingsFile) {
    // A hash of the file's full name: bus names allow neither "/" nor most
    // of what a path may hold.
    char name[80];
    std::snprintf(name, sizeof name, "%s.F%016" PRIx64, kInterface,
                  platform::StableHash(FullName(settingsFile)));
    return name;
}

Handover::Offered Handover::Claim(bool handOver, int total) {
    if (!m_bus.isConnected()) return Offered::NoneRunning;
    // The object comes before the name, so that a start that finds the name
    // finds the object too; calls wait for the event loop.
    m_bus.registerVirtualObject(kPath, m_service.get());
    const QString name = QString::fromStdString(m_name);
    if (m_bus.registerService(name)) return Offered::NoneRunning;
    if (!handOver) return Offered::NotTaken;
    QDBusMessage call = QDBusMessage::createMethodCall(name, kPath, kInterface, "TakeTime");
    call << QString::fromStdString(m_settingsFile) << total;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kAnswerMs);
    const bool taken =
        reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    return taken ? Offered::Taken : Offered::NotTaken;
}

void Handover::Serve(std::function<bool(int)> takeTime) {
    m_service->takeTime = std::move(takeTime);
}

}  // namespace linefall
