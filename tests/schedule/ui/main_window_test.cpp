// The main window of schedule on Qt's offscreen platform: start-up, greying
// of menus and keys, the option commands, the Settings and About dialogs,
// Hide Icon with its tray icon, closing and log-off, help, dropped files,
// the file dialogs, and ticks fired inside a real modal box.

#include "schedule/ui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/run_log.h"
#include "platform/session_start.h"
#include "schedule/resources/menu.h"
#include "schedule/ui/run_history.h"
#include "tests/schedule/ui/scripted_dialogs.h"
#include "tests/support/fake_boxes.h"
#include "tests/support/fake_file_locks.h"
#include "tests/support/fake_shell.h"
#include "tests/support/temp_folder.h"

using platform::MbResult;
using schedule::ui::HolderAnswer;
using schedule::ui::MainWindow;
using schedule::ui::StartOutcome;
namespace res = schedule::resources;

namespace {

// The tests' starting time. Entries are booked as offsets from it and the tests move the clock by
// hand, so what is due never depends on the machine's own time.
constexpr std::int32_t kNow = 1000000000;

/// Runs `act` on the next modal widget once it is open, from inside its loop.
/// The wait ends with `scope` at the latest. A widget made after `already` is
/// gone is a new one, even at its address.
void WhenModalOpens(QObject* scope, std::function<void(QWidget*)> act,
                    const QWidget* already = nullptr) {
    // The wait has to be armed before the call that opens the dialog: that call does not return
    // until the dialog closes, but its event loop goes on firing this timer. As a child of
    // `scope`, a timer that finds nothing is deleted with it.
    auto* poll = new QTimer(scope);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, scope,
                     [poll, old = QPointer<const QWidget>(already), act = std::move(act)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (!modal || !modal->isVisible() || (old && modal == old)) return;
                         // Stopped before `act` runs, because `act` may wait or open another
                         // dialog, and a timer still running would call it again from that inner
                         // loop. deleteLater() takes effect only back in this loop or an outer
                         // one, so the lambda outlives the call.
                         poll->stop();
                         poll->deleteLater();
                         act(modal);
                     });
    poll->start();
}

/// The message boxes open now.
int OpenMessageBoxes() {
    // A box that has been closed can still be among the top-level widgets until it is destroyed,
    // so only visible ones count.
    int open = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<const QMessageBox*>(widget) && widget->isVisible()) ++open;
    return open;
}

/// Clicks the button of a message box or dialog whose text is `text`.
bool ClickButton(QWidget* modal, const QString& text) {
    // The mnemonic's "&" is taken out before comparing, so "&OK" answers to "OK"; the rest must
    // match exactly. click() acts at once: whatever the button starts has run, nested dialogs
    // included, before this returns true. Without such a button nothing is clicked.
    for (auto* button : modal->findChildren<QAbstractButton*>()) {
        if (button->text().remove('&') == text) {
            button->click();
            return true;
        }
    }
    return false;
}

/// Types a name into a file dialog and presses its Open or Save button.
void Choose(QWidget* fileDialog, const QString& name) {
    // "fileNameEdit" is the object name in Qt's own file dialog, so this does not work on a
    // desktop's native one.
    fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(fileDialog, "accept");
}

// One entry as a schedule file holds it. Line(kNow + 60, 'O', "/bin/a", "A") gives "1000000060
// 2082758399 O 1 /bin/a", then the \x12 character between spaces, then "p0 dA". The second number
// is the entry's end. In these tests 'O' entries leave the list once run, while 'D' and 'M' ones
// are booked again.
std::string Line(std::int32_t next, char letter, const std::string& command,
                 const std::string& description) {
    return std::to_string(next) + " 2082758399 " + letter + " 1 " + command + " \x12 p0 d" +
           description;
}

/// The schedules holding files, as a table: what the holder of any file
/// answers, and which file this window answers for.
struct FakeHolders final : schedule::ui::FileHolders {
    // The default leads to the plain "in use" message, so a test about a held file sets this only
    // when it wants another answer.
    HolderAnswer answer = HolderAnswer::NoAnswer;
    std::vector<std::string> asked;
    std::string answering;
    std::function<HolderAnswer()> comeForward;

    // Only records the question and gives the prepared answer; `comeForward` is not called from
    // here. A test that plays the other schedule calls it itself.
    HolderAnswer BringForward(const std::filesystem::path& file) override {
        asked.push_back(file.string());
        return answer;
    }
    // The latest call replaces the one before. An empty path leaves `answering` empty, which is
    // how a test sees that the window answers for no file.
    void AnswerFor(const std::filesystem::path& file, std::function<HolderAnswer()> call) override {
        answering = file.string();
        comeForward = std::move(call);
    }
};

/// A main window over fakes, its settings in a temporary folder.
struct Harness {
    // The order of the members matters. `runLog` takes its path from `dir`, so `dir` is built
    // first, and the window, which works with the clock, boxes, shell and locks above it, comes
    // after them and goes before them.
    testing_support::TempFolder dir;
    platform::SetClock clock{kNow};
    testing_support::FakeBoxes fakeBoxes;
    platform::QtMessageBoxes realBoxes;
    testing_support::FakeShell shell;
    testing_support::FakeFileLocks locks;
    platform::FileRunLog runLog{dir / "state" / "schedule.log", "schedule"};
    ScriptedDialogs dialogs;
    // Read through a lambda each time the window asks, so a test may change it after the window
    // has been made.
    bool trayAvailable = true;
    // Counts the window's requests to quit; the test application itself goes on running.
    int quits = 0;
    FakeHolders holders;
    std::unique_ptr<MainWindow> window;
    QObject scope;  ///< waits for modal dialogs end with the test

    enum class Boxes { Fake, Real };
    enum class FileDialogs { Scripted, Qt };

    // `settings` holds the lines below the [SCHEDULE] heading, each with its line end. When it is
    // empty no SCHEDULE.INI is written, and the window starts on its defaults.
    explicit Harness(const std::string& settings = "", Boxes boxes = Boxes::Fake,
                     FileDialogs fileDialogs = FileDialogs::Scripted, bool bySession = false) {
        if (!settings.empty()) dir.Write("SCHEDULE.INI", "[SCHEDULE]\n" + settings);
        // Both kinds of message box exist in every harness and `boxes` picks one; the cast gives
        // the two arms of the choice a common type. A null `fileDialogs` makes the window use Qt's
        // own file dialogs. Every file named here lies in the temporary folder, the folder for
        // session entries included.
        window = std::make_unique<MainWindow>(schedule::ui::MainWindowParts{
            .clock = clock,
            .boxes =
                boxes == Boxes::Fake ? static_cast<platform::MessageBoxes&>(fakeBoxes) : realBoxes,
            .shell = shell,
            .locks = locks,
            .runLog = &runLog,
            .settingsFile = dir / "SCHEDULE.INI",
            .winIniFile = dir / "WIN.INI",
            .fileDialogs = fileDialogs == FileDialogs::Scripted ? &dialogs : nullptr,
            .trayAvailable = [this] { return trayAvailable; },
            .quit = [this] { ++quits; },
            .holders = &holders,
            .startedBySession = bySession,
            .sessionStartFolder = dir / "autostart",
        });
    }
    // The help viewer is reached through the window, so it is closed while the window still
    // exists.
    ~Harness() {
        window->Help().Quit();
        window.reset();
    }

    MainWindow& w() { return *window; }
    QListView* List() { return w().Display().Widget(); }
    int Rows() { return List()->model()->rowCount(); }
    QString Text(int row) { return List()->model()->index(row, 0).data().toString(); }
    // Selects through the display, with no key or click, so a test can begin from a selected row
    // without relying on the keyboard handling.
    void Select(int row) { w().Display().Select(row); }
    /// Starts with a schedule file of `lines` (none: without a file).
    void Start(const std::vector<std::string>& lines) {
        // Tests may call this more than once on one window: start.plx is then written anew and
        // loaded. What Start() returns is dropped, so tests about the outcome call the window
        // directly.
        if (lines.empty()) {
            w().Start("");
        } else {
            std::string text = "Version=4.0\r\n";
            for (const auto& line : lines) text += line + "\r\n";
            w().Start(dir.Write("start.plx", text).string());
        }
        w().activateWindow();
        // A failure here leaves only this helper. The wait suits a window that shows itself, so
        // tests of a hidden start do not come this way.
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
    }
    // The greying and check marks are worked out when a menu is about to open, so OnInitMenu() has
    // to run first. Some tests call this for that effect before they read a check mark.
    bool Enabled(int command) {
        w().OnInitMenu();
        return w().Action(command)->isEnabled();
    }
    // Sent to the list, where the keyboard normally is. keyClick delivers the key directly, so its
    // handling is over on return, apart from commands that are posted.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(List(), key, modifiers);
    }
    std::string Ini() { return testing_support::ReadFile(dir / "SCHEDULE.INI"); }
    /// Line `row` of hSort; empty when there is none.
    std::string SortLine(int row) {
        std::string line;
        w().Runs().hSort.Read(row, line);
        return line;
    }
    /// The lists hold the same entries in order and the current entry is row 0.
    bool InStep() {
        // Each stored line is parsed and formatted again as the display would show it, then
        // compared with the row on screen. That catches an entry missing from either list as well
        // as one in the wrong place.
        auto& runs = w().Runs();
        // Without equal counts a comparison row by row could miss extra rows at the end of the
        // display.
        if (w().Display().Count() != runs.hSort.Count()) return false;
        const auto parsed = [&runs](int row) {
            std::string line;
            runs.hSort.Read(row, line);
            return schedule::ParseEntryLine(line, schedule::LineForm::Full);
        };
        for (int i = 0; i < runs.hSort.Count(); ++i) {
            const auto entry = parsed(i);
            if (w().Display().Line(i) != runs.DisplayLine(entry)) return false;
        }
        // With no entries left the current entry must be the idle one, whose next run is kTimeMax.
        if (runs.hSort.Empty()) return runs.CurrentEntry().tNextRun == platform::kTimeMax;
        return runs.CurrentEntry() == parsed(0);
    }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own harness, so no window, settings file or schedule carries over
