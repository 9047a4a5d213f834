// linefall's window on Qt's offscreen platform: the panel's colours and
// text, clicks, F1, the tick that hangs up, the icons.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTextBrowser>

#include "linefall/ui/countdown_panel.h"

using linefall::CountdownPanel;
using linefall::Settings;

namespace {

// Every field other than these two keeps its Settings default. The total is in seconds, so 600
// shows as 00:10:00.
Settings Total(int seconds, bool exitWhenDone = false) {
    Settings s;
    s.nTimeTotal = seconds;
    s.bExitWhenDone = exitWhenDone;
    return s;
}

// Renders the widget into an image and samples the middle column, four rows above the bottom edge:
// row 56 of a panel 60 high. The sample has to land on plain background, so a layout that draws
// text down there would break the colour checks.
QColor PanelColour(QWidget& panel) {
    return panel.grab().toImage().pixelColor(panel.width() / 2, panel.height() - 4);
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and a failed check returns from that slot
// at once. The panel tests build their own clock and panel, so no countdown carries over from one
// to the next.
class WindowTest : public QObject {
    Q_OBJECT
  private slots:
    void startsOnWithTheTimeLeftAndStaysWithoutATray() {
        platform::SetClock clock(1000);
        CountdownPanel panel(Total(600), clock, [] {});
        panel.Start();
        QCOMPARE(panel.windowTitle(), QString("Linefall is ON  00:10:00"));
        QVERIFY(panel.width() >= 150 && panel.height() == 60);
        QCOMPARE(PanelColour(panel), QColor(0, 255, 0));
        QCOMPARE(panel.TrayIcon().toolTip(), QString("Linefall is ON  00:10:00"));
        // Offscreen there is no tray, so minimising must not hide the window.
        QVERIFY(!panel.HasTray());
        // Runs the event loop briefly, so that a hide queued by the minimising would have happened
        // before visibility is checked.
        QTest::qWait(50);
        QVERIFY(panel.isVisible());
        QVERIFY(panel.isMinimized());
    }

    void aClickSwitchesOffAndOnAgain() {
        platform::SetClock clock(1000);
        CountdownPanel panel(Total(600), clock, [] {});
        panel.Start();
        panel.showNormal();
        // The clock moves only when told to, which makes the remaining time exact: 600 - 30 = 570
        // seconds, or 00:09:30.
        clock.Advance(30);
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(75, 30));
        QCOMPARE(panel.windowTitle(), QString("Linefall is OFF  00:09:30"));
        QCOMPARE(PanelColour(panel), QColor(255, 0, 0));
        QVERIFY(!panel.State().bOn);
        // No time passes between the two clicks, so switching on again must resume from 00:09:30
        // and not go back to the full 00:10:00.
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(75, 30));
        QCOMPARE(panel.windowTitle(), QString("Linefall is ON  00:09:30"));
        QCOMPARE(PanelColour(panel), QColor(0, 255, 0));
    }

