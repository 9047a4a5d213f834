#pragma once
// The program's icons, kept as SVG resources by name ("SCHEDULE",
// "PLEXO32"); Qt's SVG icon engine draws them at whatever size is asked for.

#include <QIcon>
#include <QString>

namespace schedule::ui {

/// The resource path of icon `name`, or empty when there is no such icon.
QString IconResource(const QString& name);

/// Icon `name`, or a null icon when there is none.
QIcon ResourceIcon(const QString& name);

}  // namespace schedule::ui
