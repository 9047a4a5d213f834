// The countdown: settings-file name, settings and switches, the time left,
// the ON/OFF state and what ticks, clicks and tray actions do; start-up.

#include "linefall/core/countdown.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <map>
#include <vector>

#include "tests/support/fake_boxes.h"
#include "tests/support/temp_folder.h"

using linefall::Countdown;
using linefall::IDT_COUNTDOWN;
using linefall::Settings;
using linefall::TrayAction;
using linefall::TrayMouse;
using testing_support::EnvGuard;
using testing_support::FakeBoxes;
using testing_support::TempFolder;

namespace {

// Drives Countdown and StartUp with a settable clock and with timers and a window that just record
// what they are told, so no real time passes. Tests advance the clock and then deliver the timer
// event by hand; Countdown works out the time left from the clock, refreshes title and tray tip,
// and calls the closer once the deadline is reached. OnCreate is what starts a countdown with a
// positive total. The tests of switches and settings call the parsers directly; StartUp combines
// both and then hangs up at once, hands back settings for the window, or refuses with a box.
class FakeTimers final : public platform::Timers {
  public:
    // Starting an id that already runs replaces its period and still counts as a start, so starts
    // shows how often the timer was armed while running keeps one entry for each id.
    bool Start(int id, std::uint32_t periodMs) override {
        running[id] = periodMs;
        ++starts;
        return true;
    }
    void Stop(int id) override { running.erase(id); }
    bool Running(int id) const { return running.count(id) != 0; }

    std::map<int, std::uint32_t> running;
    int starts = 0;
};

struct TrayCall {
    TrayAction action;
    bool on;
    std::string tip;
};

// Its fields are written by the tests as well as read: visible and hasTray are set by hand to
// prepare a situation. A title still at "Linefall" shows that no countdown has written to it.
class FakeWindow final : public linefall::CountdownWindow {
  public:
    void SetTitle(const std::string& t) override { title = t; }
    std::string Title() const override { return title; }
    void Invalidate() override { ++paints; }
    void Tray(TrayAction action, bool on, const std::string& tip) override {
        tray.push_back({action, on, tip});
    }
    bool HasTray() const override { return hasTray; }
    void ShowWarning(const std::string& text) override { warning = text; }
    void ShowNormal() override { visible = true; }
    void Hide() override { visible = false; }
    void OpenHelp() override { helpOpen = true; }
    void CloseHelp() override { helpOpen = false; }
    void Quit() override { ++quits; }

    std::string title = "Linefall";
    std::vector<TrayCall> tray;
    std::string warning;
    bool hasTray = true;
    bool visible = true;
    bool helpOpen = false;
    int paints = 0;
    int quits = 0;
};

// countdown stands last because it is built from the clock, the timers and the window. The
// callback takes the place of the closer: it counts the call first and then runs duringHangUp,
// where a test puts what happens while the closer's box is open.
struct CountdownFixture {
    platform::SetClock clock{837727431};
    FakeTimers timers;
    FakeWindow window;
    int hangUps = 0;
    std::function<void()> duringHangUp;
    Countdown countdown;

    explicit CountdownFixture(int total = 600, bool exitWhenDone = true, int update = 1)
        : countdown(MakeSettings(total, exitWhenDone, update), clock, timers, window, [this] {
              ++hangUps;
              if (duringHangUp) duringHangUp();
          }) {}

    static Settings MakeSettings(int total, bool exitWhenDone, int update) {
        Settings s;
        s.nTimeTotal = total;
        s.bExitWhenDone = exitWhenDone;
        s.nUpdate = update;
        return s;
    }
    // The clock moves before the event, so the handler sees the new time. Tick(1799) is one event
    // after a long gap, not 1799 events, and Tick(0) is an event with no time passed.
    void Tick(std::int64_t seconds = 1) {
        clock.Advance(seconds);
        countdown.OnTimer(IDT_COUNTDOWN);
    }
};

}  // namespace

