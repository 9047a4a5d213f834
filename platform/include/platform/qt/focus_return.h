#pragma once
// Gives the keyboard focus back to the window that had it when a box or a
// dialog opened, once it has closed. Window managers hand the focus on when
// a window goes away, but not always to a window of ours: under openbox a
// dialog that closes right after its own box has closed leaves no window
// with the focus, and the keys go nowhere.
//
// What it does not do: show a window that was hidden or minimised meanwhile.

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace platform {

class FocusReturn {
  public:
    FocusReturn() : m_window(QApplication::activeWindow()) {}
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;
    ~FocusReturn() {
        if (m_window && m_window->isVisible() && !m_window->isMinimized())
            m_window->activateWindow();
    }

  private:
    QPointer<QWidget> m_window;
};

}  // namespace platform
