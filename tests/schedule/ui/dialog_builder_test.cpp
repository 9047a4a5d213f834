// Dialogs built from templates: geometry in dialog units, tab order, label
// keys, radio groups and the commands the dialog reports.

#include "schedule/ui/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>

#include "schedule/resources/px_entry.h"
#include "tests/support/whole_text.h"

using schedule::ui::DialogUnits;
using schedule::ui::GroupRadioButton;
using schedule::ui::TemplateDialog;
namespace px = schedule::resources::px_entry;
namespace res = schedule::resources;

namespace {

// Cancel is the DefaultButton here and OK a plain one, so the test can tell that the default
// follows the control's kind and not its id or its place in the list.
constexpr std::array<res::ControlTemplate, 5> kSmallControls{{
    {101, res::ControlKind::Static, "Explain", 6, 4, 124, 43, res::kCentre},
    {201, res::ControlKind::Edit, "", 54, 48, 25, 12, res::kBorder | res::kTabStop},
    {1, res::ControlKind::PushButton, "OK", 19, 66, 42, 14, res::kTabStop},
    {2, res::ControlKind::DefaultButton, "Cancel", 74, 66, 42, 14, res::kTabStop},
    {-1, res::ControlKind::Static, "x", 0, 0, 4, 8},
}};
constexpr res::DialogTemplate kSmall{"SMALL", "Small",       12, 20, 136, 84, "System",
                                     8,       kSmallControls};

}  // namespace

