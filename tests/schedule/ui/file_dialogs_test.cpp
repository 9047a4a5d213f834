// What the file dialogs show, in the real dialogs over one folder of
// fixtures: the filters by their captions, Browse's "Executables" with
// programs and scripts (run bit or not) and folders, the schedule files in
// either case, and "All Files" with every file.

#include "schedule/ui/file_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "schedule/ui/program_checks_view.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

/// A folder holding one file of each kind the filters tell apart.
struct Fixtures {
    testing_support::TempFolder dir;
    Fixtures() {
        const auto tool = dir.Write("tool", "#!/bin/sh\nexit 0\n");
        fs::permissions(tool, fs::perms::owner_all);
        dir.Write("run.sh", "#!/bin/sh\necho\n");              // a script without its run bit
        dir.Write("helper", "#!/usr/bin/python3\nprint()\n");  // by its first line alone
        dir.Write("SETUP.EXE", "MZ\x90");                      // another system's program
        dir.Write("notes", "plain text\n");
        dir.Write("letter.txt", "Dear\n");
        dir.Write("upper.PLX", "Version=4.0\r\n");
        dir.Write("lower.plx", "Version=4.0\r\n");
        fs::create_directories(dir / "sub");
    }
    QString Folder() const { return QString::fromStdString(dir.Path().string()); }
};

const QStringList kEverything{"SETUP.EXE", "helper", "letter.txt", "lower.plx", "notes",
                              "run.sh",    "sub",    "tool",       "upper.PLX"};

/// The names the dialog's list shows in its folder, sorted.
QStringList Shown(QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>("listView");
    if (!view) return {"(no list)"};
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

/// The filter captions as the user sees them.
QStringList Captions(QFileDialog* dialog) {
    QStringList captions;
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; types && i < types->count(); ++i) captions << types->itemText(i);
    return captions;
}

/// Picks filter `index` as a click in the list of types does.
void PickFilter(QFileDialog* dialog, int index) {
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    types->setCurrentIndex(index);
    emit types->activated(index);
    emit types->textActivated(types->currentText());
}

/// Runs `look` on the file dialog once it is open, then cancels it.
void WhenDialogOpens(std::function<void(QFileDialog*)> look) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, look = std::move(look)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        look(dialog);
        dialog->reject();
    });
    poll->start();
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void whatEachFilterShows_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("Browse") << "browse" << QStringList{"Executables", "All Files"}
                                << QStringList{"helper", "run.sh", "sub", "tool"};
        QTest::newRow("Open") << "open" << QStringList{"Schedule Files", "All Files"}
                              << QStringList{"lower.plx", "sub", "upper.PLX"};
        QTest::newRow("Save As") << "save" << QStringList{"Schedule Files", "All Files"}
                                 << QStringList{"lower.plx", "sub", "upper.PLX"};
    }

    void whatEachFilterShows() {
        QFETCH(QString, dialog);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, first);
        const Fixtures fixtures;
        bool looked = false;
        WhenDialogOpens([&](QFileDialog* files) {
            looked = true;
            QCOMPARE(Captions(files), captions);
            files->setDirectory(fixtures.Folder());
            // Every file once the folder is read, under "All Files"...
            PickFilter(files, 1);
            QTRY_COMPARE(Shown(files), kEverything);
            // ...and under the first filter only its own, with the folders.
            PickFilter(files, 0);
            QTRY_COMPARE(Shown(files), first);
        });
        const platform::DisplayChoice display;
        schedule::ui::QtFileNameDialogs named(display);
        std::string browsed;
        if (dialog == "browse") schedule::ui::BrowseForProgram(nullptr, browsed);
        if (dialog == "open") QVERIFY(!named.AskOpenName(nullptr));
        if (dialog == "save") QVERIFY(!named.AskSaveName(nullptr, ""));
        QVERIFY(looked);
    }
};

QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
