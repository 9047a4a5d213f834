#pragma once
// Whether a widget shows a text whole, judged by its pixels alone: the text's
// ink (what the widget draws with the text and not without it) at the
// widget's own width must be the ink it draws when it is far wider. An elided
// text, a clipped one and a scrolled edit field all draw less ink, or draw it
// elsewhere. No size or margin of the style is assumed.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

namespace testing_support {

/// The application's font `scale` times its size, for as long as it lives.
class ScaledAppFont {
  public:
    explicit ScaledAppFont(qreal scale) : m_desktop(QApplication::font()) {
        QFont font = m_desktop;
        font.setPointSizeF(m_desktop.pointSizeF() * scale);
        QApplication::setFont(font);
    }
    ~ScaledAppFont() { QApplication::setFont(m_desktop); }
    ScaledAppFont(const ScaledAppFont&) = delete;
    ScaledAppFont& operator=(const ScaledAppFont&) = delete;

  private:
    QFont m_desktop;
};

/// The pixels that differ between two pictures of one size, as an image of
/// those pixels (others transparent), cropped to where they lie.
struct Ink {
    QImage pixels;
    QRect where;
};

inline Ink InkBetween(const QImage& with, const QImage& without) {
    Ink ink;
    const QImage a = with.convertToFormat(QImage::Format_ARGB32);
    const QImage b = without.convertToFormat(QImage::Format_ARGB32);
    QImage mask(a.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (rowA[x] != rowB[x]) {
                out[x] = rowA[x];
                ink.where |= QRect(x, y, 1, 1);
            }
    }
    ink.pixels = mask.copy(ink.where);
    return ink;
}

/// Empty when `widget` shows `text` whole at its width; else what is wrong.
/// `show` puts a text into the widget (an empty one for none).
inline QString CutText(QWidget& widget, const QString& text,
                       const std::function<void(const QString&)>& show) {
    const QSize size = widget.size();
    const auto inkAt = [&](int width) {
        widget.resize(width, size.height());
        show(text);
        const QImage with = widget.grab().toImage();
        show(QString());
        const QImage without = widget.grab().toImage();
        return InkBetween(with, without);
    };
    const Ink own = inkAt(size.width());
    const Ink wide = inkAt(size.width() + 400);
    widget.resize(size);
    show(text);
    if (wide.where.isEmpty()) return QString("'%1' draws nothing").arg(text);
    if (own.pixels != wide.pixels)
        return QString("'%1' shows %2 of its %3 pixels' width")
            .arg(text)
            .arg(own.where.width())
            .arg(wide.where.width());
    return {};
}

/// For an edit field: the text with the cursor at its end, where a field too
/// narrow scrolls it.
inline QString CutEditText(QLineEdit& edit, const QString& text) {
    return CutText(edit, text, [&edit](const QString& shown) {
        edit.setText(shown);
        edit.setCursorPosition(static_cast<int>(shown.size()));
    });
}

/// For a drop-down list: item `index` as the closed list shows it.
inline QString CutListItem(QComboBox& combo, int index) {
    const int before = combo.currentIndex();
    const QString cut = CutText(combo, combo.itemText(index), [&](const QString& shown) {
        combo.setCurrentIndex(shown.isEmpty() ? -1 : index);
    });
    combo.setCurrentIndex(before);
    return cut;
}

/// For a button, check box or radio button: its own caption.
inline QString CutCaption(QAbstractButton& button) {
    const QString caption = button.text();
    return CutText(button, caption, [&button](const QString& shown) { button.setText(shown); });
}

}  // namespace testing_support
