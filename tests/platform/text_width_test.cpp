// Widths asked of the style: a widget given exactly the width
// WidthShowingText names shows the text whole (as it draws it when far
// wider), for every kind of widget it knows, in the desktop's font and a
// larger one.

#include "platform/qt/text_width.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "tests/support/whole_text.h"

using platform::WidthShowingText;

namespace {

// Short, long and very wide texts, digits, a letter outside ASCII, and an "&" that a button draws
// as an underline but a line edit shows as a character.
const QStringList kTexts{
    "OK", "2035", "September", "Every 15 Minutes", "Wwwwwwwwwwwwwwww", "&Browse...", "Märclus"};

/// Empty when `widget`, `WidthShowingText` wide, shows `text` whole.
QString AtItsWidth(QWidget& widget, const QString& text) {
    // The width is asked before the widget is given the text, so it has to follow from the
    // argument and not from what the widget holds at that moment.
    widget.resize(WidthShowingText(widget, text), widget.sizeHint().height());
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        combo->clear();
        combo->addItem(text);
        return testing_support::CutListItem(*combo, 0);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(&widget))
        return testing_support::CutEditText(*edit, text);
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        button->setText(text);
        return testing_support::CutCaption(*button);
    }
    // What is left has to be a label: a new kind of widget needs a branch of its own above, or
    // this pointer is null.
    auto* label = qobject_cast<QLabel*>(&widget);
    return testing_support::CutText(*label, text,
                                    [label](const QString& shown) { label->setText(shown); });
}

}  // namespace

class TextWidthTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs the function with the _data ending first and then the test once for each row.
    void everyKindShowsItsTextWhole_data() {
        QTest::addColumn<qreal>("fontScale");
        QTest::newRow("desktop font") << 1.0;
        QTest::newRow("larger font") << 1.6;
    }

    void everyKindShowsItsTextWhole() {
        QFETCH(qreal, fontScale);
        // Made before the widgets, so that they are created under the scaled font.
        const testing_support::ScaledAppFont scaled(fontScale);
        QWidget window;
        std::vector<QWidget*> widgets{new QComboBox(&window),    new QLineEdit(&window),
                                      new QPushButton(&window),  new QCheckBox(&window),
                                      new QRadioButton(&window), new QLabel(&window)};
        auto* framed = new QLineEdit(&window);
        // Takes 3 + 5 = 8 pixels from the room for the text. The sides differ, so counting one of
        // them twice would give 6 or 10 and show up.
        framed->setTextMargins(3, 0, 5, 0);
        widgets.push_back(framed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Problems are gathered over all widgets and texts, so one failure names each combination
        // that is cut.
        QStringList cut;
        for (QWidget* widget : widgets)
            for (const QString& text : kTexts)
                if (const QString problem = AtItsWidth(*widget, text); !problem.isEmpty())
                    cut << QString(widget->metaObject()->className()) + ": " + problem;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }
};

QTEST_MAIN(TextWidthTest)
#include "text_width_test.moc"
