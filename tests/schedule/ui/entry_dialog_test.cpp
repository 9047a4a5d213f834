// The "Add/Edit Time" dialog through its real widgets, offscreen: the Add
// defaults, Edit with Cancel and OK, dropped files, Browse, help, the icon
// preview, and a check-timer tick served while an Edit form is open.

#include "schedule/ui/entry_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/wait_cursor.h"
#include "schedule/core/dispatcher.h"
#include "schedule/files/locale_text.h"
#include "schedule/files/schedule_file.h"
#include "schedule/files/settings.h"
#include "schedule/resources/px_entry.h"
#include "schedule/ui/dialog_builder.h"
#include "schedule/ui/program_checks_view.h"
#include "tests/schedule/ui/entry_desk.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/fake_shell.h"
#include "tests/support/temp_folder.h"

using schedule::ui::TemplateDialog;
using testing_support::Desk;
namespace px = schedule::resources::px_entry;
namespace fs = std::filesystem;

namespace {

TemplateDialog* OpenDialog() {
    // Gives null when no modal dialog is open, and also when the topmost one is of another type,
    // such as the file dialog that Browse opens.
    return qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
}

/// Closes a dialog that a failed check left open, so the test ends.
struct CloseIfOpen {
    QDialog* dialog;
    ~CloseIfOpen() {
        // A failed QVERIFY returns from the handler at once, and without this the modal loop would
        // wait forever. After a normal run the dialog is already hidden and done is not called a
        // second time.
        if (dialog && dialog->isVisible()) dialog->done(0);
    }
};

/// Runs `act` on the open entry dialog once the modal loop has started.
void WhenOpen(std::function<void(TemplateDialog&)> act) {
    // Call this before opening the form, because the open call blocks until the form closes. The
    // zero timer fires when the modal loop first runs, and act is copied so that it is still there
    // by then.
    QTimer::singleShot(0, [act] {
        TemplateDialog* dialog = OpenDialog();
        QVERIFY(dialog);
        const CloseIfOpen guard{dialog};
        act(*dialog);
    });
}

QString FieldText(TemplateDialog& dialog, int id) {
    return dialog.ControlAs<QLineEdit>(id)->text();
}

void Click(TemplateDialog& dialog, int id) {
    QTest::mouseClick(dialog.ControlAs<QAbstractButton>(id), Qt::LeftButton);
}

}  // namespace

class EntryDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void addFormDefaultsThenOk() {
        Desk desk;
        // A QVERIFY that fails inside the handler leaves only the handler, and a handler that
        // never runs fails nothing. This flag, set as its last step, lets the test notice both.
        bool checked = false;
        WhenOpen([&](TemplateDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QString("Add/Edit Time"));
            QCOMPARE(dialog.ControlAs<QComboBox>(px::kStartMonth)->currentText(), QString("July"));
            QCOMPARE(FieldText(dialog, px::kStartDay), QString("4"));
            QCOMPARE(FieldText(dialog, px::kStartYear), QString("1996"));
            // The desk's clock stands at 13:05:30, so the form shows hour 1, minute 05 and PM.
            QCOMPARE(FieldText(dialog, px::kStartHour), QString("1"));
            QCOMPARE(FieldText(dialog, px::kStartMinute), QString("05"));
            QVERIFY(dialog.ControlAs<QAbstractButton>(px::kStartPm)->isChecked());
            QVERIFY(!dialog.ControlAs<QAbstractButton>(px::kStartAm)->isChecked());
            QCOMPARE(dialog.ControlAs<QComboBox>(px::kEndMonth)->currentText(),
                     QString("December"));
            QCOMPARE(FieldText(dialog, px::kEndYear), QString("2035"));
            // The ending fields are greyed for an entry that runs once, but they still hold
            // values, and the colon between them stays enabled.
            QVERIFY(!dialog.Control(px::kEndYear)->isEnabled());
            QVERIFY(dialog.Control(px::kEndColon)->isEnabled());
            QCOMPARE(dialog.ControlAs<QComboBox>(px::kFrequency)->currentText(), QString("Once"));
            QCOMPARE(dialog.ControlAs<QComboBox>(px::kRunMode)->currentText(), QString("Normal"));
            QCOMPARE(dialog.focusWidget(), dialog.Control(px::kStartMonth));
            auto* ok = dialog.ControlAs<QPushButton>(px::kOk);
            // OK is available only when there is a command line, so it starts disabled and typing
            // enables it.
            QVERIFY(!ok->isEnabled());
            QTest::keyClicks(dialog.Control(px::kCommandLine), "/bin/true");
            QVERIFY(ok->isEnabled());
            QTest::keyClick(dialog.Control(px::kCommandLine), Qt::Key_Return);  // Enter is OK
            checked = true;
        });
        schedule::ui::AddEntryDialog(nullptr, desk.context);
        QVERIFY(checked);
        QCOMPARE(desk.runList.hSort.Count(), 1);
        const auto stored = desk.Stored(0);
        // The form has no seconds, so OK chooses them: a start gets second 1 and an end gets
        // second 59, whatever the clock's seconds were.
        QCOMPARE(stored.tNextRun, platform::FromLocal(1996, 7, 4, 13, 5, 1));
        QCOMPARE(stored.tEnd, platform::FromLocal(2035, 12, 31, 13, 0, 59));
        // No directory was typed; it is taken from the folder of the command.
        QCOMPARE(stored.szDirectory, std::string("/bin"));
        QVERIFY(desk.file.bChanged);
    }

    // The line of next runs is read only, takes no focus, and follows what
    // is typed, with the day rule of the settings.
    void theNextRunsFollowTheTyping() {
        // The zone must be set before the desk is built, because the desk's clock is computed from
        // local time. In this zone summer time begins on the last Sunday of March, which in 1996
        // was the 31st.
        testing_support::EnvGuard zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");  // 31 March 1996
        Desk desk;
        desk.settings.SetKeepTimeOfDay(true);
        QString before, after;
        Qt::FocusPolicy focus = Qt::StrongFocus;
        WhenOpen([&](TemplateDialog& dialog) {
            auto* line = dialog.ControlAs<QLabel>(px::kNextRuns);
            focus = line->focusPolicy();
            before = line->text();
            dialog.ControlAs<QComboBox>(px::kStartMonth)->setCurrentIndex(2);
            // The index is changed from code, so the test sends the list's command itself. The
            // line edits below need no such call, since setText reports its own change.
            dialog.Command(px::kStartMonth);
            for (const auto& [id, text] : {std::pair{px::kStartDay, "30"}, {px::kStartHour, "10"}})
                dialog.ControlAs<QLineEdit>(id)->setText(text);
            Click(dialog, px::kStartAm);
            dialog.ControlAs<QComboBox>(px::kFrequency)->setCurrentIndex(4);  // Daily
            dialog.Command(px::kFrequency);
            after = line->text();
            dialog.done(2);
        });
        schedule::ui::AddEntryDialog(nullptr, desk.context);
        QCOMPARE(focus, Qt::NoFocus);
        QCOMPARE(before, QString("Next run: 07/04/96\u00a0at\u00a001:05pm"));
        // The hour stays 10:05am across the change of clocks. Adding 24 hours to the first run
        // would land on 11:05am on the 31st, so this shows that the settings' day rule is used.
        // The no-break spaces keep a date and its time on one line.
        QCOMPARE(after, QString("Next runs: 03/30/96\u00a0at\u00a010:05am, "
                                "03/31/96\u00a0at\u00a010:05am, 04/01/96\u00a0at\u00a010:05am"));
    }

    void editThenCancelLeavesBothListsAsTheyWere() {
        Desk desk;
        desk.Add(836485501, "/bin/a");
        desk.Add(836485601, "/bin/b");
        // Both lists are copied before the edit, so the comparison after Cancel covers the order
        // as well as the contents.
        const auto lines = desk.SortLines();
        const auto shown = desk.display.Lines();
        desk.display.Select(1);
        WhenOpen([&](TemplateDialog& dialog) {
            QCOMPARE(FieldText(dialog, px::kCommandLine), QString("/bin/b"));
            // The entry being edited is taken out of the run list while its form is open, so only
            // one of the two is left; Cancel has to put it back in the same place.
            QCOMPARE(desk.runList.hSort.Count(), 1);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        schedule::ui::EditEntryDialog(nullptr, desk.context);
        QCOMPARE(desk.SortLines(), lines);
        QCOMPARE(desk.display.Lines(), shown);
        QVERIFY(!desk.file.bChanged);

        // No handler is queued for this call: if a form did open, nothing would close it and the
        // test would hang.
        desk.display.Select(-1);  // nothing selected: no dialog at all
        schedule::ui::EditEntryDialog(nullptr, desk.context);
        QCOMPARE(desk.SortLines(), lines);
    }

    void editThenOkRewritesTheSeconds() {
        Desk desk;
        desk.Add(836485530, "/bin/true");  // 13:05:30
        desk.display.Select(0);
        WhenOpen([](TemplateDialog& dialog) { Click(dialog, px::kOk); });
        schedule::ui::EditEntryDialog(nullptr, desk.context);
        QCOMPARE(desk.runList.hSort.Count(), 1);
        // Nothing was edited, yet OK moves the start from second 30 to second 1: 836485530 - 29 =
        // 836485501. That is why the file counts as changed.
        QCOMPARE(desk.Stored(0).tNextRun, 836485501);
        QCOMPARE(desk.Stored(0).tEnd, 2082758399);  // already second 59
        QVERIFY(desk.file.bChanged);
    }

    void oneAddFormPerDroppedFile() {
        Desk desk;
        QStringList files;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            files << QString::fromStdString(desk.dir.Write(name, "x").string());
        QStringList offered;
        QTimer answer;
        // The three forms open one after another inside a single call, so a repeating timer is
        // needed; a single shot would answer only the first.
        connect(&answer, &QTimer::timeout, [&] {
            TemplateDialog* dialog = OpenDialog();
            // A tick may come when no form is showing, between one closing and the next appearing;
            // it is then left for a later tick.
            if (!dialog || !dialog->isVisible()) return;
            offered << FieldText(*dialog, px::kCommandLine);
            QVERIFY(dialog->Control(px::kOk)->isEnabled());
            // Only the first form is cancelled, which shows that a Cancel skips that one file and
            // the remaining files are still offered.
            Click(*dialog, offered.size() == 1 ? px::kCancel : px::kOk);
        });
        answer.start(5);
        schedule::ui::AddEntryDialog(nullptr, desk.context, files);
        QCOMPARE(offered, files);
        QCOMPARE(desk.runList.hSort.Count(), 2);
        // The description comes from the file name without its extension. Both entries have the
        // same start time, and they stay in the order in which they were added.
        QCOMPARE(desk.Stored(0).szDescription, std::string("b"));
        QCOMPARE(desk.Stored(1).szDescription, std::string("c"));
    }

    // The dispatcher runs inside the dialog's modal loop, as the check timer's
    // ticks do: the edited entry is out of the lists, so a tick fires only
    // entries that are really due, and after Cancel the edited one fires.
    void aTickDuringAnEditFormFiresOnlyTheRightEntries() {
        Desk desk;
        testing_support::FakeTimers timers;
        schedule::Dispatcher dispatcher(
            desk.runList, desk.launcher, desk.clock, timers, desk.boxes, [] { return 100u; },
            [] {});
        const std::int32_t t = 836485500;
        desk.Add(t, "/bin/a");        // due, and edited
        desk.Add(t + 100, "/bin/b");  // due later
        // At t + 30 only /bin/a is due, since /bin/b waits until t + 100.
        desk.clock.Set(t + 30);
        desk.display.Select(0);
        WhenOpen([&](TemplateDialog& dialog) {
            dispatcher.FireDueEntries(nullptr);
            // Nothing is started although /bin/a is due, because the form holds it outside the
            // list.
            QVERIFY(desk.shell.Files().empty());
            // This passes t + 100, so the next tick starts /bin/b while the form is still open.
            desk.clock.Set(t + 130);
            dispatcher.FireDueEntries(nullptr);
            QCOMPARE(desk.shell.Files(), std::vector<std::string>{"/bin/b"});
            Click(dialog, px::kCancel);
        });
        schedule::ui::EditEntryDialog(nullptr, desk.context);
        QCOMPARE(desk.Stored(0).szCommand, std::string("/bin/a"));
        // Cancel has put /bin/a back with its old time, now 130 seconds ago, so the first tick
        // after it starts the program late instead of dropping it.
        dispatcher.FireDueEntries(nullptr);
        QCOMPARE(desk.shell.Files(), (std::vector<std::string>{"/bin/b", "/bin/a"}));

        // Editing a later entry while an earlier one is due: the tick fires the
        // earlier one, and OK stores the edited one, which is not fired.
        desk.shell.calls.clear();
        desk.Add(t + 120, "/bin/c");  // due
        desk.Add(t + 10000, "/bin/d");
        // The row is about to be selected by number, so its contents are checked first: /bin/c at
        // t + 120 and /bin/d at t + 10000 come before whatever the earlier runs left in the list.
        QCOMPARE(desk.Stored(1).szCommand, std::string("/bin/d"));
        desk.display.Select(1);
        WhenOpen([&](TemplateDialog& dialog) {
            dispatcher.FireDueEntries(nullptr);
            QCOMPARE(desk.shell.Files(), std::vector<std::string>{"/bin/c"});
            Click(dialog, px::kOk);
        });
        schedule::ui::EditEntryDialog(nullptr, desk.context);
        // One more tick after OK shows that /bin/c is not started twice and that the stored /bin/d
        // is not started early.
        dispatcher.FireDueEntries(nullptr);
        QCOMPARE(desk.shell.Files(), std::vector<std::string>{"/bin/c"});
        // The dispatcher works from the current entry, so after OK it must again match the first
        // row.
        QCOMPARE(desk.runList.CurrentEntry().tNextRun, desk.Stored(0).tNextRun);
    }

    void browseShowsProgramsWithOrWithoutADot() {
        using schedule::ui::BrowseFilterChoice;
        testing_support::TempFolder dir;
        const auto program = dir.Write("tool", "#!/bin/sh\n");
        // The execute permission is what makes this file a program; "notes" and "SETUP.EXE" are
        // written without it.
        fs::permissions(program, fs::perms::owner_all);
        const auto info = [&](const std::string& name) {
            return QFileInfo(QString::fromStdString((dir / name).string()));
        };
        dir.Write("SETUP.EXE", "MZ\x90");
        dir.Write("notes", "text");
        // Writing a file inside it is what creates the folder "sub". Folders are shown under both
        // filters, so that the user can still move through them.
        dir.Write("sub/x", "");
        for (const char* name : {"tool", "sub"}) {
            QVERIFY2(ShownByBrowse(info(name), BrowseFilterChoice::Executables), name);
            QVERIFY2(ShownByBrowse(info(name), BrowseFilterChoice::AllFiles), name);
        }
        // Another system's programs are files like any other here.
        for (const char* name : {"notes", "SETUP.EXE"}) {
            QVERIFY2(!ShownByBrowse(info(name), BrowseFilterChoice::Executables), name);
            QVERIFY2(ShownByBrowse(info(name), BrowseFilterChoice::AllFiles), name);
        }
    }

    void browseHelpAndThePreview() {
        Desk desk;
        const auto tool = desk.dir.Write("bin/tool", "#!/bin/sh\n");
        fs::permissions(tool, fs::perms::owner_all);
        const fs::path icon = desk.dir / "tool.png";
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(QString::fromStdString(icon.string())));
        // The icon is stored under the full path, so it is found only if Browse puts exactly that
        // path in the command line.
        desk.programIcons.icons[tool.string()] = icon.string();

        bool browsed = false;
        WhenOpen([&](TemplateDialog& dialog) {
            auto* area = dialog.ControlAs<schedule::ui::IconArea>(px::kIconArea);
            QTRY_VERIFY(area->Filled());  // an empty square for an empty command line
            QVERIFY(area->Icon().isNull());
            Click(dialog, px::kHelp);
            // Browse runs its own modal loop inside the click, so the handler for the file dialog
            // must be queued before the button is pressed.
            QTimer::singleShot(0, [&] {
                auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(files);
                const CloseIfOpen guard{files};
                QCOMPARE(files->windowTitle(), QString("Browse"));
                QVERIFY(files->selectedNameFilter().startsWith("Executables"));
                // This is the object name of the edit in Qt's own file dialog; a native one would
                // have no such child.
                auto* name = files->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(name);
                // The folder is set before the name is typed, so that the bare "tool" is looked up
                // in bin.
                files->setDirectory(QString::fromStdString((desk.dir / "bin").string()));
                QTest::keyClicks(name, "tool");
                // accept is protected in QFileDialog but public in QDialog. It is virtual, so the
                // call through the base class still runs the file dialog's version.
                static_cast<QDialog*>(files)->accept();
                browsed = true;
            });
            Click(dialog, px::kBrowse);
            QVERIFY(browsed);
            QCOMPARE(FieldText(dialog, px::kCommandLine), QString::fromStdString(tool.string()));
            QTRY_VERIFY(!area->Icon().isNull());  // the Add form redraws after Browse

            // An unbalanced quote: no message, however often it is drawn.
            dialog.ControlAs<QLineEdit>(px::kCommandLine)
                ->setText("\"" + QString::fromStdString(tool.string()));
            for (int i = 0; i < 3; ++i) {
                // The event is sent by hand to make the form draw the preview again, and the short
                // wait lets any queued drawing finish before the next round.
                QEvent activate(QEvent::WindowActivate);
                QApplication::sendEvent(&dialog, &activate);
                QTest::qWait(1);
            }
            QVERIFY(!area->Icon().isNull());
            QVERIFY(desk.boxes.shown.empty());
            Click(dialog, px::kCancel);
        });
        schedule::ui::AddEntryDialog(nullptr, desk.context);
        // The keyword is "Edit..." even though the form was opened to add an entry.
        QCOMPARE(desk.helpKeywords, QStringList{"Edit..."});
        QVERIFY(desk.runList.hSort.Empty());
    }
};

QTEST_MAIN(EntryDialogTest)
#include "entry_dialog_test.moc"