class DialogBuilderTest : public QObject {
    Q_OBJECT
  private slots:
    // The template's arrangement, whatever the font and the fitting make of
    // the units: every control that lies in the template's dialog lies in the
    // built one; controls keep their order along each axis; and controls with
    // a gap between them in the template keep one (a label may grow to the
    // right, a drop-down list's template height is that of its open list).
    void keepsTheTemplatesArrangement_data() {
        QTest::addColumn<qreal>("fontScale");
        QTest::newRow("desktop font") << 1.0;
        QTest::newRow("larger font") << 1.7;
    }
    void keepsTheTemplatesArrangement() {
        QFETCH(qreal, fontScale);
        // The font must be scaled before the dialog is built, because the dialog units come from
        // it; the object has to live as long as the dialog is being measured.
        const testing_support::ScaledAppFont scaled(fontScale);
        TemplateDialog dialog(px::kTemplate);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QString("Add/Edit Time"));
        QCOMPARE(dialog.ControlAs<QPushButton>(px::kOk)->isDefault(), true);
        QCOMPARE(dialog.ControlAs<QPushButton>(px::kBrowse)->text(), QString("&Browse..."));
        // Problems are collected instead of failing at the first one, so a single run names every
        // control that is out of place.
        QStringList broken;
        for (const auto& a : px::kControls) {
            const QWidget* widgetA = dialog.Control(a.id);
            QVERIFY2(widgetA, qPrintable(QString::number(a.id)));
            const QRect placed = widgetA->geometry();
            // A control that reaches past the template's own edge is exempt from the containment
            // check, since the built dialog can't be expected to hold it.
            const bool inTemplate =
                a.x + a.width <= px::kTemplate.width && a.y + a.height <= px::kTemplate.height;
            if (inTemplate && !dialog.rect().contains(placed))
                broken << QString("%1 outside the dialog").arg(a.id);
            for (const auto& b : px::kControls) {
                const QRect other = dialog.Control(b.id)->geometry();
                // Both comparisons are strict, so a control paired with itself, or with one that
                // starts at the same template position, is never reported.
                if (a.x < b.x && placed.x() > other.x())
                    broken << QString("%1 right of %2").arg(a.id).arg(b.id);
                if (a.y < b.y && placed.y() > other.y())
                    broken << QString("%1 below %2").arg(a.id).arg(b.id);
                // Apart: a gap between them in the template, and side by side
                // (or one above the other) rather than off in a corner.
                const bool sideBySide = a.y < b.y + b.height && b.y < a.y + a.height;
                // The two spans overlap when each starts before the other ends: x 19 to 61 and x
                // 74 to 116 do not, so such a pair is not stacked.
                const bool stacked = a.x < b.x + b.width && b.x < a.x + a.width;
                // A gap means that a ends before b starts, as 19 + 42 = 61 is before 74.
                // QRect::right() is the last column inside the rectangle, so being equal to the
                // other's left() already means a shared column.
                if (a.kind != res::ControlKind::Static && sideBySide && a.x + a.width < b.x &&
                    placed.right() >= other.left())
                    broken << QString("%1 reaches %2").arg(a.id).arg(b.id);
                if (a.kind != res::ControlKind::ComboList && stacked && a.y + a.height < b.y &&
                    placed.bottom() >= other.top())
                    broken << QString("%1 reaches down to %2").arg(a.id).arg(b.id);
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join("; ")));
    }

    void tabOrderFollowsTheTemplateAndTheFirstStopHasFocus() {
        TemplateDialog dialog(px::kTemplate);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.Control(px::kStartMonth));
        // The focus is marked from the start, not only after a Tab: the style
        // draws the mark, and the control looks different without it.
        QWidget* first = dialog.Control(px::kStartMonth);
        QStyleOption option;
        // initFrom copies the widget's focus state and its window's keyboard-focus attribute into
        // the option, which is what the style looks at when it decides whether to draw the mark.
        option.initFrom(first);
        QVERIFY(option.state & QStyle::State_HasFocus);
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
        const QImage marked = first->grab().toImage();
        // The attribute belongs to the window, not to the control. Clearing it gives an unmarked
        // picture to compare with, and it is set again before the Tab keys are tried.
        dialog.setAttribute(Qt::WA_KeyboardFocusChange, false);
        QVERIFY(first->grab().toImage() != marked);
        dialog.setAttribute(Qt::WA_KeyboardFocusChange, true);
        QStringList want;
        for (const auto& control : px::kControls)
            if (control.style & res::kTabStop) want << QString("id%1").arg(control.id);
        // The first stop is expected twice, so the loop also proves that Tab on the last stop
        // wraps to the first.
        want << want.front();  // and round again
        QStringList visited;
        for (qsizetype i = 0; i < want.size(); ++i) {
            // The name is noted before the key is sent, so the first one recorded is the control
            // that had the focus when the dialog opened.
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, want);
    }

    void labelKeysGoToTheNextTabStop() {
        TemplateDialog dialog(px::kTemplate);
        QCOMPARE(dialog.ControlAs<QLabel>(px::kStartLabel)->buddy(),
                 dialog.Control(px::kStartMonth));
        QCOMPARE(dialog.ControlAs<QLabel>(px::kEndLabel)->buddy(), dialog.Control(px::kEndMonth));
        QCOMPARE(dialog.ControlAs<QLabel>(px::kCommandLineLabel)->buddy(),
                 dialog.Control(px::kCommandLine));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Alt+W reaches the field through its label's buddy. Shortcuts need an active window,
        // hence the wait above.
        QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.Control(px::kWorkingDirectory));
    }

    void aClickClearsTheOtherButtonOfItsPairAlone() {
        TemplateDialog dialog(px::kTemplate);
        auto* startAm = dialog.ControlAs<GroupRadioButton>(px::kStartAm);
        auto* startPm = dialog.ControlAs<GroupRadioButton>(px::kStartPm);
        auto* endAm = dialog.ControlAs<GroupRadioButton>(px::kEndAm);
        auto* endPm = dialog.ControlAs<GroupRadioButton>(px::kEndPm);
        // Both PM buttons are switched on first, so that the later click on the start AM button
        // can show which pair it affects.
        startPm->setChecked(true);
        endPm->setChecked(true);
        // The program may set both of a pair: nothing else changes.
        startAm->setChecked(true);
        QVERIFY(startAm->isChecked() && startPm->isChecked());
        // The button is cleared from code so that the click below really turns it on; otherwise
        // the click would land on a checked button and test another case.
        startAm->setChecked(false);
        QTest::mouseClick(startAm, Qt::LeftButton);
        QVERIFY(startAm->isChecked() && !startPm->isChecked());
        QVERIFY(endPm->isChecked() && !endAm->isChecked());
        QTest::mouseClick(startAm, Qt::LeftButton);  // a click never clears it
        QVERIFY(startAm->isChecked());
    }

    void commandsAndTheirDefaults() {
        TemplateDialog plain(kSmall);
        // A control with id -1 can't be looked up, although the template holds one.
        QCOMPARE(plain.Control(-1), nullptr);
        QCOMPARE(plain.ControlAs<QPushButton>(2)->isDefault(), true);
        QCOMPARE(plain.ControlAs<QLabel>(101)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // exec blocks, so the click is queued first and runs once the dialog's own loop has
        // started. With nothing connected to command, the button's id becomes the result of exec.
        QTimer::singleShot(0, &plain, [&] { plain.ControlAs<QPushButton>(1)->click(); });
        QCOMPARE(plain.exec(), 1);
        QTimer::singleShot(0, &plain, [&] { QTest::keyClick(&plain, Qt::Key_Escape); });
        QCOMPARE(plain.exec(), 2);

        TemplateDialog dialog(px::kTemplate);
        // The spies count as listeners: with command connected, Escape only reports id 2 and the
        // dialog stays open.
        QSignalSpy commands(&dialog, &TemplateDialog::command);
        QSignalSpy arrows(&dialog, &TemplateDialog::arrow);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());  // a handler decides what Cancel does
        // Setting the text from code is reported as a command too, just like typing.
        dialog.ControlAs<QLineEdit>(px::kCommandLine)->setText("x");
        QTest::mouseClick(dialog.ControlAs<QCheckBox>(px::kPrintFile), Qt::LeftButton);
        auto* up = dialog.Control(px::kStartHourArrows)->findChild<QWidget*>("up");
        QTest::mouseClick(up, Qt::LeftButton);
        // Escape, the text change and the check box make three. The arrow click adds no fourth, so
        // it has not changed the hour field by itself; it is reported through arrow alone, with 1
        // for up.
        QCOMPARE(commands.size(), 3);
        QCOMPARE(commands[0][0].toInt(), 2);
        QCOMPARE(commands[1][0].toInt(), px::kCommandLine);
        QCOMPARE(commands[2][0].toInt(), px::kPrintFile);
        QCOMPARE(arrows.size(), 1);
        QCOMPARE(arrows[0][0].toInt(), px::kStartHourArrows);
        QCOMPARE(arrows[0][1].toInt(), 1);
    }

    void placedFromTheOwnersClientArea() {
        QWidget owner;
        owner.setGeometry(100, 100, 600, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        TemplateDialog dialog(px::kTemplate, &owner);
        const auto& units = dialog.Units();
        // The offset is converted with the dialog's own units and measured from the owner's client
        // area, so the owner's title bar and frame do not shift it.
        QCOMPARE(dialog.pos(), owner.mapToGlobal(QPoint(units.X(34), units.Y(16))));
    }

    // A quarter of the character width per horizontal unit, an eighth of the
    // line height per vertical unit, halves rounded up.
    void dialogUnitsRoundToTheNearestPixel() {
        struct Row {
            const char* name;
            int charWidth, charHeight, units, x, y;
        };
        // The last row has fractions on both axes: 3 units at width 9 are 27/4 = 6.75, so 7, and
        // at height 15 they are 45/8 = 5.625, so 6.
        const Row rows[] = {
            {"zero units", 7, 13, 0, 0, 0},
            {"one unit rounds 1.75 and 1.625 up", 7, 13, 1, 2, 2},
            {"halves round up", 6, 12, 1, 2, 2},
            {"a quarter rounds down", 5, 11, 1, 1, 1},
            {"many units", 7, 13, 280, 490, 455},
            {"an odd width", 9, 15, 3, 7, 6},
        };
        for (const auto& row : rows) {
            const DialogUnits units(row.charWidth, row.charHeight);
            QVERIFY2(units.X(row.units) == row.x, row.name);
            QVERIFY2(units.Y(row.units) == row.y, row.name);
        }
        // Position and size use the same rule: x is 4 * 7 / 4 = 7, y is 8 * 13 / 8 = 13, the width
        // 17.5 rounds up to 18 and the height is 26.
        QCOMPARE(DialogUnits(7, 13).Rect(4, 8, 10, 16), QRect(7, 13, 18, 26));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(DialogBuilderTest)
#include "dialog_builder_test.moc"
