#pragma once
// How wide a widget must be for a text to show whole in it, asked of the
// widget's style (QStyle::sizeFromContents, subControlRect) and its font's
// metrics: the closed box of a drop-down list, an edit field, a push button,
// a check box or radio button, a label, and a window's title bar.
//
// What it does not do: change a widget, wrap a text, or know the window
// manager's own title bar: a bar of the style's height with every button a
// bar may have, and a bold title, stand for it.

#include <QString>

class QWidget;

namespace platform {

/// The width `widget` needs to show `text` whole, as its kind of widget shows
/// a text; 0 for a widget that shows none (an icon, a bare frame). A label's
/// or button's "&" marks take no room.
int WidthShowingText(const QWidget& widget, const QString& text);

/// The width a top-level window needs for `title` to show whole in its
/// title bar, beside the bar's buttons.
int WidthShowingTitle(const QWidget& window, const QString& title);

}  // namespace platform