    void f1OpensTheHelpAndClosingTheWindowClosesIt() {
        platform::SetClock clock(1000);
        CountdownPanel panel(Total(600), clock, [] {});
        panel.Start();
        panel.showNormal();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QTest::keyClick(&panel, Qt::Key_F1);
        QWidget* help = panel.Help().Window();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QString("Linefall Help"));
        auto* text = help->findChild<QTextBrowser*>();
        QVERIFY(text->toPlainText().contains("Starting Linefall"));
        QVERIFY(platform::HelpViewer::Keywords(linefall::kHelpFile).contains("Settings"));
        QVERIFY(panel.State().bHelpShown);
        panel.close();
        // Polls instead of checking once, because the help window may go away only after further
        // events have been processed.
        QTRY_VERIFY(!panel.Help().Window());
    }

    void spaceAndEnterSwitchAsAClickAndAssistiveTechnologyReadsThePanel() {
        platform::SetClock clock(1000);
        CountdownPanel panel(Total(600), clock, [] {});
        panel.Start();
        panel.showNormal();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        // The same interface is kept and asked again after the switch, so its name and description
        // must follow the panel's current state.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&panel);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::Button);
        QCOMPARE(read->text(QAccessible::Name), QString("Click here to stop\nF1 for Help"));
        QCOMPARE(read->text(QAccessible::Description), QString("Linefall is ON  00:10:00"));

        clock.Advance(30);
        QTest::keyClick(&panel, Qt::Key_Space);
        QVERIFY(!panel.State().bOn);
        QCOMPARE(panel.windowTitle(), QString("Linefall is OFF  00:09:30"));
        QCOMPARE(PanelColour(panel), QColor(255, 0, 0));
        QCOMPARE(read->text(QAccessible::Name), QString("Click here to start\nF1 for Help"));
        QCOMPARE(read->text(QAccessible::Description), QString("Linefall is OFF  00:09:30"));
        QTest::keyClick(&panel, Qt::Key_Return);
        QVERIFY(panel.State().bOn);
        // The keypad's Enter is a different key code from Return, so it is tried separately. The
        // panel goes off with Space, on with Return and off again here.
        QTest::keyClick(&panel, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!panel.State().bOn);
        // An unrelated key must leave the panel off; had it acted as a switch, bOn would now be
        // true.
        QTest::keyClick(&panel, Qt::Key_A);
        QVERIFY(!panel.State().bOn);
        // Pressing it through assistive technology is a click too.
        QVERIFY(read->actionInterface());
        read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(panel.State().bOn);
    }

    void theTimersTickHangsUpWhenNoTimeIsLeft() {
        platform::SetClock clock(1000);
        // Declared before the panel because the callback holds a reference to it; locals are
        // destroyed in reverse order, so the counter outlives the panel.
        int hangUps = 0;
        CountdownPanel panel(Total(5), clock, [&hangUps] { ++hangUps; });
        panel.Start();
        clock.Advance(5);
        QTRY_COMPARE_WITH_TIMEOUT(hangUps, 1, 3000);  // the next tick of the 1-second timer
        // After hanging up, the panel stays on and the countdown is back at its full 5 seconds.
        // The clock stands still from here, so a later tick cannot change the title.
        QCOMPARE(panel.windowTitle(), QString("Linefall is ON  00:00:05"));
    }

    // The warning that nothing can be hung up shows in a pale band below the
    // panel's text, whole: the window grows to hold it, and assistive
    // technology reads it after the time left.
    void aWarningShowsWholeInTheWindow() {
        platform::SetClock clock(1000);
        CountdownPanel panel(Total(600), clock, [] {});
        panel.Start();
        panel.showNormal();
        const QImage before = panel.grab().toImage();
        const QString warning =
            "NetworkManager did not answer; unless it does when the time is up, no connection "
            "of the types gsm,cdma,pppoe,bluetooth,adsl can be hung up.";
        panel.State().WarnNothingToHangUp(warning.toStdString());
        QVERIFY(panel.height() > before.height());
        // Only the height may grow, so the long warning has to wrap within the existing width.
        QCOMPARE(panel.width(), before.width());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&panel);
        QCOMPARE(read->text(QAccessible::Description), "Linefall is ON  00:10:00\n" + warning);
        QCOMPARE(panel.TrayIcon().toolTip(), "Linefall is ON  00:10:00\n" + warning);

        // The band: pale yellow rows with dark text on them, all above the
        // panel's bottom edge, none before the warning came.
        const QImage image = panel.grab().toImage();
        const QColor pale(255, 255, 192);
        int bandRows = 0, inkRows = 0, lastBandRow = -1;
        for (int y = 0; y < image.height(); ++y) {
            bool band = false, ink = false;
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                band = band || c == pale;
                // Dark pixels within about 8 columns of either side are ignored, so that an edge
                // or frame is not counted as text.
                ink = ink || (c.lightness() < 100 && x > 8 && x < image.width() - 8);
            }
            if (band) {
                ++bandRows;
                lastBandRow = y;
                if (ink) ++inkRows;
            }
        }
        // A missing band fails here with zero ink rows, before lastBandRow, still -1, could pass
        // the next check.
        QVERIFY2(inkRows >= QFontMetrics(panel.font()).height(),
                 qPrintable(QString("%1 rows of text in a band of %2").arg(inkRows).arg(bandRows)));
        // At least two rows must remain below the band: in an image 100 high, its last row may be
        // 97 at most.
        QVERIFY(lastBandRow < image.height() - 2);
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) QVERIFY(before.pixelColor(x, y) != pale);
    }

    void theIconsAreTelephonesInGreenAndRed() {
        const QImage on = linefall::LoadIconResource("LINEFALL_ON").pixmap(32).toImage();
        const QImage off = linefall::LoadIconResource("LINEFALL_OFF").pixmap(32).toImage();
        const QImage app = linefall::LoadIconResource("LINEFALLICON").pixmap(32).toImage();
        // QIcon does not scale a pixmap up beyond its source, so a full 32 by 32 result shows that
        // the icon holds an image at least that large.
        QCOMPARE(on.size(), QSize(32, 32));
        QVERIFY(!app.isNull());
        // Inside the telephone's body, left of the dial.
        const QColor green = on.pixelColor(9, 24), red = off.pixelColor(9, 24);
        // Thresholds instead of exact values leave room for shading; a failure prints the colour
        // found.
        QVERIFY2(green.green() > 150 && green.red() < 80, qPrintable(green.name()));
        QVERIFY2(red.red() > 150 && red.green() < 80, qPrintable(red.name()));
        // The corner must be fully transparent, so the icon has no solid square behind it.
        QCOMPARE(on.pixelColor(0, 0).alpha(), 0);
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
