#pragma once
// What assistive technology reads of schedule's controls where Qt's own
// accessible interfaces say something else:
//  - a menu text holds its key label after a tab ("&Add...\tIns"), which Qt
//    reads as part of the item's name: such items are named by the text
//    before the tab without its "&" mark, with the label as key binding;
//  - a drop-down list is named on Linux by its current item: a list given an
//    accessible name ("Starting month") is read by that name, its item as
//    its value;
//  - a radio button of a control group (GroupRadioButton) is not exclusive
//    by itself, so Qt calls it a check box: it is read as a radio button.
// Everything else keeps Qt's interfaces.

class QAction;
class QAccessibleInterface;
class QObject;
class QString;

namespace schedule::ui {

/// Installs these interfaces, once per program; later calls do nothing.
void InstallAccessibleNames();

/// The accessible name of a menu text: "&Add...\tIns" reads "Add...".
QString MenuItemName(const QString& text);
/// The key label of a menu text: "&Add...\tIns" gives "Ins"; empty for none.
QString MenuItemKeys(const QString& text);

}  // namespace schedule::ui
