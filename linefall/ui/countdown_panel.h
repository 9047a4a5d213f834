#pragma once
// linefall's one window: a small panel, green while the countdown is ON and
// red while it is OFF, that a click switches; its title and the tray icon's
// tip show the time left, and a pale band below the panel's text says when
// nothing can be hung up. Every event goes to the Countdown, which decides;
// this class only draws, and does what the Countdown asks of its window.

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>

#include "linefall/core/countdown.h"
#include "platform/qt/help_viewer.h"
#include "platform/qt/qt_timers.h"

namespace linefall {

/// The help that ships inside the program.
inline constexpr const char* kHelpFile = ":/linefall/linefall.html";

/// An icon of the program's resources by name: "LINEFALLICON", "LINEFALL_ON",
/// "LINEFALL_OFF"; Qt's SVG icon engine draws it at any size.
QIcon LoadIconResource(const char* name);

class CountdownPanel final : public QWidget, public CountdownWindow {
  public:
    CountdownPanel(const Settings& settings, const platform::Clock& clock,
                   std::function<void()> hangUp);

    /// Creates the countdown's state (ON with a positive total), then shows
    /// the window minimised, which hides it where there is a tray.
    void Start();

    Countdown& State() { return m_countdown; }
    QSystemTrayIcon& TrayIcon() { return m_tray; }
    platform::HelpViewer& Help() { return m_help; }

    void SetTitle(const std::string& title) override;
    std::string Title() const override;
    /// Repaints, and tells assistive technology the panel's text and the
    /// time left.
    void Invalidate() override;
    void Tray(TrayAction action, bool on, const std::string& tip) override;
    void ShowWarning(const std::string& warning) override;
    bool HasTray() const override;
    void ShowNormal() override;
    void Hide() override;
    void OpenHelp() override;
    void CloseHelp() override { m_help.Quit(); }
    void Quit() override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    /// Where the warning is drawn, for a window `width` wide.
    QRect WarningRect(int width) const;
    /// Grows the window (never shrinks it) to the width its title needs and
    /// the height its text and warning need.
    void FitToText();

    platform::QtTimers m_timers;
    QIcon m_iconOn;
    QIcon m_iconOff;
    QSystemTrayIcon m_tray;
    bool m_trayAdded = false;
    QString m_warning;
    platform::HelpViewer m_help;
    Countdown m_countdown;
};

}  // namespace linefall
