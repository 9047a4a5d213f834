/*
 * Builds the settings and about boxes from dialog templates, fills their controls, runs them
 * modally and returns the result of exec(). The settings box writes to the program's settings only
 * when OK is pressed, so cancelling leaves them as they were. The about box fills in name and
 * version and, through an event filter, paints the program's icon over a control of the template.
 */
#include "schedule/ui/main_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "schedule/resources/main_dialogs.h"
#include "schedule/resources/strings.h"
#include "schedule/ui/dialog_builder.h"
#include "schedule/ui/icons.h"

namespace schedule::ui {
namespace {

namespace res = schedule::resources;

QIcon TemplateIcon(std::string_view name) {
    // The size is passed along because a string_view need not end in a terminator.
    return ResourceIcon(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

/// Draws an icon over a widget after every paint of the widget.
class IconOverPainter final : public QObject {
  public:
    IconOverPainter(QWidget* area, QIcon icon)
        : QObject(area), m_area(area), m_icon(std::move(icon)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Sending the event below brings it back through this same filter; without m_painting that
        // would recurse without end.
        if (watched != m_area || event->type() != QEvent::Paint || m_painting) return false;
        m_painting = true;
        QApplication::sendEvent(m_area, event);  // the area paints first
        m_painting = false;
        QPainter painter(m_area);
        m_icon.paint(&painter, QRect(0, 0, IconArea::kIconSize, IconArea::kIconSize));
        // The area has already had this event; returning false would make it paint again, over the
        // icon.
        return true;
    }

  private:
    QWidget* m_area;
    QIcon m_icon;
    bool m_painting = false;
};

}  // namespace

int RunSettingsDialog(QWidget* owner, ProgramSettings& settings, Dispatcher& dispatcher) {
    TemplateDialog dialog(res::kSettingsDialog, owner);
    auto* period = dialog.ControlAs<QLineEdit>(res::kIdSettingsPeriod);
    period->setText(QString::number(settings.ReadTime()));
    period->selectAll();
    auto* keepTimeOfDay = dialog.ControlAs<QCheckBox>(res::kIdSettingsKeepTimeOfDay);
    keepTimeOfDay->setChecked(settings.bKeepTimeOfDay);
    // The lambda refers to locals of this function, which is sound because exec() returns before
    // they go out of scope.
    QObject::connect(&dialog, &TemplateDialog::command, &dialog, [&](int id) {
        if (id == res::kIdOk) {
            settings.WriteTime(ParseUnsignedOrZero(period->text().toStdString()));
            settings.SetKeepTimeOfDay(keepTimeOfDay->isChecked());
            // Comes after both settings are stored, so that the timer is started with the new
            // values in place.
            dispatcher.StartCheckTimer(owner);
            dialog.done(kDialogOk);
        } else if (id == res::kIdCancel) {
            dialog.done(kDialogCancel);
        }
    });
    return dialog.exec();
}

int RunAboutBox(QWidget* owner, const QString& version) {
    TemplateDialog dialog(res::kAboutDialog, owner, TemplateIcon);
    dialog.setWindowFlag(Qt::WindowCloseButtonHint, true);
    // The name is read with room for 29 characters.
    const QString name = QString::fromUtf8(res::LoadString(res::kIdProgramName)).left(29);
    dialog.ControlAs<QLabel>(res::kIdAboutName)->setText(name);
    dialog.ControlAs<QLabel>(res::kIdAboutVersion)->setText(QString("Version %1").arg(version));
    // The program's own icon is the one named after its file: "SCHEDULE".
    const QString program = QFileInfo(QApplication::applicationFilePath()).baseName().toUpper();
    // baseName() stops at the first dot, so "schedule.bin" also gives "SCHEDULE". If the program
    // file has been renamed and no icon matches, the area stays as the template made it.
    if (const QIcon icon = ResourceIcon(program); !icon.isNull()) {
        QWidget* area = dialog.Control(res::kIdAboutIcon);
        area->installEventFilter(new IconOverPainter(area, icon));
    }
    return dialog.exec();
}

}  // namespace schedule::ui
