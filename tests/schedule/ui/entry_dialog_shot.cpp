// Shows the Edit form of a Daily entry (every control enabled and filled) on
// the display and saves a picture of the screen to the file named on the
// command line, then closes. entry_dialog_shot.sh runs it on a virtual display.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "platform/wait_cursor.h"
#include "schedule/files/locale_text.h"
#include "schedule/files/schedule_file.h"
#include "schedule/files/settings.h"
#include "schedule/ui/dialog_builder.h"
#include "schedule/ui/entry_dialog.h"
#include "tests/schedule/ui/entry_desk.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/fake_shell.h"
#include "tests/support/temp_folder.h"

namespace {

/// A small picture for the preview, the icon the desktop gives the program.
std::string WriteProgramIcon(const testing_support::TempFolder& dir) {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 110, 200));
    painter.drawEllipse(2, 2, 28, 28);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(16, 16, 16, 7);
    painter.drawLine(16, 16, 23, 19);
    painter.end();
    const auto file = dir / "clock.png";
    icon.save(QString::fromStdString(file.string()));
    return file.string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: entry_dialog_shot PICTURE.png\n");
        return 2;
    }
    QApplication app(argc, argv);
    testing_support::Desk desk;
    auto& runList = desk.runList;
    const std::string program = "/usr/bin/tar";
    desk.programIcons.icons[program] = WriteProgramIcon(desk.dir);
    const auto at = [](int year, int month, int day, int hour, int minute, int second) {
        return static_cast<std::int32_t>(
            platform::FromLocal(year, month, day, hour, minute, second));
    };
    runList.AddEntry({at(1996, 7, 8, 21, 30, 1), at(1997, 3, 31, 6, 0, 59), 'K', 4,
                      program + " -czf /tmp/letters.tgz letters", "/home/anna", '0',
                      "Back up the letters"});
    desk.display.Select(0);

    QString picture = QString::fromLocal8Bit(argv[1]);
    bool saved = false;
    QTimer::singleShot(1500, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
        dialog->done(2);
    });
    schedule::ui::EditEntryDialog(nullptr, desk.context);
    if (!saved) std::fprintf(stderr, "entry_dialog_shot: no picture saved\n");
    return saved ? 0 : 1;
}
