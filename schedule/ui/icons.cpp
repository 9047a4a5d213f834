/*
 * Turns an icon's name into its embedded SVG resource, checking that it exists so that unknown
 * names give empty results.
 */
#include "schedule/ui/icons.h"

#include <QFile>

namespace schedule::ui {

QString IconResource(const QString& name) {
    const QString path = QString(":/schedule/icons/%1.svg").arg(name);
    return QFile::exists(path) ? path : QString();
}

QIcon ResourceIcon(const QString& name) {
    const QString path = IconResource(name);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

}  // namespace schedule::ui
