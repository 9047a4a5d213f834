#pragma once
// The Settings dialog ("SETTINGS": the check period and the day rule) and the
// About box ("ABOUT") of the main window, built from their templates.

#include <QString>

#include "schedule/core/dispatcher.h"
#include "schedule/files/settings.h"

class QWidget;

namespace schedule::ui {

/// Results of a dialog, as its buttons give them.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

/// Shows the period read from "Time" (default 100) and the "KeepTimeOfDay"
/// option. OK stores the field as an unsigned number (0 for anything else)
/// and the option, and restarts the check timer; Cancel, Esc and Enter
/// (Cancel is the default button) change nothing. Gives kDialogOk or
/// kDialogCancel.
int RunSettingsDialog(QWidget* owner, ProgramSettings& settings, Dispatcher& dispatcher);

/// Shows the program name and "Version <version>"; the icon area shows
/// "PLEXO32" with the program's own icon (the one named after the program's
/// file) drawn over it.
int RunAboutBox(QWidget* owner, const QString& version);

}  // namespace schedule::ui
