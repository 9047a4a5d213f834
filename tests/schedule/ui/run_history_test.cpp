// The Run History window over a run log of the test's own: newest first,
// failures marked, the removed entry's line copied, lines added while it is
// open shown, and a large log read from its end only.

#include "schedule/ui/run_history.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "tests/support/temp_folder.h"

using schedule::ui::RunHistoryWindow;

namespace {

// The slash also ends the hex escape. A digit or a letter from a to f in its place would be read
// as part of the escape and change the line.
constexpr const char* kEntryLine = "1000000005 2082758399 D 1 /bin/gone -x \x12/srv p0 dNightly";

QString Cell(const RunHistoryWindow& window, int row, int column) {
    return window.Table()->model()->index(row, column).data().toString();
}

// The mark is a decoration on the Result column, and whatever value the model gives there counts
// as one.
bool Marked(const RunHistoryWindow& window, int row) {
    return !window.Table()->model()->index(row, 3).data(Qt::DecorationRole).isNull();
}

// The stream is a temporary, closed at the end of the statement, so the whole line is in the file
// when this returns. Append mode keeps the lines already there.
void Append(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::app) << text;
}

}  // namespace

// Qt Test runs each private slot as a test of its own. Each builds its own window, so none depends
// on what an earlier one left behind.
class RunHistoryTest : public QObject {
    Q_OBJECT

  private slots:
    void showsTheLogNewestFirstWithFailuresMarked() {
        testing_support::TempFolder dir;
        const auto log =
            dir.Write("schedule.log",
                      "2026-12-17 08:00:00\tOld\t/bin/old\tFile not found\n"  // before entry lines
                      "2026-12-17 08:30:00\tBackup\t/usr/bin/rsync\tstarted\n"
                      "not a line of the log\n"
                      "2026-12-17 08:31:12\tBackup\t/usr/bin/rsync\texited with status 23\n" +
                          std::string("2026-12-17 09:00:00\tNightly\t/bin/gone\tFile not found\t") +
                          kEntryLine + "\n");
        RunHistoryWindow window(log, nullptr);
        window.show();
        // The log has five lines but gives four rows: the one without tabs is skipped and does not
        // end the reading.
        QCOMPARE(window.Table()->model()->rowCount(), 4);
        const QStringList headers{"Time", "Entry", "Program", "Result"};
        for (int column = 0; column < 4; ++column)
            QCOMPARE(window.Table()->model()->headerData(column, Qt::Horizontal).toString(),
                     headers[column]);
        const QStringList newest{"2026-12-17 09:00:00", "Nightly", "/bin/gone", "File not found"};
        for (int column = 0; column < 4; ++column)
            QCOMPARE(Cell(window, 0, column), newest[column]);
        QCOMPARE(Cell(window, 1, 3), QString("exited with status 23"));
        QCOMPARE(Cell(window, 2, 3), QString("started"));
        QCOMPARE(Cell(window, 3, 1), QString("Old"));
        // Being unable to start is marked, but an exit status is not: row 1 ended with status 23
        // and stays plain.
        const bool marks[] = {true, false, false, true};
        for (int row = 0; row < 4; ++row) QCOMPARE(Marked(window, row), marks[row]);
        QVERIFY(window.Note()->text().contains(QString::fromStdString(log.string())));

        // Only the failure that removed its entry has a line to copy.
        auto* copy = window.findChild<QPushButton*>("copyEntryLine");
        // Row 3 is marked as a failure too, but its log line stops after the result. The button
        // needs the fifth field, which only the Nightly line has.
        const bool copies[] = {true, false, false, false};
        for (int row = 0; row < 4; ++row) {
            window.Table()->selectRow(row);
            QCOMPARE(copy->isEnabled(), copies[row]);
        }
        // The loop ended on row 3, where the button is disabled, and click() does nothing on a
        // disabled button.
        window.Table()->selectRow(0);
        copy->click();
        QCOMPARE(QApplication::clipboard()->text(), QString(kEntryLine));
    }

    void linesAddedWhileOpenShowAboveTheSelection() {
        testing_support::TempFolder dir;
        const auto log = dir.Write("schedule.log", "2026-12-17 08:30:00\tA\t/bin/a\tstarted\n");
        RunHistoryWindow window(log, nullptr);
        window.show();
        window.Table()->selectRow(0);
        Append(log, "2026-12-17 08:31:00\tB\t/bin/b\tPath was not found\n");
        // The window notices the added line only while events are processed, so this polls with
        // the event loop running, for up to ten seconds, instead of comparing at once.
        QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), 2, 10000);
        QCOMPARE(Cell(window, 0, 1), QString("B"));
        // The selection stays with entry A, which moves from row 0 to row 1 when B comes in above
        // it. If the selection were lost, value(0) would give an invalid index with row -1, so the
        // test fails without reading past the list.
        QCOMPARE(window.Table()->selectionModel()->selectedRows().value(0).row(), 1);
    }

    void aLargeLogIsReadFromItsEnd() {
        testing_support::TempFolder dir;
        const auto log = dir / "schedule.log";
        constexpr int kLines = 40000;  // some 3 MB, three times what is read
        {
            // The inner block closes the stream, and so flushes the last lines, before the window
            // reads the file.
            std::ofstream out(log);
            for (int i = 0; i < kLines; ++i)
                out << "2026-12-17 08:30:00\tEntry " << i << "\t/usr/local/bin/job-" << i
                    << " --with --a --few --parameters\tstarted\n";
        }
        RunHistoryWindow window(log, nullptr);
        window.show();
        const int rows = window.Table()->model()->rowCount();
        QVERIFY2(rows > 0 && rows < kLines, qPrintable(QString::number(rows)));
        QCOMPARE(Cell(window, 0, 1), QString("Entry %1").arg(kLines - 1));
        // The rows must be an unbroken run up to the last line. If 10000 of the 40000 were shown,
        // the bottom one would be Entry 30000.
        QCOMPARE(Cell(window, rows - 1, 1), QString("Entry %1").arg(kLines - rows));
        QVERIFY2(window.Note()->text().contains("Older ones are left out"),
                 qPrintable(window.Note()->text()));
    }

    void withoutALogSaysSo() {
        // An empty path means there is no log: the table still has a model, with no rows, and the
        // note gives the reason.
        RunHistoryWindow window({}, nullptr);
        window.show();
        QCOMPARE(window.Table()->model()->rowCount(), 0);
        QCOMPARE(window.Note()->text(), QString("Launches are not logged."));
    }
};

// The macro also creates the QApplication that the windows and the clipboard need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(RunHistoryTest)
#include "run_history_test.moc"
