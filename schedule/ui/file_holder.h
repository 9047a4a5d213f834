#pragma once
// One window for each schedule file on a desktop session. The schedule that
// holds a file's lock answers on the session bus, under a name made from the
// file's identity (its device and file number, as its lock is named); a start
// asked to open that file
// (from the file manager, a second start, an autostart entry) asks it to
// bring its window forward instead of opening a second, empty one.
//
// What it does not do: keep a file to one schedule (the file's lock does
// that, bus or no bus), or bring forward a window of another user's session.
// Without a session bus, or with a holder that does not answer in time,
// nobody answers and the start goes on as it would without a bus.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace schedule::ui {

/// What the schedule holding a file answered.
enum class HolderAnswer {
    CameForward,    ///< its window is in front now
    WithoutWindow,  ///< it runs without a display: there is no window to bring forward
    NoAnswer,       ///< no schedule answered for the file
};

class FileHolders {
  public:
    virtual ~FileHolders() = default;
    /// Asks the schedule that holds `file` to bring its window forward.
    virtual HolderAnswer BringForward(const std::filesystem::path& file) = 0;
    /// From now on answers for `file` (empty: for none), calling
    /// `comeForward` through the event loop when asked.
    virtual void AnswerFor(const std::filesystem::path& file,
                           std::function<HolderAnswer()> comeForward) = 0;
};

/// The name on the session bus of the schedule holding `file`; empty when
/// the file cannot be looked at.
std::string HolderBusName(const std::filesystem::path& file);

class HolderService;

/// FileHolders on the session bus (Qt D-Bus).
class SessionBusHolders final : public FileHolders {
  public:
    /// The longest a start waits for the holder's answer: a holder whose
    /// window has a box open answers from the box's loop.
    static constexpr int kAnswerMs = 5000;

    SessionBusHolders();
    ~SessionBusHolders() override;
    SessionBusHolders(const SessionBusHolders&) = delete;
    SessionBusHolders& operator=(const SessionBusHolders&) = delete;

    HolderAnswer BringForward(const std::filesystem::path& file) override;
    void AnswerFor(const std::filesystem::path& file,
                   std::function<HolderAnswer()> comeForward) override;

  private:
    std::unique_ptr<HolderService> m_service;
    std::string m_name;  ///< the bus name held now; empty for none
};

}  // namespace schedule::ui
