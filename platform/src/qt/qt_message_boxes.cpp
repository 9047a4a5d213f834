#include "platform/qt/qt_message_boxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

#include "platform/qt/focus_return.h"
#include "platform/qt/text_width.h"
#include "platform/run_log.h"

namespace platform {
namespace {

QMessageBox::Icon ToQt(MbIcon icon) {
    switch (icon) {
        case MbIcon::None:
            return QMessageBox::NoIcon;
        case MbIcon::Information:
            return QMessageBox::Information;
        case MbIcon::Warning:
            return QMessageBox::Warning;
        case MbIcon::Error:
            return QMessageBox::Critical;
        case MbIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
};

ButtonSet ToQt(MbButtons buttons) {
    switch (buttons) {
        case MbButtons::Ok:
            return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
        case MbButtons::OkCancel:
            return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
        case MbButtons::YesNo:
            return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
        case MbButtons::YesNoCancel:
            return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                    QMessageBox::Cancel};
    }
    return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
}

MbResult FromQt(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return MbResult::Ok;
        case QMessageBox::Yes:
            return MbResult::Yes;
        case QMessageBox::No:
            return MbResult::No;
        default:
            return MbResult::Cancel;
    }
}

/// A window manager cuts a title its bar cannot hold ("..."), and a box
/// with a short text is narrow: the box is made as wide as its title needs.
/// QMessageBox sizes itself from its layout, so the room is an empty item
/// across the layout's bottom row.
void MakeRoomForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QMargins margins = grid->contentsMargins();
    const int width = WidthShowingTitle(box, box.windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

MbResult QtMessageBoxes::Show(const MessageBoxRequest& request) {
    if (m_withoutDisplay) {
        std::fprintf(stderr, "%s [%s] %s\n", LocalTimeStamp().c_str(), request.caption.c_str(),
                     request.text.c_str());
        return DefaultButton(request.buttons);
    }
    auto* owner = static_cast<QWidget*>(request.owner);
    const ButtonSet set = ToQt(request.buttons);
    // A box without an owner of its own still blocks the whole program, as the
    // program's one window would be disabled while it is open.
    QMessageBox box(ToQt(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), set.buttons, owner);
    if (request.caption.empty()) box.setWindowTitle(QApplication::applicationDisplayName());
    box.setDefaultButton(set.defaultButton);
    box.setEscapeButton(set.escapeButton);
    box.setWindowModality(request.modality == MbModality::Application && owner
                              ? Qt::WindowModal
                              : Qt::ApplicationModal);
    if (request.modality == MbModality::System) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setObjectName("messageBox");
    MakeRoomForTitle(box);
    const FocusReturn back;
    return FromQt(box.exec());
}

void QtMessageBoxes::Beep() {
    QApplication::beep();
}

}  // namespace platform
