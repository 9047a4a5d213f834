#include "platform/qt/text_width.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionTitleBar>
#include <QWindow>
#include <algorithm>

namespace platform {
namespace {

/// The text as drawn. Where "&" marks a key (buttons, labels that lead to a
/// field) it underlines the next letter and takes no room; elsewhere it is
/// a letter like any other.
QSize TextSize(const QWidget& widget, const QString& text, bool mnemonic = false) {
    return widget.fontMetrics().size(mnemonic ? Qt::TextShowMnemonic : 0, text);
}

int ComboWidth(const QComboBox& combo, const QString& text) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.currentText = text;
    return combo.style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, TextSize(combo, text), &combo)
        .width();
}

int EditWidth(const QLineEdit& edit, const QString& text) {
    // What the field keeps around its text (the style's frame, the field's
    // own margins and text margins) is what its least size adds to the
    // font's widest character; the cursor stands after the text.
    const QFontMetrics metrics = edit.fontMetrics();
    const int around = edit.minimumSizeHint().width() - metrics.maxWidth();
    const int cursor = edit.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &edit);
    return metrics.horizontalAdvance(text) + cursor + around;
}

int ButtonWidth(const QAbstractButton& button, QStyle::ContentsType type, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = text;
    // A push button's least width for any text (Fusion's 80 pixels) is a
    // look, not room for the text: the dialog's own sizes stand for it.
    if (type == QStyle::CT_PushButton) option.text.clear();
    return button.style()
        ->sizeFromContents(type, &option, TextSize(button, text, true), &button)
        .width();
}

}  // namespace

int WidthShowingText(const QWidget& widget, const QString& text) {
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget))
        return ComboWidth(*combo, text);
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return EditWidth(*edit, text);
    if (const auto* check = qobject_cast<const QCheckBox*>(&widget))
        return ButtonWidth(*check, QStyle::CT_CheckBox, text);
    if (const auto* radio = qobject_cast<const QRadioButton*>(&widget))
        return ButtonWidth(*radio, QStyle::CT_RadioButton, text);
    if (const auto* button = qobject_cast<const QPushButton*>(&widget))
        return ButtonWidth(*button, QStyle::CT_PushButton, text);
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        const QMargins margins = label->contentsMargins();
        return TextSize(*label, text, label->buddy() != nullptr).width() + margins.left() +
               margins.right() + 2 * label->margin() + 2 * label->frameWidth();
    }
    return 0;
}

int WidthShowingTitle(const QWidget& window, const QString& title) {
    // The window manager draws the bar, in a font and with buttons of its
    // own. A bar holds beside its title up to four buttons about as wide as
    // the bar is high (the window's menu or icon, minimise, maximise, close),
    // and keeps about a button's width free on each side of the title; the
    // style's bar height and title font stand for the manager's, in bold.
    // Where Qt draws the bar itself (Wayland without the compositor's
    // decorations), the shown window's frame gives the bar's height, and the
    // title's letters are at least half as high as the bar.
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    option.text = title;
    int barHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
    if (const QWindow* shown = window.windowHandle())
        barHeight = std::max(barHeight, shown->frameMargins().top());
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    font.setPixelSize(std::max(QFontInfo(font).pixelSize(), barHeight / 2));
    constexpr int kButtonsAndSpace = 4 + 2;
    return QFontMetrics(font).horizontalAdvance(title) + kButtonsAndSpace * barHeight;
}

}  // namespace platform
