// The entry dialog shows every text whole: in each language of the month
// names, in the desktop's font and a larger one, every value of each closed
// list, the number fields' values and the buttons' and boxes' captions draw
// as they do in a far wider control (nothing elided, clipped or scrolled),
// while every control stays where the template puts it. ctest runs it at
// scale factors 1 and 2.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "schedule/resources/px_entry.h"
#include "schedule/ui/dialog_builder.h"
#include "schedule/ui/entry_dialog.h"
#include "tests/schedule/ui/entry_desk.h"
#include "tests/support/whole_text.h"

using schedule::ui::TemplateDialog;
using testing_support::Desk;
namespace px = schedule::resources::px_entry;
namespace res = schedule::resources;

namespace {

/// What does not show whole in the open dialog, one line per text.
QStringList CutTexts(TemplateDialog& dialog) {
    QStringList cut;
    const auto note = [&cut](int id, const QString& problem) {
        if (!problem.isEmpty()) cut << QString("control %1: %2").arg(id).arg(problem);
    };
    for (const int id : {px::kStartMonth, px::kEndMonth, px::kFrequency, px::kRunMode}) {
        auto* combo = dialog.ControlAs<QComboBox>(id);
        for (int i = 0; i < combo->count(); ++i) note(id, testing_support::CutListItem(*combo, i));
    }
    const std::pair<int, QString> numbers[] = {
        {px::kStartDay, "28"},    {px::kStartYear, "2035"}, {px::kStartHour, "12"},
        {px::kStartMinute, "58"}, {px::kEndDay, "30"},      {px::kEndYear, "1998"},
        {px::kEndHour, "10"},     {px::kEndMinute, "00"},
    };
    for (const auto& [id, text] : numbers)
        note(id, testing_support::CutEditText(*dialog.ControlAs<QLineEdit>(id), text));
    for (const auto& control : px::kControls)
        if (auto* button = dialog.ControlAs<QAbstractButton>(control.id))
            note(control.id, testing_support::CutCaption(*button));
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
        const testing_support::ScaledAppFont scaled(fontScale);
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
    }
};

QTEST_MAIN(EntryDialogFitTest)
#include "entry_dialog_fit_test.moc"
