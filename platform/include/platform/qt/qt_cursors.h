#pragma once
// The busy cursor through Qt's override cursor.

#include <QApplication>
#include <QCursor>

#include "platform/wait_cursor.h"

namespace platform {

class QtCursors final : public Cursors {
  public:
    void ShowBusy(WindowHandle) override { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void RestoreCursor() override {
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
};

}  // namespace platform
