#pragma once
// One countdown per settings file on a desktop session. The running countdown
// holds a name on the session bus made from its settings file; a second start
// with the same file finds it there and hands it its time instead of counting
// down beside it with a second tray icon. Without a session bus (or with one
// that does not answer within kAnswerMs) every start counts down on its own,
// as if no other were running.

#include <QDBusConnection>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace linefall {

class HandoverService;

class Handover {
  public:
    /// The longest a second start waits for the running countdown's answer:
    /// more than the countdown itself may spend waiting on the system bus
    /// (platform::kBusWaitMs) before its event loop answers.
    static constexpr int kAnswerMs = 5000;

    /// What became of the offer of a second start's time.
    enum class Offered {
        Taken,        ///< the running countdown took it: this start ends
        NoneRunning,  ///< no countdown of this settings file runs: this one is it now
        NotTaken,     ///< one runs but did not take the time (or did not answer)
    };

    /// `settingsFile`: the file the settings were read from.
    explicit Handover(const std::filesystem::path& settingsFile);
    ~Handover();
    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;

    /// The name on the session bus of the countdowns of `settingsFile`.
    static std::string BusName(const std::filesystem::path& settingsFile);

    /// Takes the settings file's name on the session bus when it is free (the
    /// countdown that holds it receives later starts' time through Serve).
    /// When another countdown holds it, and `handOver` is true, offers it
    /// `total` seconds.
    Offered Claim(bool handOver, int total);

    /// From now on a time handed over goes to `takeTime`, which says whether
    /// it took it. Calls arrive through the event loop.
    void Serve(std::function<bool(int)> takeTime);

  private:
    std::string m_settingsFile;
    std::string m_name;
    QDBusConnection m_bus;
    std::unique_ptr<HandoverService> m_service;
};

}  // namespace linefall