// from one to the next.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void startsWithoutAFile() {
        Harness h;
        h.Start({});
        QCOMPARE(h.w().windowTitle(), QString("Schedule - []"));
        QCOMPARE(h.Rows(), 0);
        QCOMPARE(h.w().Runs().CurrentEntry().tNextRun, platform::kTimeMax);
        QCOMPARE(h.w().centralWidget(), h.List());
        // Nothing is named, selected or kept for pasting yet, so the commands that need one of
        // these are greyed. The number is printed on failure to tell which one it was.
        for (const int id : {res::kCmdSave, res::kCmdEdit, res::kCmdDelete, res::kCmdTestEntry,
                             res::kCmdCut, res::kCmdCopy, res::kCmdPaste})
            QVERIFY2(!h.Enabled(id), qPrintable(QString::number(id)));
        // Save As stays open to a schedule without a name, unlike Save.
        for (const int id : {res::kCmdNew, res::kCmdOpen, res::kCmdSaveAs, res::kCmdAdd,
                             res::kCmdSettings, res::kCmdHelpContents, res::kCmdAbout})
            QVERIFY(h.Enabled(id));
        // Without SCHEDULE.INI: Association Warning on, Hide Icon off, 1 s checks.
        QVERIFY(h.w().Action(res::kCmdAssocWarning)->isChecked());
        QVERIFY(!h.w().Action(res::kCmdHideIcon)->isChecked());
        // The setting counts hundredths of a second, so the default of 100 gives a period of 1000
        // ms.
        QCOMPARE(h.w().Timers().Period(schedule::kCheckTimerId), 1000);
        QVERIFY(!h.w().Timers().IsRunning(schedule::ui::kHideTimerId));
        // Each item names its key as the desktop names keys.
        const std::pair<int, QString> labels[] = {
            {res::kCmdNew, "&New\tCtrl+N"},       {res::kCmdOpen, "&Open...\tCtrl+O"},
            {res::kCmdSave, "&Save\tCtrl+S"},     {res::kCmdSaveAs, "Save &As..."},
            {res::kCmdExit, "E&xit\tCtrl+Q"},     {res::kCmdCut, "Cu&t\tCtrl+X"},
            {res::kCmdCopy, "&Copy\tCtrl+C"},     {res::kCmdPaste, "&Paste\tCtrl+V"},
            {res::kCmdAdd, "&Add...\tIns"},       {res::kCmdEdit, "&Edit...\tReturn"},
            {res::kCmdDelete, "&Delete...\tDel"}, {res::kCmdTestEntry, "&Test Entry\tCtrl+T"},
            {res::kCmdSettings, "&Settings..."},  {res::kCmdHelpContents, "&Contents\tF1"},
        };
        // What follows the tab is the key that the menu shows in its own column; Save As and
        // Settings have none. The comparison is exact, so changing a mnemonic or a key has to be
        // matched in this table.
        for (const auto& [id, label] : labels) QCOMPARE(h.w().Action(id)->text(), label);
    }

    void startsWithAFileEarliestFirst() {
        Harness h("HideIcon=10\nAssociationWarning=yes\n");
        // The later entry is written first, so the order seen below can only come from sorting by
        // time.
        h.Start({Line(kNow + 7200, 'O', "/bin/later", "Later"),
                 Line(kNow + 60, 'O', "/bin/sooner", "Sooner")});
        const QString name = QString::fromStdString((h.dir / "start.plx").string());
        QCOMPARE(h.w().windowTitle(), "Schedule - [" + name + "]");
        // Exactly one lock is held, under the file's full name.
        QCOMPARE(h.locks.Held(), std::set<std::string>{name.toStdString()});
        QCOMPARE(h.Rows(), 2);
        // A row ends with the description, which lets tests tell rows apart without depending on
        // the date format.
        QVERIFY(h.Text(0).endsWith(" Sooner"));
        QVERIFY(h.Text(0).contains(" at "));
        QVERIFY(h.InStep());
        QVERIFY(h.Enabled(res::kCmdSave));
        // "10" counts as on, "yes" as off; Hide Icon on starts the hide timer.
        QVERIFY(h.w().Action(res::kCmdHideIcon)->isChecked());
        QVERIFY(!h.w().Action(res::kCmdAssocWarning)->isChecked());
        QCOMPARE(h.w().Timers().Period(schedule::ui::kHideTimerId), 10000);
    }

    void quotedNameStaysPartOfTheName() {
        Harness h;
        const std::string quoted = "\"" + (h.dir / "x.plx").string() + "\"";
        // The window's own Start() is called, since the harness's would write a file and pass its
        // plain name. The unquoted file does not exist either; what counts is that the quotes come
        // back in the message.
        h.w().Start(quoted);
        QCOMPARE(h.fakeBoxes.shown.size(), 1u);
        QCOMPARE(h.fakeBoxes.shown[0].text, "|" + quoted + "| not found.");
        QCOMPARE(h.fakeBoxes.shown[0].caption, std::string("Warning"));
        QCOMPARE(h.w().windowTitle(), QString("Schedule - []"));
        // The name is kept although nothing was found under it, while the title still shows no
        // file.
        QCOMPARE(h.w().File().szFileName, quoted);
    }

    // Another schedule holds the file: it is not loaded, and the window goes
    // on without a file, whose Save could not write over the other's.
    void startsWithoutAFileThatAnotherScheduleHolds() {
        Harness h;
        const auto held = h.dir.Write(
            "held.plx", "Version=4.0\r\n" + Line(kNow + 60, 'O', "/bin/first", "First") + "\r\n");
        // The fake reports this file as locked by someone else, so the window cannot take it
        // although it exists and can be read.
        h.locks.elsewhere = {held.string()};
        QCOMPARE(h.w().Start(held.string()), StartOutcome::FileHeld);
        QCOMPARE(h.fakeBoxes.shown.size(), 1u);
        QCOMPARE(h.fakeBoxes.shown[0].text,
                 "|" + held.string() + "| is in use by another schedule.");
        QCOMPARE(h.fakeBoxes.shown[0].caption, std::string("Warning"));
        QCOMPARE(h.w().windowTitle(), QString("Schedule - []"));
        // The name must be empty here, unlike after a file that was not found. With it set, Save
        // would be open and aim at the other schedule's file.
        QVERIFY(h.w().File().szFileName.empty());
        QCOMPARE(h.Rows(), 0);
        QVERIFY(h.w().isVisible());
        // The failed attempt leaves no lock behind.
        QVERIFY(h.locks.Held().empty());
    }

    // The schedule holding the file is asked to bring its window forward;
    // what it answers decides whether this one shows a window at all.
    void aFileAnotherScheduleHoldsBringsItsWindowForward_data() {
        // `box` holds only what follows the file's name in the message; the test puts the name,
        // between bars, in front.
        QTest::addColumn<HolderAnswer>("answer");
        QTest::addColumn<StartOutcome>("outcome");
        QTest::addColumn<QString>("box");  // empty: none
        QTest::newRow("came forward")
            << HolderAnswer::CameForward << StartOutcome::HolderInFront << "";
        QTest::newRow("without a window")
            << HolderAnswer::WithoutWindow << StartOutcome::FileHeld
            << "| is in use by another schedule, which runs without a window.";
        QTest::newRow("no answer") << HolderAnswer::NoAnswer << StartOutcome::FileHeld
                                   << "| is in use by another schedule.";
    }
    void aFileAnotherScheduleHoldsBringsItsWindowForward() {
        QFETCH(HolderAnswer, answer);
        QFETCH(StartOutcome, outcome);
        QFETCH(QString, box);
        Harness h;
        const auto held = h.dir.Write("held.plx", "Version=4.0\r\n");
        h.locks.elsewhere = {held.string()};
        h.holders.answer = answer;
        QCOMPARE(h.w().Start(held.string()), outcome);
        // The holder is asked once, and for the full path.
        QCOMPARE(h.holders.asked, std::vector<std::string>{held.string()});
        QStringList shown;
        for (const auto& request : h.fakeBoxes.shown) shown << QString::fromStdString(request.text);
        // Comparing the whole list also catches a second box, or a box in the case where none may
        // appear.
        QCOMPARE(shown, box.isEmpty()
                            ? QStringList()
                            : QStringList{"|" + QString::fromStdString(held.string()) + box});
        // Only a holder that came forward makes this window needless; with either of the other
        // answers the user still gets a window, without a file.
        QCOMPARE(h.w().isVisible(), outcome != StartOutcome::HolderInFront);
        QVERIFY(h.w().File().szFileName.empty());
    }

    // The window answers for the file it holds, and only while it holds it:
    // asked, it comes back from the tray or from being minimised.
    void theWindowAnswersForTheFileItHolds() {
        Harness h("HideIcon=1\n");
        h.Start({Line(kNow + 60, 'D', "/bin/first", "First")});
        const std::string file = (h.dir / "start.plx").string();
        // Loading the file registered the window as the one to answer for it.
        QCOMPARE(h.holders.answering, file);
        h.w().showMinimized();
        QTRY_VERIFY(h.w().isMinimized());
        h.w().OnTimer(schedule::ui::kHideTimerId);  // hidden to the tray
        QVERIFY(!h.w().isVisible());
        // Called as a request from another schedule would call it. The window was minimised before
        // it was hidden, so it has to be both shown and restored.
        QCOMPARE(h.holders.comeForward(), HolderAnswer::CameForward);
        QVERIFY(h.w().isVisible() && !h.w().isMinimized());
        // New gives the file up, and from then on the window must not answer for it.
        h.w().OnCommand(res::kCmdNew);
        QCOMPARE(h.holders.answering, std::string());
    }

    void startWithTheSessionWritesAndRemovesTheEntry() {
        Harness h;
        h.Start({});
        QVERIFY(!h.Enabled(res::kCmdSessionStart));  // no file to start
        // Sent straight to the command, past the greyed menu item: even so, nothing may be written
        // while there is no file.
        h.w().OnCommand(res::kCmdSessionStart);
        QVERIFY(!std::filesystem::exists(h.dir / "autostart"));

        // The same window loads a file now, which is what opens the command.
        h.Start({Line(kNow + 60, 'D', "/bin/first", "First")});
        QVERIFY(h.Enabled(res::kCmdSessionStart));
        QVERIFY(!h.w().Action(res::kCmdSessionStart)->isChecked());
        h.w().Action(res::kCmdSessionStart)->trigger();
        // A second object over the same folder and program path reads what the window wrote, so
        // the check rests on the entry in the folder and not on the window's own state.
        const platform::SessionStart start(h.dir / "autostart", platform::OwnProgramPath());
        const auto file = h.dir / "start.plx";
        QVERIFY(start.Has(file));
        const std::string entry = testing_support::ReadFile(start.EntryFor(file));
        // The entry sets the variable that marks a start by the session, and quotes the file's
        // path so that a space in it does not split it.
        QVERIFY2(entry.find("Exec=env SCHEDULE_STARTED_BY_SESSION=1 ") != std::string::npos &&
                     entry.find("\"" + file.string() + "\"") != std::string::npos,
                 entry.c_str());
        QVERIFY(h.w().Action(res::kCmdSessionStart)->isChecked());
        h.w().Action(res::kCmdSessionStart)->trigger();
        QVERIFY(!start.Has(file));
        QVERIFY(!h.w().Action(res::kCmdSessionStart)->isChecked());
        // An entry removed outside the program shows unchecked at the next look.
        h.w().Action(res::kCmdSessionStart)->trigger();
        // The trigger just before wrote the entry again; now it goes without the window knowing.
        // Enabled() below prepares the menu afresh, and the check mark has to follow the folder.
        std::filesystem::remove(start.EntryFor(file));
        QVERIFY(h.Enabled(res::kCmdSessionStart));
        QVERIFY(!h.w().Action(res::kCmdSessionStart)->isChecked());
        QVERIFY(h.fakeBoxes.shown.empty());
    }

    // Started by the session with Hide Icon on: the tray, without a window;
    // without a tray, minimised; without Hide Icon, as any start.
    void startedByTheSessionGoesStraightToTheTray() {
        // Qt counts a minimised window as visible, so the case without a tray expects both flags
        // to be true.
        struct Case {
            const char* name;
            const char* settings;
            bool tray;
            bool visible, minimised;
        };
        const Case cases[] = {
            {"Hide Icon and a tray", "HideIcon=1\n", true, false, false},
            {"Hide Icon without a tray", "HideIcon=1\n", false, true, true},
            {"without Hide Icon", "HideIcon=0\n", true, true, false},
        };
        for (const auto& c : cases) {
            // The last argument makes this a start by the session; the settings alone decide the
            // rest.
            Harness h(c.settings, Harness::Boxes::Fake, Harness::FileDialogs::Scripted, true);
            h.trayAvailable = c.tray;
            // Called on the window itself, because the harness's Start() waits for the window to
            // appear, and in the first case it must not.
            QCOMPARE(h.w().Start(h.dir.Write("s.plx", "Version=4.0\r\n").string()),
                     StartOutcome::Shown);
            QTRY_VERIFY2(h.w().isVisible() == c.visible, c.name);
            QTRY_VERIFY2(h.w().isMinimized() == c.minimised, c.name);
            // Exactly one of the two is there to reach the program by: the window or the tray
            // icon. Tray() may be null while no icon has been needed.
            QVERIFY2(bool(h.w().Tray() && h.w().Tray()->isVisible()) == !c.visible, c.name);
        }
    }

    void keysFollowTheGreying() {
        Harness h;
        h.Start({Line(kNow + 60, 'D', "/bin/first", "First")});
        // No selection: Del, Enter, Ctrl+T, Shift+Del, Ctrl+Ins, Shift+Ins do nothing.
        h.Key(Qt::Key_Delete);
        h.Key(Qt::Key_Return);
        h.Key(Qt::Key_T, Qt::ControlModifier);
        h.Key(Qt::Key_Delete, Qt::ShiftModifier);
        h.Key(Qt::Key_Insert, Qt::ControlModifier);
        h.Key(Qt::Key_Insert, Qt::ShiftModifier);
        // Cut posts its Delete, so posted commands get their turn before the test concludes that
        // nothing happened.
        QCoreApplication::processEvents();
        QVERIFY(h.fakeBoxes.shown.empty());
        QVERIFY(h.shell.calls.empty());
        QVERIFY(!h.w().Clip().bClipValid);
        QCOMPARE(h.Rows(), 1);

        h.Select(0);
        h.Key(Qt::Key_T, Qt::ControlModifier);  // Test Entry runs it now
        QCOMPARE(h.shell.Files(), std::vector<std::string>{"/bin/first"});
        // Ctrl+Ins fills the clip line that Shift+Ins then takes: one row becomes two, and the
        // schedule counts as changed.
        h.Key(Qt::Key_Insert, Qt::ControlModifier);  // Copy
        QVERIFY(h.w().Clip().bClipValid);
        h.Key(Qt::Key_Insert, Qt::ShiftModifier);  // Paste
        QCOMPARE(h.Rows(), 2);
        QVERIFY(h.w().File().bChanged);

        h.Select(0);
        // With No the entry stays, so both rows are still there for the Cut below.
        h.fakeBoxes.replies = {MbResult::No};
        h.Key(Qt::Key_Delete);
        QCOMPARE(h.fakeBoxes.shown.size(), 1u);
        QCOMPARE(h.fakeBoxes.shown[0].text,
                 std::string("Are you sure you want to delete this entry?"));

        // Cut posts Delete: its question comes after the key has been handled.
        h.fakeBoxes.replies = {MbResult::Yes};
        h.Key(Qt::Key_Delete, Qt::ShiftModifier);
        // Still the one box from before: handling the key has only posted the Delete. The second
        // appears once the event loop runs, which QTRY_COMPARE sees to.
        QCOMPARE(h.fakeBoxes.shown.size(), 1u);
        QTRY_COMPARE(h.fakeBoxes.shown.size(), 2u);
        QCOMPARE(h.Rows(), 1);
        QVERIFY(h.InStep());
        // The check timer stands still while Delete asks, and has to be running again afterwards
        // or no entry would be started any more.
        QVERIFY(h.w().Timers().IsRunning(schedule::kCheckTimerId));
    }

    // The keys of a Linux desktop's programs carry out the same commands, under
    // the same greying; Copy and Cut give the line to the desktop's clipboard
    // too, while Paste takes the program's own clip line.
    void desktopKeysCarryOutTheirCommands() {
        Harness h;
        h.Start({Line(kNow + 60, 'D', "/bin/first", "First")});
        const auto key = [&h](Qt::Key letter) { h.Key(letter, Qt::ControlModifier); };
        // A marker on the clipboard: keys pressed with nothing selected must leave it alone.
        QGuiApplication::clipboard()->setText("before");
        key(Qt::Key_C);  // nothing selected
        key(Qt::Key_X);
        key(Qt::Key_V);  // nothing kept
        QCoreApplication::processEvents();
        QCOMPARE(h.Rows(), 1);
        QVERIFY(!h.w().Clip().bClipValid);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));

        h.Select(0);
        key(Qt::Key_C);
        const std::string line = h.SortLine(0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(line));
        // The clipboard is overwritten between Copy and Paste. The pasted row must still equal the
        // copied line, which shows that Paste does not read the clipboard.
        QGuiApplication::clipboard()->setText("another program's text");
        key(Qt::Key_V);
        QCOMPARE(h.Rows(), 2);
        QCOMPARE(h.SortLine(1), line);

        h.Select(1);
        // The row cut is the pasted twin, so the line expected on the clipboard is the same as for
        // Copy.
        h.fakeBoxes.replies = {MbResult::Yes};
        key(Qt::Key_X);  // Cut: the line given, then Delete's question
        QTRY_COMPARE(h.Rows(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(line));

        key(Qt::Key_S);  // Save, the schedule having a name
        // The whole file is compared: the version line, the one entry left, and CR LF after each.
        QCOMPARE(testing_support::ReadFile(h.dir / "start.plx"), "Version=4.0\r\n" + line + "\r\n");
        key(Qt::Key_O);
        QCOMPARE(h.dialogs.asked, std::vector<std::string>{"open"});
        h.Key(Qt::Key_F1);
        QVERIFY(h.w().Help().Window() && h.w().Help().Window()->isVisible());
        key(Qt::Key_N);
        QVERIFY(h.w().File().szFileName.empty());
        // The list of dialogs asked for still holds just the earlier "open", so the greyed Save
        // has not turned into a Save As.
        key(Qt::Key_S);  // greyed without a name: no Save As
        QCOMPARE(h.dialogs.asked, std::vector<std::string>{"open"});
        key(Qt::Key_Q);
        // Exit posts a close request, so the count rises only once the event loop has run.
        QTRY_COMPARE(h.quits, 1);
    }

    void keysReachTheTableFromAnyPartOfTheWindow() {
        // The window itself (nothing focused) and a part of the list that
        // leaves the key to the list both carry out Test Entry.
        Harness h;
        h.Start({Line(kNow + 60, 'D', "/bin/first", "First")});
        h.Select(0);
        // One key goes to the window and one to the list's inner viewport; two launches in the
        // list show that each was carried out once and neither twice.
        QTest::keyClick(&h.w(), Qt::Key_T, Qt::ControlModifier);
        QTest::keyClick(h.List()->viewport(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(h.shell.Files(), (std::vector<std::string>{"/bin/first", "/bin/first"}));
    }

    void keysDoNothingWhileMinimised() {
        Harness h;
        h.Start({Line(kNow + 60, 'D', "/bin/first", "First")});
        // With a row selected, Delete and Test Entry would both be open in a normal window, so
        // only the minimised state can be what holds the keys back.
        h.Select(0);
        h.w().showMinimized();
        QTRY_VERIFY(h.w().isMinimized());
        h.Key(Qt::Key_Delete);
        h.Key(Qt::Key_T, Qt::ControlModifier);
        QVERIFY(h.fakeBoxes.shown.empty());
        QVERIFY(h.shell.calls.empty());
    }

    void insEnterAndDoubleClickOpenTheEntryDialog() {
        Harness h;
        h.Start({Line(kNow + 60, 'D', "/bin/first", "First")});
        QStringList opened;
        // A wait serves one dialog, so this is called again before each action that opens one. The
        // name and title are noted before the dialog is cancelled.
        auto closeNext = [&] {
            WhenModalOpens(&h.scope, [&opened](QWidget* modal) {
                opened << modal->objectName() + ":" + modal->windowTitle();
                static_cast<QDialog*>(modal)->reject();
            });
        };
        closeNext();
        h.Key(Qt::Key_Insert);
        h.Select(0);
        closeNext();
        h.Key(Qt::Key_Enter);  // the keypad's Enter as well
        closeNext();
        // The point is taken from where the row is drawn, so the clicks land on the entry whatever
        // the font or row height.
        const QPoint onItem = h.List()->visualRect(h.List()->model()->index(0, 0)).center();
        QTest::mouseClick(h.List()->viewport(), Qt::LeftButton, {}, onItem);
        QTest::mouseDClick(h.List()->viewport(), Qt::LeftButton, {}, onItem);
        // Three equal items mean that each of the three ways opened the dialog once. All were
        // cancelled, so the schedule still has its single row.
        QCOMPARE(opened, QStringList(3, "PX_ENTRY:Add/Edit Time"));
        QCOMPARE(h.Rows(), 1);
    }

    void keysFromNoSelectionSelectTheRowTheyName() {
        // From no selection, Down, Up, Home and the page keys select the first
        // row and End the last; the next key moves on from there, and Enter
        // edits the row selected.
        struct Case {
            // `selected` is the row after the first key and `afterDown` the row after one more
            // Down. In a list of one row, or on the last row, Down has nowhere to go: End in three
            // rows gives 2, and Down leaves it at 2.
            int rows;
            Qt::Key key;
            int selected;
            int afterDown;
        };
        const Case cases[] = {
            {1, Qt::Key_Down, 0, 0},     {1, Qt::Key_Up, 0, 0},   {1, Qt::Key_Home, 0, 0},
            {1, Qt::Key_End, 0, 0},      {3, Qt::Key_Down, 0, 1}, {3, Qt::Key_Up, 0, 1},
            {3, Qt::Key_PageDown, 0, 1}, {3, Qt::Key_End, 2, 2},
        };
        for (const auto& c : cases) {
            Harness h;
            std::vector<std::string> lines;
            // The entries lie a minute apart in rising order, so sorting leaves entry i in row i.
            for (int i = 0; i < c.rows; ++i)
                lines.push_back(Line(kNow + 60 * (i + 1), 'D', "/bin/row" + std::to_string(i),
                                     "Row " + std::to_string(i)));
            h.Start(lines);
            const QString name = QString("%1 rows, key %2").arg(c.rows).arg(c.key, 0, 16);
            // Loading a schedule must select nothing, or the first key would move on from a row
            // and the case would test something else.
            QVERIFY2(h.w().Display().Selection() == -1, qPrintable(name));
            h.Key(c.key);
            QVERIFY2(h.w().Display().Selection() == c.selected, qPrintable(name));
            QVERIFY2(h.Enabled(res::kCmdEdit), qPrintable(name));
            h.Key(Qt::Key_Down);
            QVERIFY2(h.w().Display().Selection() == c.afterDown, qPrintable(name));
            QString edited;
            WhenModalOpens(&h.scope, [&](QWidget* modal) {
                edited = modal->objectName();
                static_cast<QDialog*>(modal)->reject();
            });
            // The key returns only after the dialog has been cancelled, so `edited` is set by
            // then. It stays empty if Enter opened nothing, and the check fails.
            h.Key(Qt::Key_Return);
            QVERIFY2(edited == "PX_ENTRY", qPrintable(name));
        }
    }

    void nothingLooksSelectedUnlessItIs() {
        Harness h;
        h.Start({Line(kNow + 60, 'D', "/bin/first", "First"),
                 Line(kNow + 120, 'D', "/bin/second", "Second")});
        QListView* list = h.List();
        // The list needs the focus, since a view draws its mark for the current row only while it
        // has the keyboard.
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QItemSelectionModel* selection = list->selectionModel();
        auto picture = [list] { return list->viewport()->grab().toImage(); };
        // The reference picture: no current row and no selection. The later pictures are compared
        // with it pixel by pixel.
        selection->setCurrentIndex({}, QItemSelectionModel::Clear);
        const QImage nothing = picture();
        // The row the keyboard stands on, not selected, looks like any other.
        selection->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(h.w().Display().Selection(), -1);
        QCOMPARE(picture(), nothing);
        // A click below the last row selects nothing and shows nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(5, list->viewport()->height() - 3));
        QCOMPARE(h.w().Display().Selection(), -1);
        QCOMPARE(picture(), nothing);
        // A selected row looks selected.
        h.Select(1);
        // This also proves the comparison itself: if the pictures could not differ, the equal ones
        // above would say nothing.
        QVERIFY(picture() != nothing);
    }

    void droppedFilesOpenOneAddFormEach() {
        Harness h;
        h.Start({});
        int forms = 0;
        // A std::function, so that it can name itself inside its own body.
        std::function<void()> closeNext = [&] {
            WhenModalOpens(&h.scope, [&](QWidget* modal) {
                ++forms;
                // The next wait is armed before this form is cancelled, because the second form
                // opens from the same drop as soon as the first has closed. It cannot catch the
                // first form: its timer gets no turn until that form is gone.
                if (forms < 2) closeNext();
                static_cast<QDialog*>(modal)->reject();
            });
        };
        closeNext();
        QMimeData data;
        data.setUrls(
            {QUrl::fromLocalFile(QString::fromStdString(h.dir.Write("a.txt", "a").string())),
             QUrl::fromLocalFile(QString::fromStdString(h.dir.Write("b.txt", "b").string()))});
        // A drop reaches a window only after its drag was accepted, so the enter event is checked
        // first.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&h.w(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns when the drop has been handled, and by then both forms have been
        // opened and closed.
        QApplication::sendEvent(&h.w(), &drop);
        QCOMPARE(forms, 2);
    }

    void optionCommandsFlipTheirCheckMarksAndTheFile() {
        Harness h;
        h.Start({});
        // trigger() flips the check mark and runs the command, as choosing the item does. The file
        // is read after each flip, so the setting must be stored at once and not on closing.
        h.w().Action(res::kCmdHideIcon)->trigger();
        QVERIFY(h.w().Action(res::kCmdHideIcon)->isChecked());
        QVERIFY(h.Ini().find("HideIcon=1") != std::string::npos);
        h.w().Action(res::kCmdHideIcon)->trigger();
        QVERIFY(h.Ini().find("HideIcon=0") != std::string::npos);
        h.w().Action(res::kCmdAssocWarning)->trigger();
        QVERIFY(!h.w().Action(res::kCmdAssocWarning)->isChecked());
        QVERIFY(h.Ini().find("AssociationWarning=0") != std::string::npos);
        QVERIFY(!h.w().Timers().IsRunning(schedule::ui::kHideTimerId));  // flips start nothing

        // The first line of the stored file is its heading, which the harness writes itself, so
        // only what follows is handed on. A second window reading these settings has to show the
        // same marks.
        Harness again(h.Ini().substr(h.Ini().find('\n') + 1));
        QVERIFY(!again.w().Action(res::kCmdHideIcon)->isChecked());
        QVERIFY(!again.w().Action(res::kCmdAssocWarning)->isChecked());
    }

    void settingsDialog_data() {
        // `typed` goes into the field and `stored` is the value expected after "Time="; when
        // `stored` is empty, the file must hold no such line. `period` is the check timer's in
        // milliseconds afterwards.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");  // empty: Enter
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("period");
        QTest::newRow("ok 50") << "50"
                               << "OK"
                               << "50" << 500;
        // An empty field is stored as 0, and so are letters. Zero does not stop the timer: the
        // period is then 10 ms, the same as for Time=1.
        QTest::newRow("ok empty") << ""
                                  << "OK"
                                  << "0" << 10;
        QTest::newRow("ok letters") << "abc"
                                    << "OK"
                                    << "0" << 10;
        QTest::newRow("cancel") << "50"
                                << "Cancel"
                                << "" << 1000;
        // Enter in the field leaves the setting and the timer as they were, just as Cancel does.
        QTest::newRow("enter cancels") << "50"
                                       << ""
                                       << "" << 1000;
    }
    void settingsDialog() {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, stored);
        QFETCH(int, period);
        Harness h;
        h.Start({});
        QString shown, caption, text;
        // Reads the dialog first and only then types. It ends by closing the dialog, without which
        // the command below would not return.
        WhenModalOpens(&h.scope, [&](QWidget* modal) {
            caption = modal->windowTitle();
            text = modal->findChild<QLabel*>("id101")->text();
            auto* field = modal->findChild<QLineEdit*>("id201");
            shown = field->text();
            field->setText(typed);
            if (button.isEmpty())
                QTest::keyClick(field, Qt::Key_Return);
            else
                ClickButton(modal, button);
        });
        h.w().OnCommand(res::kCmdSettings);
        QCOMPARE(caption, QString("Schedule Settings"));
        QVERIFY(text.startsWith("Set the frequency that the computer will check"));
        QCOMPARE(shown, QString("100"));
        // After a cancelled dialog there may be no settings file at all, and that counts as
        // nothing stored.
        const std::string ini = std::filesystem::exists(h.dir / "SCHEDULE.INI") ? h.Ini() : "";
        if (stored.isEmpty())
            QVERIFY(ini.find("Time=") == std::string::npos);
        else
            QVERIFY(ini.find("Time=" + stored.toStdString()) != std::string::npos);
        // The timer must follow at once, without a restart: 50 hundredths of a second make 500 ms.
        QCOMPARE(h.w().Timers().Period(schedule::kCheckTimerId), period);
    }

    // The check box below the buttons: shown as the file has it, stored by
    // OK alone; the tool tips of the list's lines book by it at once. The
    // tool tip shows a command line that looks like markup as it is.
    void keepTimeOfDayInTheSettingsDialog_data() {
        // `before` is the settings file's content and also tells how the box must start out;
        // `laterRuns` is the time of day expected for the runs after the clocks have changed.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("laterRuns");
        QTest::newRow("turned on") << ""
                                   << "OK"
                                   << "KeepTimeOfDay=1"
                                   << "09:00am";
        QTest::newRow("turned off") << "KeepTimeOfDay=1\n"
                                    << "OK"
                                    << "KeepTimeOfDay=0"
                                    << "10:00am";
        QTest::newRow("cancel") << ""
                                << "Cancel"
                                << ""
                                << "10:00am";
    }
    void keepTimeOfDayInTheSettingsDialog() {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(QString, stored);
        QFETCH(QString, laterRuns);
        // In this zone summer time begins on the last Sunday of March. A daily entry at 9:00 on
        // the 30th falls at 10:00 local time on the 31st when exactly 24 hours are added, and at
        // 9:00 when the time of day is kept. The zone is set before the window exists, so each
        // time worked out below uses it.
        testing_support::EnvGuard zone("TZ", "GMT0BST,M3.5.0/1,M10.5.0");  // 31 March 2030
        Harness h(before.toStdString());
        const auto due = platform::FromLocal(2030, 3, 30, 9, 0, 1);
        h.Start({std::to_string(due) + " 2082758399 D 1 /bin/echo <b>x</b> \x12 p0 dBackup"});
        bool shown = false;
        WhenModalOpens(&h.scope, [&](QWidget* modal) {
            auto* box = modal->findChild<QCheckBox*>("id202");
            shown = box->isChecked();
            // Space flips the box from whatever it showed, so the same step turns it on in one
            // case and off in another. With Cancel the flip must have no effect.
            QTest::keyClick(box, Qt::Key_Space);
            ClickButton(modal, button);
        });
        h.w().OnCommand(res::kCmdSettings);
        QCOMPARE(shown, !before.isEmpty());
        const std::string ini = std::filesystem::exists(h.dir / "SCHEDULE.INI") ? h.Ini() : "";
        if (stored.isEmpty())
            QVERIFY(ini.find("KeepTimeOfDay=") == std::string::npos);
        else
            QVERIFY(ini.find(stored.toStdString() + "\n") != std::string::npos);

        // The tip is read as HTML and turned back into plain text. Had the command's <b> not been
        // escaped, it would be taken for markup and be absent from the text.
        QTextDocument tip;
        tip.setHtml(h.List()->model()->index(0, 0).data(Qt::ToolTipRole).toString());
        // The first run is the same in every case, since it lies before the change of clocks; only
        // the two later ones tell the setting.
        QCOMPARE(tip.toPlainText(),
                 "Command Line: /bin/echo <b>x</b>\nFrequency: Daily\n"
                 "Ends: 12/31/35 at 11:59pm\nNext runs: 03/30/30 at 09:00am, "
                 "03/31/30 at " +
                     laterRuns + ", 04/01/30 at " + laterRuns);
    }

    void aboutBoxShowsNameAndVersion() {
        Harness h;
        h.Start({});
        QString caption, name, version;
        // The texts are collected while the box is open, because its labels may be gone once the
        // command has returned.
        WhenModalOpens(&h.scope, [&](QWidget* modal) {
            caption = modal->windowTitle();
            name = modal->findChild<QLabel*>("id100")->text();
            version = modal->findChild<QLabel*>("id101")->text();
            ClickButton(modal, "OK");
        });
        h.w().OnCommand(res::kCmdAbout);
        QCOMPARE(caption, QString("About"));
        QCOMPARE(name, QString("Schedule"));
        QCOMPARE(version, QString("Version 4.0"));
    }

    void closingAsksOnlyAboutChanges() {
        Harness h;
        h.Start({Line(kNow + 60, 'D', "/bin/first", "First")});
        // The file on disk in a form any save would rewrite (LF line ends, no
        // header), so a save behind the user's No shows as a change.
        const std::string onDisk = Line(kNow + 60, 'D', "/bin/first", "First") + "\n";
        // Written after loading, so the window does not know of it.
        h.dir.Write("start.plx", onDisk);
        // Marked as changed by hand: the question depends on this flag alone, with no real edit
        // needed.
        h.w().File().bChanged = true;
        h.fakeBoxes.replies = {MbResult::Cancel};
        // Cancel refuses the close, and the window has to be fully usable afterwards, since the
        // same one is closed again below.
        QVERIFY(!h.w().close());
        QVERIFY(h.w().isVisible());
        QCOMPARE(h.quits, 0);

        h.fakeBoxes.replies = {MbResult::No};
        QVERIFY(h.w().close());
        // The first box is the one answered with Cancel; the second attempt added just one.
        QCOMPARE(h.fakeBoxes.shown.size(), 2u);  // no second prompt after No
        QCOMPARE(h.quits, 1);
        // The window object lives on in the harness after closing, so its state can still be read:
        // it takes no more drops and its check timer is off.
        QVERIFY(h.w().Destroyed());
        QVERIFY(!h.w().acceptDrops());
        QVERIFY(!h.w().Timers().IsRunning(schedule::kCheckTimerId));
        QCOMPARE(testing_support::ReadFile(h.dir / "start.plx"), onDisk);
    }

    void closingUntitledWithCancelledSaveAsAsksOnceMore() {
        Harness h;
        h.Start({});
        h.w().File().bChanged = true;
        // Yes leads to Save As, as the schedule has no name. No name comes back from there, so
        // nothing is saved and the question is put again; No then lets the window close.
        h.fakeBoxes.replies = {MbResult::Yes, MbResult::No};
        h.w().OnCommand(res::kCmdExit);  // a posted close request
        // The request has only been posted so far, so no question has been asked.
        QCOMPARE(h.fakeBoxes.shown.size(), 0u);
        QTRY_COMPARE(h.quits, 1);
        QCOMPARE(h.fakeBoxes.shown.size(), 2u);
        QCOMPARE(h.dialogs.asked, std::vector<std::string>{"save:"});
    }

    void logOffWithChangesAsksAndCancelRefuses() {
        Harness h;
        h.Start({});
        // Without changes the window agrees to the log-off and asks nothing.
        QVERIFY(h.w().QueryEndSession());
        QVERIFY(h.fakeBoxes.shown.empty());
        h.w().File().bChanged = true;
        h.fakeBoxes.replies = {MbResult::Cancel};
        QVERIFY(!h.w().QueryEndSession());
        QCOMPARE(h.fakeBoxes.shown.size(), 1u);
        QCOMPARE(h.fakeBoxes.shown[0].caption, std::string("SCHEDULE"));
        h.fakeBoxes.replies = {MbResult::No};
        QVERIFY(h.w().QueryEndSession());
        // The No also clears the mark, so the changes given up here no longer count as unsaved.
        QVERIFY(!h.w().File().bChanged);
        QCOMPARE(h.quits, 0);  // agreeing ends nothing by itself
    }

    void hideIconHidesAMinimisedWindowAndTheTrayBringsItBack() {
        Harness h("HideIcon=1\n");
        h.Start({Line(kNow + 60, 'O', "/bin/first", "First"),
                 Line(kNow + 7200, 'O', "/bin/second", "Second")});
        h.w().showMinimized();
        QTRY_VERIFY(h.w().isMinimized());
        // The setting alone started this timer, with a period of ten seconds. The test calls
        // OnTimer() itself rather than wait that long.
        QCOMPARE(h.w().Timers().Period(schedule::ui::kHideTimerId), 10000);
        h.w().OnTimer(schedule::ui::kHideTimerId);  // ten seconds later
        QVERIFY(!h.w().isVisible());
        // Once the window is hidden there is nothing left for the timer to do.
        QVERIFY(!h.w().Timers().IsRunning(schedule::ui::kHideTimerId));
        QVERIFY(h.w().Tray() && h.w().Tray()->isVisible());
        // The tip names the next entry: its date, time and description.
        const QString title = h.w().windowTitle();
        // The tip is built from the title and the first row of the list, so it must change
        // whenever that row does.
        QCOMPARE(h.w().Tray()->toolTip(),
                 title + "\nNext: " + QString::fromStdString(h.w().Display().Line(0)));
        QVERIFY(h.w().Tray()->toolTip().endsWith(" First"));
        // One second past the first entry's time, while the second is still two hours off. The
        // first is an 'O' entry, so running it takes it out of the list and the second moves up.
        h.clock.Set(kNow + 61);  // the first runs: the tip moves on
        h.w().OnTimer(schedule::kCheckTimerId);
        QCOMPARE(h.shell.Files(), std::vector<std::string>{"/bin/first"});
        QVERIFY(h.w().Tray()->toolTip().endsWith(" Second"));

        // Its menu: Show Window, then Exit.
        QMenu* menu = h.w().Tray()->contextMenu();
        QVERIFY(menu);
        QStringList items;
        // The test picks these items by position further on, so their order matters here as well
        // as their texts.
        for (QAction* action : menu->actions()) items << action->text();
        QCOMPARE(items, QStringList({"&Show Window", "E&xit"}));

        // Emitted as a click on the icon would be. The window was minimised when it was hidden and
        // must come back at normal size.
        emit h.w().Tray()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(h.w().isVisible());
        QVERIFY(!h.w().isMinimized());
        QVERIFY(h.w().Tray()->isVisible());  // from now on

        // A second round: hiding has to work again after the window has been brought back, this
        // time with the menu's first item to show it.
        h.w().showMinimized();
        QTRY_VERIFY(h.w().isMinimized());
        h.w().OnTimer(schedule::ui::kHideTimerId);
        QVERIFY(!h.w().isVisible());
        menu->actions().at(0)->trigger();
        QVERIFY(h.w().isVisible() && !h.w().isMinimized());
        h.w().showMinimized();
        QTRY_VERIFY(h.w().isMinimized());
        h.w().OnTimer(schedule::ui::kHideTimerId);
        menu->actions().at(1)->trigger();  // Exit: a close request, as the menu's
        QTRY_COMPARE(h.quits, 1);
    }

    void hideIconNeverHidesTheWindowWhileOneOfItsDialogsIsOpen() {
        Harness h("HideIcon=1\n");
        h.Start({});
        // The starting values are the ones that fail, so the test cannot pass if the dialog never
        // opened and the code inside was never run.
        bool hidden = true;
        bool timerRuns = false;
        WhenModalOpens(&h.scope, [&](QWidget* settings) {
            h.w().showMinimized();
            h.w().OnTimer(schedule::ui::kHideTimerId);  // ten seconds later
            hidden = !h.w().isVisible();
            timerRuns = h.w().Timers().IsRunning(schedule::ui::kHideTimerId);
            // reject() is called by name, as all that is at hand here is a plain QWidget.
            QMetaObject::invokeMethod(settings, "reject");
        });
        h.w().OnCommand(res::kCmdSettings);
        QVERIFY(!hidden);
        QVERIFY(timerRuns);  // to hide the window once the dialog has closed
        QVERIFY(h.w().isMinimized());
        // The same tick, now with no dialog open, hides the window that it had to leave alone a
        // moment ago.
        h.w().OnTimer(schedule::ui::kHideTimerId);
        QVERIFY(!h.w().isVisible());
        QVERIFY(!h.w().Timers().IsRunning(schedule::ui::kHideTimerId));

        // A dialog that opens while the window is hidden comes back with it.
        bool windowBack = false;
        bool dialogBack = false;
        WhenModalOpens(&h.scope, [&](QWidget* settings) {
            // The dialog is minimised too, so that restoring the window alone would not be enough:
            // the tray click has to bring back both.
            settings->showMinimized();
            emit h.w().Tray()->activated(QSystemTrayIcon::Trigger);
            windowBack = h.w().isVisible() && !h.w().isMinimized();
            dialogBack = settings->isVisible() && !settings->isMinimized();
            QMetaObject::invokeMethod(settings, "reject");
        });
        h.w().OnCommand(res::kCmdSettings);
        QVERIFY(windowBack);
        QVERIFY(dialogBack);
    }

    void hideIconKeepsAWindowRestoredInTimeOrWithoutATray() {
        Harness h("HideIcon=1\n");
        h.Start({});
        h.w().showMinimized();
        QTRY_VERIFY(h.w().isMinimized());
        // Restored before the tick comes. The tick must then leave the window alone and end the
        // timer.
        h.w().showNormal();
        h.w().OnTimer(schedule::ui::kHideTimerId);
        QVERIFY(h.w().isVisible());
        QVERIFY(!h.w().Timers().IsRunning(schedule::ui::kHideTimerId));

        // Minimising starts the timer even without a tray, but the tick must not hide the window,
        // as there would be no icon to bring it back with.
        h.trayAvailable = false;
        h.w().showMinimized();
        QTRY_VERIFY(h.w().Timers().IsRunning(schedule::ui::kHideTimerId));
        h.w().OnTimer(schedule::ui::kHideTimerId);
        QVERIFY(h.w().isVisible());
        QVERIFY(h.w().isMinimized());
    }

    void helpCommandsOpenTheHelpWindowAndDestructionClosesIt() {
        Harness h;
        h.Start({});
        // Stays false until the first help command.
        QVERIFY(!h.w().HelpUsed());
        h.w().OnCommand(res::kCmdHelpContents);
        QVERIFY(h.w().HelpUsed());
        QVERIFY(h.w().Help().Window() && h.w().Help().Window()->isVisible());
        QCOMPARE(h.w().Help().Window()->windowTitle(), QString("Schedule Help"));
        // The keywords are read straight from the help file and serve below as the expected
        // content of the search list.
        const QStringList keywords = platform::HelpViewer::Keywords(schedule::ui::kHelpFile);
        QVERIFY(keywords.contains("Edit..."));
        QVERIFY(keywords.contains("Hide Icon"));

        QStringList listed;
        // If the dialog has no list, `listed` stays empty and the comparison below fails, rather
        // than the test crashing.
        WhenModalOpens(&h.scope, [&](QWidget* modal) {
            if (auto* list = modal->findChild<QListWidget*>())
                for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
            static_cast<QDialog*>(modal)->reject();
        });
        h.w().OnCommand(res::kCmdHelpSearch);  // the empty partial key lists every keyword
        QCOMPARE(listed, keywords);

        // How to Use Help, then its Contents button: back to the program's help.
        h.w().OnCommand(res::kCmdHelpOnHelp);
        // The browser is looked up once and used for both pages, because the one window shows the
        // other help text in place.
        auto* browser = h.w().Help().Window()->findChild<QTextBrowser*>();
        QVERIFY(browser->toPlainText().contains("How to Use Help"));
        ClickButton(h.w().Help().Window(), "Contents");
        QVERIFY(browser->toPlainText().contains("Schedule starts programs"));

        // The entry dialog's keyword is shown at once, without the search list.
        bool searchListed = false;
        // This wait is meant to find nothing. Had a search dialog opened, ShowSearch() would not
        // have returned before it was cancelled here, so the flag is settled when it is checked.
        WhenModalOpens(&h.scope, [&](QWidget* modal) {
            searchListed = true;
            static_cast<QDialog*>(modal)->reject();
        });
        h.w().Help().ShowSearch(schedule::ui::kHelpFile, "Edit...");
        QVERIFY(!searchListed);

        h.w().close();
        // Closing the main window takes the help window along, though not necessarily at once,
        // hence the repeated check.
        QTRY_VERIFY(!h.w().Help().Window());
    }

    void fileDialogsWithTheProgramsFiltersAndFolders() {
        Harness h("", Harness::Boxes::Fake, Harness::FileDialogs::Qt);
        h.Start({});
        QStringList filters;
        QString suffix;
        // Typed without an extension, so that the file's final name shows whether the default
        // suffix was added.
        const QString typed = QString::fromStdString((h.dir / "typed").string());
        QString refusal;
        // A name in a missing folder is refused; the dialog comes again.
        WhenModalOpens(&h.scope, [&](QWidget* modal) {
            // The handlers are nested in the order of the events: the file dialog, the refusal on
            // top of it, then the file dialog again. Each arms the next wait just before the step
            // that leads there.
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            // Offscreen there is no desktop dialog: Qt's own, with its name box.
            QVERIFY(!dialog->testOption(QFileDialog::DontUseNativeDialog));
            QVERIFY(dialog->findChild<QLineEdit*>("fileNameEdit"));
            WhenModalOpens(&h.scope, [&](QWidget* box) {
                refusal = qobject_cast<QMessageBox*>(box)->text();
                // Armed before OK is clicked: while the box is up its timer has no turn, and once
                // the box has closed the active dialog is the file dialog again.
                WhenModalOpens(&h.scope, [&](QWidget* again) { Choose(again, typed); });
                ClickButton(box, "OK");
            });
            Choose(dialog, QString::fromStdString((h.dir / "missing" / "x.PLX").string()));
        });
        // The whole exchange above runs inside this call, and the values it collected are complete
        // on return.
        h.w().OnCommand(res::kCmdSaveAs);
        QVERIFY(refusal.contains("does not exist"));
        QCOMPARE(filters, QStringList({"Schedule Files (*.plx *.PLX)", "All Files (*)"}));
        QCOMPARE(suffix, QString("PLX"));
        QCOMPARE(h.w().File().szFileName, (typed + ".PLX").toStdString());
        // An empty schedule is saved as its version line alone.
        QCOMPARE(testing_support::ReadFile(h.dir / "typed.PLX"), std::string("Version=4.0\r\n"));

        // In a folder of its own, so that the folder last chosen from can be told apart from the
        // first schedule's folder.
        const auto other =
            h.dir.Write("elsewhere/other.plx",
                        "Version=4.0\r\n" + Line(kNow + 60, 'O', "/bin/a", "A") + "\r\n");
        h.dir.Write("notes", "no extension");
        QString startName;
        QString startFolder;
        bool allListed = false;
        WhenModalOpens(&h.scope, [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            filters = dialog->nameFilters();
            startFolder = dialog->directory().absolutePath();
            startName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            // "All Files" lists names without a dot as well.
            dialog->setDirectory(QString::fromStdString(h.dir.Path().string()));
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            // Setting the index in code does not send the signals that a user's choice does, so
            // these are emitted by hand; the dialog changes its filter on them.
            types->setCurrentIndex(1);  // as the user's choice does
            emit types->activated(1);
            emit types->textActivated(types->currentText());
            auto* model = dialog->findChild<QFileSystemModel*>();
            const QModelIndex folder = model->index(dialog->directory().absolutePath());
            // QFileSystemModel reads a folder in the background, so "notes" may appear only some
            // time after the filter has changed.
            auto lists = [&] {
                for (int row = 0; row < model->rowCount(folder); ++row)
                    if (model->index(row, 0, folder).data() == "notes") return true;
                return false;
            };
            // Gives up after about five seconds; `allListed` then stays false and the test fails
            // instead of hanging.
            for (int waited = 0; waited < 5000 && !lists(); waited += 20) QTest::qWait(20);
            allListed = lists();
            // A full path, so it is opened whatever folder the dialog shows at the moment.
            Choose(dialog, QString::fromStdString(other.string()));
        });
        h.w().OnCommand(res::kCmdOpen);
        QCOMPARE(filters, QStringList({"Schedule Files (*.plx *.PLX)", "All Files (*)"}));
        // Open begins with the pattern in its name box, not with a file's name.
        QCOMPARE(startName, QString("*.PLX"));
        // Open starts in the open schedule's folder.
        QCOMPARE(startFolder, QString::fromStdString(h.dir.Path().string()));
        QVERIFY(allListed);
        QCOMPARE(h.w().File().szFileName, other.string());
        QCOMPARE(h.Rows(), 1);

        // Without a schedule file, in the folder last chosen from.
        h.w().OnCommand(res::kCmdNew);
        QVERIFY(h.w().File().szFileName.empty());
        for (const int command : {res::kCmdOpen, res::kCmdSaveAs}) {
            // Cleared for each command, so the folder found by Open cannot pass for that of Save
            // As.
            startFolder.clear();
            WhenModalOpens(&h.scope, [&](QWidget* modal) {
                startFolder = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
                QMetaObject::invokeMethod(modal, "reject");
            });
            h.w().OnCommand(command);
            QCOMPARE(startFolder, QString::fromStdString(other.parent_path().string()));
        }
    }

    void deleteRemovesTheLineStillSelectedAfterTicksInItsQuestion() {
        Harness h;
        h.Start({Line(kNow + 10, 'O', "/bin/fires", "Fires"),
                 Line(kNow + 20, 'D', "/bin/selected", "Selected"),
                 Line(kNow + 900, 'O', "/bin/stays", "Stays")});
        h.Select(1);
        // The hide timer's tick goes to the dispatcher too; the check timer is
        // stopped while Delete asks.
        h.fakeBoxes.whileOpen = [&](const auto&) {
            // At 15 seconds the first entry is due and the selected one, at 20, is not. The first
            // runs and leaves the list, so the selected entry moves from row 1 to row 0 while the
            // question is open. A Delete that remembered row 1 would now remove "Stays".
            h.clock.Set(kNow + 15);
            h.w().OnTimer(schedule::ui::kHideTimerId);
            QVERIFY(h.InStep());
        };
        h.fakeBoxes.replies = {MbResult::Yes};
        h.w().OnCommand(res::kCmdDelete);
        QCOMPARE(h.shell.Files(), std::vector<std::string>{"/bin/fires"});
        // Of three entries one ran and one was deleted.
        QCOMPARE(h.Rows(), 1);
        QVERIFY(h.Text(0).endsWith(" Stays"));
        QVERIFY(h.InStep());
        QCOMPARE(h.w().Runs().CurrentEntry().szCommand, std::string("/bin/stays"));
    }

    void ticksInsideARealBoxLeaveTheListsInStep() {
        // Time=1 makes the check timer tick every 10 ms. Only a real box has an event loop in
        // which those ticks can arrive, so the fake ones would not do here.
        Harness h("Time=1\n", Harness::Boxes::Real);
        h.Start({Line(kNow + 5, 'O', "/bin/once", "Once"),
                 Line(kNow + 6, 'M', "/bin/minute", "Minute"),
                 Line(kNow + 900, 'O', "/bin/later", "Later")});
        h.w().File().bChanged = true;
        bool stepInside = false;
        QString boxText;
        WhenModalOpens(&h.scope, [&](QWidget* modal) {
            boxText = qobject_cast<QMessageBox*>(modal)->text();
            // Both early entries fall due at once. The clock then stands still, so the minute
            // entry, once booked again, does not run a second time.
            h.clock.Set(kNow + 10);  // the check timer fires every 10 ms meanwhile
            for (int waited = 0; waited < 20000 && h.shell.calls.size() < 2; waited += 10)
                QTest::qWait(10);
            // Judged while the box is still open, since that is when the lists could drift apart;
            // it is judged again after the command has returned.
            stepInside = h.InStep() && h.shell.calls.size() == 2;
            // Cancel gives up the Open command, so the schedule on screen is still the one loaded
            // at the start.
            ClickButton(modal, "Cancel");
        });
        h.w().OnCommand(res::kCmdOpen);
        QCOMPARE(boxText, QString("Changes have been made.  Save changes?"));
        QVERIFY(stepInside);
        QVERIFY(h.InStep());
        QCOMPARE(h.Rows(), 2);  // the minute entry booked again, the later one
        QCOMPARE(h.shell.calls.size(), 2u);
    }

    // Configure > Run History shows the run log, newest first: Test Entry's
    // results, and a timed failure with the line of the entry it removed.
    void runHistoryShowsTestEntryAndTimedLaunches() {
        Harness h;
        // The fake shell answers by program name; this program fails both when tested and when its
        // time comes.
        h.shell.results["/bin/gone"] = platform::kShellFileNotFound;
        h.Start({Line(kNow + 60, 'O', "/bin/fine", "Fine"),
                 Line(kNow + 120, 'D', "/bin/gone", "Gone")});
        for (const int row : {0, 1}) {
            h.Select(row);
            h.w().OnCommand(res::kCmdTestEntry);
        }
        // Only the failing entry brings up a box; the one that starts says nothing.
        QCOMPARE(h.fakeBoxes.shown.size(), 1u);
        QVERIFY(!h.w().Action(res::kCmdRunHistory)->text().isEmpty());
        QVERIFY(h.Enabled(res::kCmdRunHistory));
        h.w().OnCommand(res::kCmdRunHistory);
        schedule::ui::RunHistoryWindow* history = h.w().History();
        QVERIFY(history && history->isVisible());
        // Two tests gave two records. Row 1 was tested last, so "Gone" comes first.
        QCOMPARE(history->Table()->model()->rowCount(), 2);
        QCOMPARE(history->Record(0).name, std::string("Gone"));
        QCOMPARE(history->Record(0).what, std::string("File not found"));
        QCOMPARE(history->Record(0).entryLine, std::string());  // Test Entry removes nothing
        QCOMPARE(history->Record(1).what, std::string("started"));

        // Both entries are due by now, so two more records make four.
        h.clock.Set(kNow + 120);  // the timed run fails and removes the entry
        h.w().OnTimer(schedule::kCheckTimerId);
        // The open history window picks up new records by itself, with some delay, so the count is
        // awaited.
        QTRY_COMPARE_WITH_TIMEOUT(history->Table()->model()->rowCount(), 4, 10000);
        // The removed entry's line is recorded in the form a schedule file has, so the entry can
        // be put back from it.
        QCOMPARE(history->Record(0).entryLine, Line(kNow + 120, 'D', "/bin/gone", "Gone"));
        // "Fine" was due a minute earlier and ran first, so it stands below "Gone".
        QCOMPARE(history->Record(1).name, std::string("Fine"));
    }

    // The check timer's own tick opens the failure box; the same timer goes on
    // firing inside it, so entries due later run before the box is answered.
    // A second failure meanwhile waits: its box opens once the first is closed,
    // never on top of it.
    void theCheckTimerFiresInsideTheDispatchersOwnBox() {
        Harness h("Time=1\n", Harness::Boxes::Real);
        // Two different results, so the two boxes can be told apart by their first line.
        h.shell.results = {{"/bin/missing", platform::kShellFileNotFound},
                           {"/bin/gone", platform::kShellPathNotFound}};
        h.Start({Line(kNow + 5, 'D', "/bin/missing", "Fails"),
                 Line(kNow + 8, 'O', "/bin/good", "Good"),
                 Line(kNow + 9, 'O', "/bin/gone", "Fails too"),
                 Line(kNow + 900, 'O', "/bin/later", "Later")});
        QStringList texts;
        std::vector<std::string> ranWhileFirstOpen;
        int openWithSecond = 0;
        bool answered = false;
        // The inner wait is given `first` to pass over. That box is still the active one while the
        // entries below run, and without it the inner handler would take it for the second.
        WhenModalOpens(&h.scope, [&](QWidget* first) {
            texts << qobject_cast<QMessageBox*>(first)->text();
            WhenModalOpens(
                &h.scope,
                [&](QWidget* second) {
                    texts << qobject_cast<QMessageBox*>(second)->text();
                    openWithSecond = OpenMessageBoxes();
                    ClickButton(second, "OK");
                    answered = true;
                },
                first);
            // All three early entries are due now. The first has already been launched, so the
            // other two have to run from ticks inside its open box.
            h.clock.Set(kNow + 9);
            if (!QTest::qWaitFor([&] { return h.shell.calls.size() >= 3; }, 10000))
                qWarning("not all ran");
            // Taken before the box is answered, so it holds just what ran while it was open.
            ranWhileFirstOpen = h.shell.Files();
            ClickButton(first, "OK");
        });
        // The clock moves only once the waits are armed. No command is given: the window's own
        // timer finds the entry due and opens the box.
        h.clock.Set(kNow + 5);
        QVERIFY(QTest::qWaitFor([&] { return answered; }, 20000));
        QCOMPARE(texts,
                 QStringList({"File not found\n\nEntry: Fails\nCommand line: /bin/missing",
                              "Path was not found\n\nEntry: Fails too\nCommand line: /bin/gone"}));
        // The failed launch of the third entry is already in this list although its message has
        // not been shown yet.
        QCOMPARE(ranWhileFirstOpen,
                 (std::vector<std::string>{"/bin/missing", "/bin/good", "/bin/gone"}));
        QCOMPARE(openWithSecond, 1);
        QVERIFY(h.InStep());
        // Both failed entries were removed and "Good" ran its one time, which leaves one of four.
        QCOMPARE(h.Rows(), 1);
        QVERIFY(h.Text(0).endsWith(" Later"));
    }

    // Thousands of entries failing in one second: ticks go on inside the first
    // failure box and launch them all, but no box opens inside it; once it is
    // closed, one box says how many more failed and where to read them. The
    // stack stays flat however many fail.
    void thousandsOfFailuresShowTwoBoxesOneAtATime() {
        constexpr std::size_t kFailing = 3000;
        Harness h("Time=1\n", Harness::Boxes::Real);
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < kFailing; ++i) {
            const std::string program = "/bin/missing-" + std::to_string(i);
            h.shell.results[program] = platform::kShellFileNotFound;
            // Every entry is due in the same second, and each has a program of its own that the
            // fake shell fails to find.
            lines.push_back(Line(kNow + 5, 'D', program, "Fails " + std::to_string(i)));
        }
        // One entry that is not due, to show that only the failed ones are removed.
        lines.push_back(Line(kNow + 900, 'O', "/bin/later", "Later"));
        h.Start(lines);

        // Watches every loop, the innermost included: boxes open, the stack's
        // depth; answers the top box once every entry has been launched.
        const auto* base = static_cast<const char*>(__builtin_frame_address(0));
        int mostOpen = 0;
        std::ptrdiff_t deepest = 0;
        QStringList texts;
        // A repeating timer in place of WhenModalOpens, which stops after its first dialog. This
        // one goes on firing in whichever event loop is innermost and so sees how deep they lie.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const auto* frame = static_cast<const char*>(__builtin_frame_address(0));
            // The stack grows towards lower addresses, so the distance from the test's own frame
            // to this one is the depth in use. It would grow with each box opened inside another.
            deepest = std::max(deepest, base - frame);
            mostOpen = std::max(mostOpen, OpenMessageBoxes());
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No box is answered before all 3000 launches have been made, so the first stays open
            // for the whole run and any box opened inside it would be counted.
            if (!box || !box->isVisible() || h.shell.calls.size() < kFailing) return;
            texts << box->text();
            ClickButton(box, "OK");
        });
        watch.start();
        h.clock.Set(kNow + 5);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // An answered box alone is not the end, as the second opens after the first; the
                // wait goes on until no box is left.
                return h.shell.calls.size() == kFailing && !texts.isEmpty() &&
                       OpenMessageBoxes() == 0;
            },
            120000));
        qInfo("%d failure boxes shown, at most %d open at once; deepest stack %td bytes",
              static_cast<int>(texts.size()), mostOpen, deepest);
        QCOMPARE(mostOpen, 1);
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts[0].startsWith("File not found\n\nEntry: Fails "));
        // The first box covers one failure, so the second speaks of 2999.
        QCOMPARE(texts[1], QString("%1 more launches failed while a failure message was open. "
                                   "Their entries have been removed from the schedule.\n\nEach "
                                   "one is in the run log, %2, and under Configure > Run History.")
                               .arg(kFailing - 1)
                               .arg(QString::fromStdString(h.runLog.File().string())));
        // A limit of one MiB: a few nested loops stay far below it, while a loop for each of 3000
        // failures would not.
        QVERIFY2(deepest < 1024 * 1024, qPrintable(QString::number(deepest)));
        QCOMPARE(h.Rows(), 1);
        QVERIFY(h.InStep());
        // Every one is in the run log with its line, to be put back.
        int removed = 0;
        // Lines that do not parse are passed over. Only failures that carry their entry's line are
        // counted, and there must be one for each entry, including those that got no box of their
        // own.
        for (const auto& line : platform::ReadRunLogTail(h.runLog.File(), 1 << 24)) {
            const auto record = platform::ParseRunLogLine(line);
            if (record && record->what == "File not found" && !record->entryLine.empty()) ++removed;
        }
        QCOMPARE(removed, static_cast<int>(kFailing));
    }
};

// Makes the QApplication and then runs the tests. The generated .moc file is included after it
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
