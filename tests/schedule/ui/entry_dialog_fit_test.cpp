// The entry dialog shows every text whole: in each language of the month
// names, in the desktop's font and a larger one, every value of each closed
// list fits the text area the style gives it, and so do the number fields'
// values and the buttons' and boxes' captions, while every control stays
// where the template puts it. ctest runs it at scale factors 1 and 2.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>

#include "schedule/resources/px_entry.h"
#include "schedule/ui/dialog_builder.h"
#include "schedule/ui/entry_dialog.h"
#include "tests/schedule/ui/entry_desk.h"

using schedule::ui::TemplateDialog;
using testing_support::Desk;
namespace px = schedule::resources::px_entry;
namespace res = schedule::resources;

namespace {

/// The width a closed list gives its text: the style's edit field less the
/// pixel the label keeps free each side.
int ListTextRoom(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.frame = combo.hasFrame();
    option.subControls = QStyle::SC_All;
    option.rect = combo.rect();
    return combo.style()
               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
               .width() -
           2;
}

/// The width an edit field gives its text: the style's contents rectangle
/// less the edit's margin of 2 pixels each side and a pixel for the cursor.
int EditTextRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    return edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit).width() - 5;
}

/// A button's caption: the style's text area.
int ButtonTextRoom(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QRadioButton*>(&button)) contents = QStyle::SE_RadioButtonContents;
    if (qobject_cast<const QCheckBox*>(&button)) contents = QStyle::SE_CheckBoxContents;
    return button.style()->subElementRect(contents, &option, &button).width();
}

/// What does not fit in the open dialog, one line per text.
QStringList CutTexts(TemplateDialog& dialog) {
    QStringList cut;
    for (const int id : {px::kStartMonth, px::kEndMonth, px::kFrequency, px::kRunMode}) {
        auto* combo = dialog.ControlAs<QComboBox>(id);
        const int before = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            const int width = combo->fontMetrics().horizontalAdvance(combo->currentText());
            if (width > ListTextRoom(*combo))
                cut << QString("list %1: '%2' needs %3, has %4")
                           .arg(id)
                           .arg(combo->currentText())
                           .arg(width)
                           .arg(ListTextRoom(*combo));
        }
        combo->setCurrentIndex(before);
    }
    const std::pair<int, QString> numbers[] = {
        {px::kStartDay, "28"},    {px::kStartYear, "2035"}, {px::kStartHour, "12"},
        {px::kStartMinute, "58"}, {px::kEndDay, "30"},      {px::kEndYear, "1998"},
        {px::kEndHour, "10"},     {px::kEndMinute, "00"},
    };
    for (const auto& [id, text] : numbers) {
        auto* edit = dialog.ControlAs<QLineEdit>(id);
        const int width = edit->fontMetrics().horizontalAdvance(text);
        if (width > EditTextRoom(*edit))
            cut << QString("field %1: '%2' needs %3, has %4")
                       .arg(id)
                       .arg(text)
                       .arg(width)
                       .arg(EditTextRoom(*edit));
    }
    for (auto* button : dialog.findChildren<QAbstractButton*>()) {
        const QString text = schedule::ui::WithoutMnemonic(button->text());
        const int width = button->fontMetrics().horizontalAdvance(text);
        const int room = ButtonTextRoom(*button);
        if (!text.isEmpty() && width > room)
            cut << QString("button '%1' needs %2, has %3").arg(text).arg(width).arg(room);
    }
    return cut;
}

/// Controls not where the template puts them in the dialog's units.
QStringList Misplaced(TemplateDialog& dialog) {
    QStringList misplaced;
    const auto& units = dialog.Units();
    if (dialog.size() != QSize(units.X(px::kTemplate.width), units.Y(px::kTemplate.height)))
        misplaced << "the dialog's size";
    for (const auto& control : px::kControls) {
        const QRect want = units.Rect(control.x, control.y, control.width, control.height);
        QWidget* widget = dialog.Control(control.id);
        const bool label = control.kind == res::ControlKind::Static;
        if (widget->pos() != want.topLeft() || (!label && widget->width() != want.width()))
            misplaced << QString("control %1").arg(control.id);
    }
    return misplaced;
}

}  // namespace

class EntryDialogFitTest : public QObject {
    Q_OBJECT
  private slots:
    void everyTextWholeInEveryLanguage_data() {
        QTest::addColumn<qreal>("fontScale");
        QTest::newRow("desktop font") << 1.0;
        QTest::newRow("larger font") << 1.6;
    }

    void everyTextWholeInEveryLanguage() {
        QFETCH(qreal, fontScale);
        const QFont desktop = QApplication::font();
        QFont font = desktop;
        font.setPointSizeF(desktop.pointSizeF() * fontScale);
        QApplication::setFont(font);
        // The first two letters choose the month names; "enu" is English.
        for (const char* language : {"enu", "esp", "deu", "fra", "fin", "nld", "dan", "sve", "sky",
                                     "ptg", "nor", "ita", "isl", "hun"}) {
            Desk desk;
            desk.text.szLanguage = language;
            QStringList cut, misplaced;
            bool shown = false;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                shown = true;
                // The form greys the ending fields of a Once entry; the texts
                // are the same.
                cut = CutTexts(*dialog);
                misplaced = Misplaced(*dialog);
                dialog->done(2);
            });
            schedule::ui::AddEntryDialog(nullptr, desk.context);
            QVERIFY2(shown, language);
            QVERIFY2(cut.isEmpty(), qPrintable(QString(language) + ": " + cut.join("; ")));
            QVERIFY2(misplaced.isEmpty(),
                     qPrintable(QString(language) + ": " + misplaced.join("; ")));
        }
        QApplication::setFont(desktop);
    }
};

QTEST_MAIN(EntryDialogFitTest)
#include "entry_dialog_fit_test.moc"
