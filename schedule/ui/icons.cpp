#include "schedule/ui/icons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace schedule::ui {

QString IconResource(const QString& name) {
    const QString path = QString(":/schedule/icons/%1.svg").arg(name);
    return QFile::exists(path) ? path : QString();
}

QIcon ResourceIcon(const QString& name) {
    const QString path = IconResource(name);
    if (path.isEmpty()) return {};
    QSvgRenderer renderer(path);
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace schedule::ui