// The first ".exe" in either case, wherever it stands in the path, is where the name is cut and
// ".INI" added; that is why a folder such as "Old.Exe.Files" or "linefall.exec" takes the rest of
// the path with it. Without one, ".ini" is appended. An empty name gives no file name.
TEST(SettingsFileName, CutAtExeOrAppended) {
    struct Row {
        const char* program;
        const char* expected;
    } rows[] = {
        {"/usr/local/bin/linefall", "/usr/local/bin/linefall.ini"},
        {"C:\\TOOLS\\LINEFALL.EXE", "C:\\TOOLS\\LINEFALL.INI"},
        {"/opt/tools/linefall.exe", "/opt/tools/linefall.INI"},
        {"/opt/Old.Exe.Files/bin/linefall", "/opt/Old.INI"},  // the first ".EXE" counts
        {"/opt/linefall.exec/linefall.exe", "/opt/linefall.INI"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(linefall::SettingsFileName(row.program), std::filesystem::path(row.expected))
            << row.program;
    EXPECT_EQ(linefall::SettingsFileName(""), std::nullopt);
}

// The units are added up: /H:1/M:30 is 3600 + 1800 = 5400, and /M:-1/S:65 is -60 + 65 = 5. A time
// switch replaces the file's total, so /S:0 turns 600 into 0, while a line without one keeps it.
// Numbers may have blanks and a sign in front and end at the first other character; no digits
// count as 0. Totals too large for an int stop at its limits. /E and /L need a blank before them,
// and /LOG is taken as /L.
TEST(Switches, TimeExitAndLog) {
    struct Row {
        const char* args;
        int fileTotal;
        int total;
        bool exit;  ///< with false from the file
        bool log;
    } rows[] = {
        {"/H:1/M:30", 0, 5400, false, false},
        {"/M:10 /E", 0, 600, true, false},
        {"/E", 0, 0, false, false},  // first argument: no blank before it
        {"/L", 0, 0, false, false},
        {"/S:5 /e /l", 0, 5, true, true},
        {"/H:2 /h:5", 0, 7200, false, false},
        {"/h:5", 0, 18000, false, false},
        {"/S:0", 600, 0, false, false},
        {"/m:30", 600, 1800, false, false},
        {"", 600, 600, false, false},
        {"/M:1 /M:5", 0, 60, false, false},  // only the first occurrence
        {"/S: \t-20", 0, -20, false, false},
        {"/S:+7x", 0, 7, false, false},
        {"/S:abc", 600, 0, false, false},
        {"/M:-1/S:65", 0, 5, false, false},
        {"/H:99999999999", 0, INT_MAX, false, false},
        {"/H:-99999999999", 0, INT_MIN, false, false},
        {"/x:3 /LOG", 42, 42, false, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(linefall::TimeSwitches(row.args, row.fileTotal), row.total) << row.args;
        EXPECT_EQ(linefall::ExitSwitch(row.args, false), row.exit) << row.args;
        EXPECT_EQ(linefall::HasLogSwitch(row.args), row.log) << row.args;
    }
    EXPECT_TRUE(linefall::ExitSwitch("/M:1", true));  // no switch turns it off
}

// TakeTime receives nothing but a total, so a line with a recognised /E or /L is not handed over,
// as that switch would be lost. An empty line is handed over.
TEST(Switches, OnlyATimeIsHandedOver) {
    struct Row {
        const char* args;
        bool handsOver;
    } rows[] = {
        {"/M:30", true},     {"/H:1/M:30", true},
        {"", true},          {"/E /S:90", true},  // /E as the first argument is not seen
        {"/M:10 /E", false}, {"/M:10 /e", false},
        {"/M:10 /L", false}, {"/M:10 /l", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(linefall::HandsOverTime(row.args), row.handsOver) << row.args;
}

// The arguments are compared one by one and not as joined text, so a "--help" inside another
// argument does not count. Help wins over version in whichever order they come. Case matters, and
// /h:1 stays the hours switch.
TEST(Switches, HelpAndVersionAreWholeArguments) {
    using linefall::AskedForInfo;
    using linefall::InfoRequest;
    struct Row {
        std::vector<const char*> argv;
        InfoRequest asked;
    } rows[] = {
        {{"linefall", "--help"}, InfoRequest::Help},
        {{"linefall", "/S:0", "-h"}, InfoRequest::Help},
        {{"linefall", "--version", "--help"}, InfoRequest::Help},
        {{"linefall", "/M:5", "--version"}, InfoRequest::Version},
        {{"linefall", "/h:1"}, InfoRequest::None},
        {{"linefall", "/S:0 --help"}, InfoRequest::None},  // part of another argument
        {{"linefall", "-help", "--Help", "-H"}, InfoRequest::None},
        {{"linefall"}, InfoRequest::None},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AskedForInfo(static_cast<int>(row.argv.size()), row.argv.data()), row.asked)
            << row.argv.back();
    EXPECT_EQ(linefall::VersionText(), "linefall 4.0\n");
    const std::string usage = linefall::UsageText();
    for (const char* part : {"/H:", "/M:", "/S:", "/E", "/L", "--version", "A total of 0",
                             "$XDG_CONFIG_HOME/linefall/linefall.ini"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}

// The program name is left out and single blanks go between the arguments. The first switch thus
// has no blank before it, which is why /E or /L in that place is not seen.
TEST(Switches, ArgumentTextJoinsTheArguments) {
    const char* argv[] = {"/usr/bin/linefall", "/M:10", "/E"};
    EXPECT_EQ(linefall::ArgumentText(3, argv), "/M:10 /E");
    EXPECT_EQ(linefall::ArgumentText(1, argv), "");
}

TEST(ReadSettings, DefaultsAndValues) {
    TempFolder dir;
    const Settings none = linefall::ReadSettings(dir / "missing.ini");
    EXPECT_EQ(none.nTimeTotal, 0);
    EXPECT_TRUE(none.bExitWhenDone);
    EXPECT_EQ(none.nUpdate, 1);
    EXPECT_EQ(none.szConnectedTo, "Connected to");
    EXPECT_EQ(none.szDisconnect, "Dis&connect");
    EXPECT_EQ(none.szLogFile, "");
    EXPECT_EQ(none.szConnectionTypes, "gsm,cdma,pppoe,bluetooth,adsl");

    const auto ini = dir.Write("linefall.ini",
                               "[Settings]\r\nTimeTotal=3600\r\nExitWhenDone=0\r\nUpdate=5\r\n"
                               "LogFile=logs/lf.log\r\nConnectionTypes=tun\r\n"
                               "[Strings]\r\nConnected to=Verbunden mit\r\n"
                               "Disconnect=" +
                                   std::string(50, 'x') + "\r\n");
    const Settings s = linefall::ReadSettings(ini);
    EXPECT_EQ(s.nTimeTotal, 3600);
    EXPECT_FALSE(s.bExitWhenDone);
    EXPECT_EQ(s.nUpdate, 5);
    EXPECT_EQ(s.szConnectedTo, "Verbunden mit");
    // The 50 characters are cut to 39, as many as the closer gets when it reads a button with room
    // for 40; a longer text could not be found there.
    EXPECT_EQ(s.szDisconnect, std::string(39, 'x'));
    EXPECT_EQ(s.szConnectionTypes, "tun");
    // A relative log name is taken from the folder of the settings file, not from the working
    // directory.
    EXPECT_EQ(linefall::LogFileName(s, ini), dir / "logs/lf.log");
}

// A carriage return alone ends a line just as a line feed does. A number too large for an int
// stops at the largest one, and a negative total is passed on as it is, since refusing it is left
// to StartUp.
TEST(ReadSettings, TotalsAsTheFileMeansThem) {
    TempFolder dir;
    struct Row {
        const char* name;
        std::string bytes;
        int total;
    } rows[] = {
        {"cr-only", "[Settings]\rTimeTotal=600\rUpdate=5\r", 600},
        {"lf", "[Settings]\nTimeTotal=600\n", 600},
        {"too-large", "[Settings]\nTimeTotal=99999999999\n", 2147483647},
        {"negative", "[Settings]\nTimeTotal=-60\n", -60},
    };
    for (const auto& row : rows) {
        const Settings s = linefall::ReadSettings(dir.Write(row.name, row.bytes));
        EXPECT_EQ(s.nTimeTotal, row.total) << row.name;
    }
    EXPECT_EQ(linefall::ReadSettings(dir.Write("cr", "[Settings]\rUpdate=5\r")).nUpdate, 5);
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader
    // that opened it like a plain file would hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    EXPECT_EQ(linefall::ReadSettings(dir / "fifo.ini").nUpdate, 1) << "a FIFO gives the defaults";
}

// Each part keeps the sign of the whole: -65 is 0 hours, -1 minute and -5 seconds. The minus takes
// one of the two padded places, hence "-1" and not "-01". Hours may need more than two digits:
// 400000 is 111 * 3600 + 400, and 400 seconds are 6:40.
TEST(FormatTimeLeft, PartsCarryTheSign) {
    struct Row {
        int left;
        const char* text;
    } rows[] = {{400000, "111:06:40"}, {0, "00:00:00"},   {59, "00:00:59"},
                {3600, "01:00:00"},    {-65, "00:-1:-5"}, {-7201, "-2:00:-1"}};
    for (const auto& row : rows) {
        CountdownFixture f(row.left);
        // Set by hand because OnCreate starts nothing for the rows with a total of 0 or less.
        f.countdown.tStart = f.clock.Now();
        EXPECT_EQ(f.countdown.FormatTimeLeft(), row.text) << row.left;
    }
}

TEST(Countdown, CreationStartsOnWithTheTrayIcon) {
    CountdownFixture f(400000, true, 5);
    f.countdown.OnCreate();
    EXPECT_EQ(f.countdown.tStart, 837727431);
    EXPECT_TRUE(f.countdown.bOn);
    // Update is in seconds and the timer takes milliseconds, so 5 becomes 5000.
    EXPECT_EQ(f.timers.running.at(IDT_COUNTDOWN), 5000u);
    EXPECT_EQ(f.window.title, "Linefall is ON  111:06:40");
    ASSERT_EQ(f.window.tray.size(), 2u);  // the change inside the switch, then the add
    EXPECT_EQ(f.window.tray[0].action, TrayAction::Modify);
    EXPECT_EQ(f.window.tray[1].action, TrayAction::Add);
    EXPECT_TRUE(f.window.tray[1].on);
    EXPECT_EQ(f.window.tray[1].tip, "Linefall is ON  111:06:40");
}

// Zero is treated like a negative total: no timer, no tray icon, and a title without a time.
TEST(Countdown, NothingStartsWithoutAPositiveTotal) {
    for (int total : {0, -5}) {
        CountdownFixture f(total);
        f.countdown.OnCreate();
        EXPECT_FALSE(f.countdown.bOn);
        EXPECT_TRUE(f.timers.running.empty());
        EXPECT_TRUE(f.window.tray.empty());
        EXPECT_EQ(f.window.title, "Linefall");
    }
}

// With a total of 3 the first two ticks show 2 and 1 seconds left. The third finds none left and
// hangs up instead of refreshing, so the title keeps its last value.
TEST(Countdown, TicksRefreshUntilTheTimeIsUpThenHangUpAndEnd) {
    CountdownFixture f(3);
    f.countdown.OnCreate();
    f.Tick();
    EXPECT_EQ(f.window.title, "Linefall is ON  00:00:02");
    EXPECT_EQ(f.window.tray.back().tip, "Linefall is ON  00:00:02");
    EXPECT_EQ(f.timers.starts, 2);  // each refresh re-arms the timer
    f.Tick();
    f.Tick();
    EXPECT_EQ(f.hangUps, 1);
    EXPECT_EQ(f.window.quits, 1);
    EXPECT_EQ(f.window.title, "Linefall is ON  00:00:01");  // the last value before the deadline
    // Hanging up does not stop the timer; when the program is to stay, the later attempts depend
    // on it.
    EXPECT_TRUE(f.timers.Running(IDT_COUNTDOWN));
    f.countdown.OnTimer(99);  // another timer: nothing
    EXPECT_EQ(f.hangUps, 1);
}

// With a total of 2 the first tick leaves one second, and ticks two to five are at or past the
// deadline, which makes four calls. Five seconds have gone by then, so switching off shows 2 - 5 =
// -3.
TEST(Countdown, WithoutExitWhenDoneEveryLaterTickHangsUpUntilSwitchedOff) {
    CountdownFixture f(2, false);
    f.countdown.OnCreate();
    for (int i = 0; i < 5; ++i) f.Tick();
    EXPECT_EQ(f.hangUps, 4);
    EXPECT_EQ(f.window.quits, 0);
    f.countdown.OnLButtonDown();
    EXPECT_FALSE(f.timers.Running(IDT_COUNTDOWN));
    EXPECT_EQ(f.window.title, "Linefall is OFF  00:00:-3");
}

// Switching off stops the ticks but leaves the start alone: 10 of 100 seconds gone shows 00:01:30,
// and 155 more make it 65 seconds late. Switching on again does not hang up by itself; the next
// timer event does, even with no further time passed.
TEST(Countdown, OffKeepsTheDeadlineAndOnAfterItShowsNegativeParts) {
    CountdownFixture f(100);
    f.countdown.OnCreate();
    f.clock.Advance(10);
    f.countdown.ToggleCountdown();
    EXPECT_FALSE(f.countdown.bOn);
    EXPECT_EQ(f.window.title, "Linefall is OFF  00:01:30");
    EXPECT_FALSE(f.window.tray.back().on);
    f.clock.Advance(155);  // 65 seconds past the deadline while OFF
    f.countdown.OnLButtonDown();
    EXPECT_EQ(f.window.title, "Linefall is ON  00:-1:-5");
    EXPECT_EQ(f.hangUps, 0);
    f.Tick(0);
    EXPECT_EQ(f.hangUps, 1);
}

// The two inner ticks arrive while the first call of the closer has not returned. Both are past
// the deadline, yet they must neither call it again, which would stack up boxes, nor quit a second
// time.
TEST(Countdown, TicksInsideTheClosersBoxDoNotRunItAgain) {
    CountdownFixture f(1);
    f.countdown.OnCreate();
    f.duringHangUp = [&f] {
        f.Tick();  // the box's own loop delivers ticks
        f.Tick();
    };
    f.Tick();
    EXPECT_EQ(f.hangUps, 1);
    EXPECT_EQ(f.window.quits, 1);
    f.duringHangUp = nullptr;
    // The 0 turns bExitWhenDone off. The program stays, so the guard against nested calls has to
    // be released after each one or the second tick would do nothing.
    CountdownFixture stay(1, 0);
    stay.countdown.OnCreate();
    stay.Tick();
    stay.Tick();
    EXPECT_EQ(stay.hangUps, 2);  // after the box has closed the closer runs again
}

// The countdown keeps the warning and adds it below the time at each tray change, so the ticks and
// the switch to OFF do not wipe it out.
TEST(Countdown, AWarningGoesToTheWindowAndUnderTheTipsTime) {
    CountdownFixture f(600);
    f.countdown.OnCreate();
    const std::string warning = "NetworkManager did not answer.";
    f.countdown.WarnNothingToHangUp(warning);
    EXPECT_EQ(f.window.warning, warning);
    EXPECT_EQ(f.window.tray.back().action, TrayAction::Modify);
    EXPECT_EQ(f.window.tray.back().tip, "Linefall is ON  00:10:00\n" + warning);
    // Every refresh keeps it; the title stays the time alone.
    f.Tick();
    f.countdown.ToggleCountdown();
    EXPECT_EQ(f.window.tray.back().tip, "Linefall is OFF  00:09:59\n" + warning);
    EXPECT_EQ(f.window.title, "Linefall is OFF  00:09:59");
    // The title's part of the tip is still cut to 63 characters.
    CountdownFixture huge(INT_MAX);
    // OnCreate is not called here, so the title set by hand is not overwritten by a time. 63 of
    // its 80 characters go into the tip; the line break and the warning come after the cut and are
    // not counted in it.
    huge.window.title = std::string(80, 'x');
    huge.countdown.WarnNothingToHangUp("w");
    EXPECT_EQ(huge.window.tray.back().tip, std::string(63, 'x') + "\nw");
}

// The new total counts from the moment it is taken, whatever was left before, and switches the
// countdown on if it was off. After 1799 of the 1800 seconds a tick must not hang up; the next one
// must. Advance delivers no timer event, so even the row at 700 of 600 seconds has not hung up
// when the new time comes.
TEST(Countdown, TimeHandedOverStartsTheCountdownAgainFromNow) {
    struct Row {
        const char* edge;
        std::int64_t elapsed;  ///< seconds since the start when the time comes
        bool switchedOff;
    } rows[] = {
        {"while ON", 100, false},
        {"while OFF", 100, true},
        {"after the deadline, staying", 700, false},
    };
    for (const auto& row : rows) {
        CountdownFixture f(600, false);
        f.countdown.OnCreate();
        if (row.switchedOff) f.countdown.ToggleCountdown();
        f.clock.Advance(row.elapsed);
        EXPECT_TRUE(f.countdown.TakeTime(1800)) << row.edge;
        EXPECT_TRUE(f.countdown.bOn) << row.edge;
        EXPECT_TRUE(f.timers.Running(IDT_COUNTDOWN)) << row.edge;
        EXPECT_EQ(f.window.title, "Linefall is ON  00:30:00") << row.edge;
        EXPECT_EQ(f.window.tray.back().tip, "Linefall is ON  00:30:00") << row.edge;
        const int hangUps = f.hangUps;
        f.Tick(1799);
        EXPECT_EQ(f.hangUps, hangUps) << row.edge;
        f.Tick();
        EXPECT_EQ(f.hangUps, hangUps + 1) << row.edge;
    }
    // Nothing to count down: refused, nothing changes.
    CountdownFixture f(600);
    f.countdown.OnCreate();
    f.clock.Advance(10);
    for (int total : {0, -60}) EXPECT_FALSE(f.countdown.TakeTime(total)) << total;
    // 600 less the 10 seconds gone: the refused totals have changed neither the start nor the
    // total.
    EXPECT_EQ(f.countdown.SecondsLeft(), 590);
}

// The new time comes in while the closer is still running. When it returns, 60 seconds are left
// again, so the exit that bExitWhenDone asks for must not follow; a decision to quit made before
// the call would end the program.
TEST(Countdown, TimeHandedOverUnderTheClosersBoxKeepsTheProgram) {
    CountdownFixture f(1);
    f.countdown.OnCreate();
    f.duringHangUp = [&f] { f.countdown.TakeTime(60); };
    f.Tick();
    EXPECT_EQ(f.hangUps, 1);
    EXPECT_EQ(f.window.quits, 0);
    EXPECT_EQ(f.countdown.SecondsLeft(), 60);
}

// A left press and a double click each switch the state, so the pair goes from ON to OFF and back
// to ON. Both also bring the hidden window back.
TEST(Countdown, TrayActions) {
    CountdownFixture f(600);
    f.countdown.OnCreate();
    f.window.visible = false;
    // A double click reports the first press as well: shown, state as it was.
    f.countdown.OnTrayNotify(linefall::ID_TRAYICON, static_cast<int>(TrayMouse::LeftDown));
    EXPECT_FALSE(f.countdown.bOn);
    f.countdown.OnTrayNotify(linefall::ID_TRAYICON, static_cast<int>(TrayMouse::LeftDoubleClick));
    EXPECT_TRUE(f.countdown.bOn);
    EXPECT_TRUE(f.window.visible);

    f.countdown.OnTrayNotify(linefall::ID_TRAYICON, static_cast<int>(TrayMouse::RightDown));
    EXPECT_TRUE(f.window.helpOpen);
    EXPECT_TRUE(f.countdown.bHelpShown);

    // A middle click (the secondary activation of a D-Bus tray host, which
    // reports no double click) shows the window and leaves the state alone.
    f.window.visible = false;
    // Both states are tried, as a click that wrongly switched ON would go unnoticed if the
    // countdown were ON already.
    for (bool on : {true, false}) {
        f.countdown.SwitchCountdown(on);
        f.countdown.OnTrayNotify(linefall::ID_TRAYICON, static_cast<int>(TrayMouse::MiddleDown));
        EXPECT_TRUE(f.window.visible);
        EXPECT_EQ(f.countdown.bOn, on);
        f.window.visible = false;
    }
    f.countdown.SwitchCountdown(true);

    f.countdown.OnTrayNotify(4711, static_cast<int>(TrayMouse::LeftDown));  // not our icon
    f.countdown.OnTrayNotify(linefall::ID_TRAYICON, 512);                   // mouse move
    EXPECT_TRUE(f.countdown.bOn);
}

TEST(Countdown, HelpMinimiseAndClose) {
    CountdownFixture f(600);
    f.countdown.OnCreate();
    f.countdown.OnCommand(linefall::IDM_HELP);
    EXPECT_TRUE(f.window.helpOpen);

    // Minimising hides the window while there is a tray icon to bring it back. Without one the
    // window has to stay, or the user could not reach it any more.
    f.countdown.OnSize(true);
    EXPECT_FALSE(f.window.visible);
    f.window.visible = true;
    f.window.hasTray = false;  // it could not be found again
    f.countdown.OnSize(true);
    EXPECT_TRUE(f.window.visible);

    f.countdown.OnDestroy();
    EXPECT_FALSE(f.window.helpOpen);
    EXPECT_EQ(f.window.tray.back().action, TrayAction::Delete);
    EXPECT_EQ(f.window.quits, 1);
    // OnDestroy has already removed the icon, so the end of the loop must not send a second
    // Delete.
    const auto calls = f.window.tray.size();
    f.countdown.OnLoopEnded();  // removed already
    EXPECT_EQ(f.window.tray.size(), calls);

    CountdownFixture expired(600);
    expired.countdown.OnCreate();
    // No OnDestroy came before this, so the end of the loop has to remove the icon itself.
    expired.countdown.OnLoopEnded();
    EXPECT_EQ(expired.window.tray.back().action, TrayAction::Delete);
    EXPECT_FALSE(expired.window.helpOpen);
}

// The period is the update in seconds times 1000, kept between 10 and 2147483647 milliseconds.
// Zero and negative updates end at the lower limit. INT_MAX * 1000 does not fit an int, so the
// limit has to be applied without an overflow on the way.
TEST(Countdown, TimerPeriodStaysWithinWhatATimerCanDo) {
    struct Row {
        int update;
        std::uint32_t ms;
    } rows[] = {{1, 1000u}, {60, 60000u}, {0, 10u}, {-3, 10u}, {INT_MAX, 2147483647u}};
    for (const auto& row : rows)
        EXPECT_EQ(CountdownFixture(600, 1, row.update).countdown.PeriodMs(), row.ms) << row.update;
}

namespace {

// dir stands first because the two guards take their paths from it. They point the state and
// config folders into the temporary one, which keeps the user's own settings and log out of the
// tests.
struct StartUpFixture {
    TempFolder dir;
    EnvGuard state{"XDG_STATE_HOME", (dir / "state").string()};
    EnvGuard config{"XDG_CONFIG_HOME", (dir / "config").string()};
    FakeBoxes boxes;
    platform::SetClock clock{837727431};
    linefall::CEventLog log{clock, &boxes};
    std::vector<Settings> immediate;

    // An empty ini writes no file at all, so a test that needs a file with no settings passes a
    // comment line. Files stay in the folder for later runs of the same fixture.
    std::optional<Settings> Run(std::string_view args, const std::string& ini = "",
                                const std::string& program = "bin/linefall") {
        if (!ini.empty()) dir.Write(program + ".ini", ini);
        // An empty program has to stay an empty path; joined to dir it would name the folder
        // instead.
        const auto path = program.empty() ? std::filesystem::path() : dir / program;
        return linefall::StartUp(path, args, boxes, log,
                                 [this](const Settings& s) { immediate.push_back(s); });
    }
};

}  // namespace

// No settings returned means that no window is to run. Here the total is 0, so the closer has been
// called already, with the default connection types.
TEST(StartUp, NoSettingsAndNoSwitchesHangUpAtOnce) {
    StartUpFixture f;
    EXPECT_EQ(f.Run(""), std::nullopt);
    ASSERT_EQ(f.immediate.size(), 1u);
    EXPECT_EQ(f.immediate[0].szConnectionTypes, "gsm,cdma,pppoe,bluetooth,adsl");
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_FALSE(f.log.m_bDetail);
    EXPECT_EQ(f.log.m_strFileName, (f.dir / "state/linefall/linefall.log").string());
}

// The switch replaces the file's 600 seconds by 0, which leads to the same immediate hang-up as no
// total at all. /L has a blank before it and turns the detail on.
TEST(StartUp, SecondsZeroDropsTheFilesTotal) {
    StartUpFixture f;
    EXPECT_EQ(f.Run("/S:0 /L", "[Settings]\nTimeTotal=600\nLogFile=/var/tmp/lf.log\n"),
              std::nullopt);
    EXPECT_EQ(f.immediate.size(), 1u);
    EXPECT_TRUE(f.log.m_bDetail);
    EXPECT_EQ(f.log.m_strFileName, "/var/tmp/lf.log");
}

// 30 minutes replace the file's 600 seconds and give 1800, and /E overrides ExitWhenDone=0. The
// closer is not called yet; that is left to the countdown.
TEST(StartUp, APositiveTotalRunsTheWindow) {
    StartUpFixture f;
    const auto s = f.Run("/m:30 /E", "[Settings]\nTimeTotal=600\nExitWhenDone=0\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->nTimeTotal, 1800);
    EXPECT_TRUE(s->bExitWhenDone);
    EXPECT_TRUE(f.immediate.empty());
    EXPECT_TRUE(f.boxes.shown.empty());
}

// The order of the runs matters. The first has no file beside the program; the second writes one,
// which is found from then on, so the case with the folder uses another program path.
TEST(StartUp, WithoutAFileBesideTheProgramTheUsersOwnIsRead) {
    StartUpFixture f;
    f.dir.Write("config/linefall/linefall.ini",
                "[Settings]\nTimeTotal=90\nExitWhenDone=0\nLogFile=logs/lf.log\n");
    const auto own = f.Run("");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->nTimeTotal, 90);
    EXPECT_FALSE(own->bExitWhenDone);
    EXPECT_EQ(own->settingsFile, f.dir / "config/linefall/linefall.ini");  // the one it counts by
    EXPECT_EQ(f.log.m_strFileName, (f.dir / "config/linefall/logs/lf.log").string());

    // A file beside the program wins, even one that sets nothing.
    const auto beside = f.Run("", "; nothing set here\n");
    EXPECT_EQ(beside, std::nullopt);
    EXPECT_EQ(f.immediate.size(), 1u);
    EXPECT_EQ(f.log.m_strFileName, (f.dir / "state/linefall/linefall.log").string());

    // A folder of that name is not a settings file.
    std::filesystem::create_directories(f.dir / "other/linefall.ini");
    const auto folder = f.Run("", "", "other/linefall");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->nTimeTotal, 90);
    const auto besideWithTime = f.Run("", "[Settings]\nTimeTotal=5\n");
    ASSERT_TRUE(besideWithTime);
    EXPECT_EQ(besideWithTime->settingsFile, f.dir / "bin/linefall.ini");
}

// -10 minutes are -600 seconds. The total is refused with a box, with neither a hang-up nor a
// window to follow.
TEST(StartUp, ANegativeTotalIsRefused) {
    StartUpFixture f;
    EXPECT_EQ(f.Run("/M:-10"), std::nullopt);
    EXPECT_TRUE(f.immediate.empty());
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_NE(f.boxes.shown[0].text.find("negative (-600 seconds)"), std::string::npos);
    EXPECT_EQ(f.boxes.shown[0].caption, "Linefall");
}

// /S:0 would normally hang up at once, but without a settings file name StartUp gives up before it
// gets that far.
TEST(StartUp, NoProgramPathNoSettingsFileName) {
    StartUpFixture f;
    EXPECT_EQ(f.Run("/S:0", "", ""), std::nullopt);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, "Couldn't create INI name");
    EXPECT_EQ(f.boxes.shown[0].caption, "Stayfast");
    EXPECT_EQ(f.boxes.shown[0].modality, platform::MbModality::Task);
    EXPECT_TRUE(f.immediate.empty());
}
