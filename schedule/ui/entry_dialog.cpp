// Placeholder until the dialog lands: the forms do nothing yet.
#include "schedule/ui/entry_dialog.h"

namespace schedule::ui {

void AddEntryDialog(QWidget*, EntryDialogContext&, const QStringList&) {}
void EditEntryDialog(QWidget*, EntryDialogContext&) {}

}  // namespace schedule::ui
