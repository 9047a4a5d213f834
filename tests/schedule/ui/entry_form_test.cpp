// The entry dialog's behaviour without widgets: starts, arrow steps, the
// frequency and Background rules, OK, Cancel and the entry built from the
// fields.

#include <gtest/gtest.h>

#include "tests/schedule/ui/entry_form_fixture.h"
#include "tests/support/temp_folder.h"

using schedule::TimedEntry;
using schedule::ui::EntryForm;
using testing_support::EnvGuard;
namespace px = schedule::resources::px_entry;

namespace {

// Converts in the time zone in force at the call. A test that changes TZ must do so before it
// computes expected times with this.
std::int64_t At(int year, int month, int day, int hour, int minute, int second) {
    return platform::FromLocal(year, month, day, hour, minute, second);
}

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

class EntryFormTest : public ::testing::Test, public EntryFormFixture {
  protected:
    // The form already knows its view from MakeForm; this is the way back, without which Type,
    // Choose and Click would call through a null pointer.
    void SetUp() override { view.form = &form; }

    /// An Add form whose start is `month` (1 to 12) `day`, `year`, at `hour`
    /// on the 12-hour clock, with a command line that exists.
    void SetStart(int month, const std::string& day, const std::string& year,
                  const std::string& hour, bool pm, const std::string& minute) {
        // These calls only change the view and send no command, so the form notices the new start
        // when it next reads the fields, for example on OK. Both am and pm are set because the
        // in-memory boxes don't switch each other off.
        view.Select(px::kStartMonth, month - 1);
        view.SetText(px::kStartDay, day);
        view.SetText(px::kStartYear, year);
        view.SetText(px::kStartHour, hour);
        view.SetChecked(px::kStartPm, pm);
        view.SetChecked(px::kStartAm, !pm);
        view.SetText(px::kStartMinute, minute);
    }
    void AddEntryLine(std::int32_t next, std::string command, std::uint16_t runMode = 1,
                      char letter = 'D', std::int32_t end = 2082758399) {
        // Goes into the run list directly, past the form's checks, so a test can store letters and
        // modes the dialog doesn't offer.
        runList.AddEntry({next, end, letter, runMode, std::move(command), "", '0', "entry"});
        runList.LoadHeadEntry();
    }

    // Base classes are initialised before members, so the run list, clock, flags and view exist by
    // the time the form is made from them. It takes dayRule as it stands then, WholeDays; a test
    // of the other rule makes its own form.
    EntryForm form = MakeForm();
};

// One press of an arrow pair: `before` is put in the field, `step` is sent, and `after` and the
// number of beeps are checked. The month and year matter for the start day, whose upper bound
// depends on them.
struct StepCase {
    const char* name;
    int arrows;
    int field;  ///< the field the arrows step
    const char* before;
    int step;
    const char* after;
    int beeps;
    int startMonth = 1;  ///< 1 to 12
    const char* startYear = "1997";
};

class ArrowStepTest : public EntryFormTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ArrowStepTest, StopsAtItsBoundsWithABeep) {
    const StepCase& c = GetParam();
    // StartAdd fills every field from the clock and the defaults, so the case's values have to go
    // in after it.
    form.StartAdd();
    view.Select(px::kStartMonth, c.startMonth - 1);
    view.Select(px::kEndMonth, c.startMonth - 1);
    view.SetText(px::kStartYear, c.startYear);
    // Comes after the start year, so in the rows that step the start year it is `before` that
    // counts.
    view.SetText(c.field, c.before);
    view.SetChecked(px::kStartPm, true);
    view.SetChecked(px::kStartAm, false);
    form.OnArrow(c.arrows, c.step);
    EXPECT_EQ(view.Text(c.field), c.after);
    EXPECT_EQ(boxes.beeps, c.beeps);
    EXPECT_TRUE(view.IsChecked(px::kStartPm));  // an hour step leaves am/pm alone
    EXPECT_EQ(view.Selection(px::kStartMonth), c.startMonth - 1);
}

// A result outside the range is moved to the nearest bound with one beep: 40 down gives 39, which
// becomes 31, and 96 up gives 97, which becomes 1990. Only the start day's step up looks at the
// month; 40 down in February still stops at 31, and the end day goes from 30 to 31 there. Text
// such as "7a" counts as 0 in a day field, but a minute field takes the leading digits, so "5x"
// steps to 06.
INSTANTIATE_TEST_SUITE_P(
    , ArrowStepTest,
    ::testing::Values(
        StepCase{"startDayUpOn28February1997", px::kStartDayArrows, px::kStartDay, "28", +1, "28",
                 1, 2, "1997"},
        StepCase{"startDayUpOn28February1996", px::kStartDayArrows, px::kStartDay, "28", +1, "29",
                 0, 2, "1996"},
        StepCase{"startDayUpOn30April", px::kStartDayArrows, px::kStartDay, "30", +1, "30", 1, 4},
        StepCase{"startDayUpOn30May", px::kStartDayArrows, px::kStartDay, "30", +1, "31", 0, 5},
        StepCase{"startDayDownFrom40", px::kStartDayArrows, px::kStartDay, "40", -1, "31", 1, 2},
        StepCase{"startDayDownFrom1", px::kStartDayArrows, px::kStartDay, "1", -1, "1", 1},
        StepCase{"endDayUpInFebruary", px::kEndDayArrows, px::kEndDay, "30", +1, "31", 0, 2},
        StepCase{"notANumberCountsAs0", px::kEndDayArrows, px::kEndDay, "7a", +1, "1", 0},
        StepCase{"yearUpAt2035", px::kStartYearArrows, px::kStartYear, "2035", +1, "2035", 1},
        StepCase{"yearDownAt1990", px::kEndYearArrows, px::kEndYear, "1990", -1, "1990", 1},
        StepCase{"typed2040Up", px::kEndYearArrows, px::kEndYear, "2040", +1, "2035", 1},
        StepCase{"typed2040Down", px::kStartYearArrows, px::kStartYear, "2040", -1, "2035", 1},
        StepCase{"typed96Up", px::kStartYearArrows, px::kStartYear, "96", +1, "1990", 1},
        StepCase{"hourUpOn12", px::kStartHourArrows, px::kStartHour, "12", +1, "12", 1},
        StepCase{"hourDownOn1", px::kEndHourArrows, px::kEndHour, "1", -1, "1", 1},
        StepCase{"hourUpOn11", px::kStartHourArrows, px::kStartHour, "11", +1, "12", 0},
        StepCase{"minuteDownOn00", px::kStartMinuteArrows, px::kStartMinute, "00", -1, "00", 1},
        StepCase{"typed7BecomesTwoDigits", px::kEndMinuteArrows, px::kEndMinute, "7", +1, "08", 0},
        StepCase{"minuteTakesTheLeadingNumber", px::kStartMinuteArrows, px::kStartMinute, "5x", +1,
                 "06", 0},
        StepCase{"minuteUpOn59", px::kEndMinuteArrows, px::kEndMinute, "59", +1, "59", 1}),
    CaseName<StepCase>);

TEST_F(EntryFormTest, AddFormStartsWithTheDefaults) {
    form.StartAdd();
    EXPECT_EQ(view.items[px::kRunMode],
              (std::vector<std::string>{"Normal", "Minimized", "Maximized"}));
    EXPECT_EQ(view.items[px::kFrequency].size(), 9u);
    EXPECT_EQ(view.items[px::kFrequency][8], "Month End");
    EXPECT_EQ(view.items[px::kEndMonth].front(), "January");
    EXPECT_EQ(view.Selection(px::kRunMode), 0);
    EXPECT_EQ(view.Selection(px::kFrequency), 0);
    // 4 July 1996, 13:05:30
    EXPECT_EQ(view.Selection(px::kStartMonth), 6);
    EXPECT_EQ(view.Text(px::kStartDay), "4");
    EXPECT_EQ(view.Text(px::kStartYear), "1996");
    EXPECT_EQ(view.Text(px::kStartHour), "1");
    EXPECT_EQ(view.Text(px::kStartMinute), "05");
    EXPECT_TRUE(view.IsChecked(px::kStartPm));
    EXPECT_FALSE(view.IsChecked(px::kStartAm));
    EXPECT_EQ(view.Selection(px::kEndMonth), 11);
    EXPECT_EQ(view.Text(px::kEndDay), "31");
    EXPECT_EQ(view.Text(px::kEndYear), "2035");
    EXPECT_EQ(view.Text(px::kEndHour), "1");
    EXPECT_EQ(view.Text(px::kEndMinute), "00");
    EXPECT_TRUE(view.IsChecked(px::kEndPm));
    // The first frequency is selected and it runs once, so an ending has no use and its fields are
    // greyed. The colon between hour and minute is not among kEndFields and stays as it is.
    for (const int id : px::kEndFields) EXPECT_FALSE(view.IsEnabled(id)) << id;
    EXPECT_TRUE(view.IsEnabled(px::kEndColon));
    EXPECT_TRUE(view.IsEnabled(px::kStartDay));
    EXPECT_FALSE(view.IsEnabled(px::kOk));
    EXPECT_TRUE(view.IsEnabled(px::kBackground));
    EXPECT_FALSE(view.IsChecked(px::kBackground));
    EXPECT_EQ(view.Text(px::kDescription), "");

    // A past start is taken: it comes due at the next check.
    clock.Advance(120);
    // Has to come before the click: OK is disabled while the command line is empty, and the view
    // would drop the click.
    view.Type(px::kCommandLine, "/bin/true");
    view.Click(px::kOk);
    EXPECT_EQ(view.result, 1);
    EXPECT_TRUE(bChanged);
    const TimedEntry stored = Stored();
    // The fields hold no seconds. A start is stored with second 1 and an end with second 59, so
    // the clock's 13:05:30 becomes 13:05:01 although it now stands at 13:07:30.
    EXPECT_EQ(stored.tNextRun, At(1996, 7, 4, 13, 5, 1));
    EXPECT_EQ(stored.tEnd, At(2035, 12, 31, 13, 0, 59));
    EXPECT_EQ(stored.chFrequency, 'O');
    EXPECT_EQ(stored.wRunMode, 1);
    // Neither field was filled in: the directory comes from the program's folder and the
    // description from its file name.
    EXPECT_EQ(stored.szDirectory, "/bin");
    EXPECT_EQ(stored.szDescription, "true");
    EXPECT_EQ(runList.CurrentEntry(), stored);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EntryFormTest, ADroppedFileFillsTheCommandLineAndEnablesOk) {
    form.StartAdd("/tmp/dropped file.txt");
    EXPECT_EQ(view.Text(px::kCommandLine), "/tmp/dropped file.txt");
    EXPECT_TRUE(view.IsEnabled(px::kOk));
    view.Type(px::kCommandLine, "");
    EXPECT_FALSE(view.IsEnabled(px::kOk));
    // OK depends on the field holding some text, not on whether a program of that name exists.
    view.Type(px::kCommandLine, "x");
    EXPECT_TRUE(view.IsEnabled(px::kOk));
}

TEST_F(EntryFormTest, EditWithoutASelectionChangesNothing) {
    AddEntryLine(836485501, "/bin/true");
    // No row is selected in the display list, so StartEdit returns false before it takes an entry
    // out or fills a list box.
    EXPECT_FALSE(form.StartEdit());
    EXPECT_EQ(runList.hSort.Count(), 1);
    EXPECT_TRUE(view.items.empty());
}

TEST_F(EntryFormTest, EditThenCancelPutsTheEntryBackByItsTime) {
    AddEntryLine(836485501, "/bin/a");
    AddEntryLine(836485601, "/bin/b");
    AddEntryLine(836485701, "/bin/c");
    // Both lists are remembered, since an edit takes the entry out of the sorted list and the
    // display list alike and Cancel has to restore the two in step.
    const auto lines = SortLines();
    const auto shown = display.Lines();
    display.Select(1);
    ASSERT_TRUE(form.StartEdit());
    // The entry lives only in the form from here on. A form that ended without storing it or
    // putting it back would lose it.
    EXPECT_EQ(runList.hSort.Count(), 2);
    EXPECT_EQ(display.Count(), 2);
    EXPECT_EQ(view.Text(px::kCommandLine), "/bin/b");
    view.Click(px::kCancel);
    EXPECT_EQ(view.result, 2);
    EXPECT_EQ(SortLines(), lines);
    EXPECT_EQ(display.Lines(), shown);
    EXPECT_FALSE(bChanged);

    // Meanwhile the first row went (fired) and a later one came: the entry
    // still goes back at the place its time gives it.
    display.Select(1);
    // The first form has ended, so the second edit gets a view and a form of its own, with no
    // result or fields left over.
    MemoryView againView;
    EntryForm again = MakeForm(againView);
    againView.form = &again;
    ASSERT_TRUE(again.StartEdit());
    // With b taken out the list is a, c. Removing a and adding d leaves c (…701) and d (…801), so
    // b (…601) belongs at row 0, not at row 1 where it was taken from.
    runList.RemoveEntryAt(0);
    AddEntryLine(836485801, "/bin/d");
    againView.Click(px::kCancel);
    EXPECT_EQ(Stored(0).szCommand, "/bin/b");
    EXPECT_EQ(display.Line(0), shown[1]);
    EXPECT_EQ(runList.CurrentEntry().szCommand, "/bin/b");
    // Abandon puts back an entry that is still being edited. After Cancel there is none, and a
    // second insertion would make the count 4.
    again.Abandon();  // already ended: nothing more
    EXPECT_EQ(runList.hSort.Count(), 3);
}

TEST_F(EntryFormTest, EditThenOkRewritesTheSecondsAndSetsChanged) {
    // Every Minute, run mode 4: "Normal" with "Background".
    runList.AddEntry({static_cast<std::int32_t>(At(1997, 3, 3, 8, 30, 30)),
                      static_cast<std::int32_t>(At(1997, 6, 1, 17, 45, 10)), 'M', 4, "/bin/true",
                      "/tmp", '1', "tick"});
    runList.LoadHeadEntry();
    display.Select(0);
    ASSERT_TRUE(form.StartEdit());
    // The only entry has been taken out, so the list is empty and its current entry carries the
    // largest time, which never comes due.
    EXPECT_EQ(runList.CurrentEntry().tNextRun, platform::kTimeMax);  // nothing due meanwhile
    EXPECT_EQ(view.Text(px::kStartHour), "8");
    EXPECT_TRUE(view.IsChecked(px::kStartAm));
    EXPECT_EQ(view.Text(px::kEndHour), "5");
    EXPECT_TRUE(view.IsChecked(px::kEndPm));
    EXPECT_EQ(view.Selection(px::kFrequency), 1);
    EXPECT_EQ(view.Selection(px::kRunMode), 0);
    EXPECT_TRUE(view.IsChecked(px::kBackground));
    EXPECT_TRUE(view.IsChecked(px::kPrintFile));
    EXPECT_TRUE(view.IsEnabled(px::kOk));
    view.Click(px::kOk);
    EXPECT_EQ(view.result, 1);
    EXPECT_TRUE(bChanged);
    // Only the seconds differ from what was added: the start's 30 becomes 1 and the end's 10
    // becomes 59. The fields show minutes at best, so an edit without changes still rewrites them.
    EXPECT_EQ(Stored(), (TimedEntry{static_cast<std::int32_t>(At(1997, 3, 3, 8, 30, 1)),
                                    static_cast<std::int32_t>(At(1997, 6, 1, 17, 45, 59)), 'M', 4,
                                    "/bin/true", "/tmp", '1', "tick"}));
}

TEST_F(EntryFormTest, AStoredLetterOrModeOutsideTheListsIsKept) {
    // Neither the letter 'X' nor the mode 5 matches a row of its list box, so both lists show no
    // selection.
    AddEntryLine(836485501, "/bin/true", 5, 'X');
    display.Select(0);
    ASSERT_TRUE(form.StartEdit());
    EXPECT_EQ(view.Selection(px::kFrequency), -1);
    EXPECT_EQ(view.Selection(px::kRunMode), -1);
    // A frequency that isn't recognised is treated as a repeating one: the ending applies and can
    // be edited.
    for (const int id : px::kEndFields) EXPECT_TRUE(view.IsEnabled(id));
    EXPECT_TRUE(view.IsEnabled(px::kStartDay));
    view.Click(px::kOk);
    // With nothing selected there is no new value to take, so OK writes back the letter and mode
    // the entry came with.
    EXPECT_EQ(Stored().chFrequency, 'X');
    EXPECT_EQ(Stored().wRunMode, 5);
}

// An hour as typed with its am or pm choice, and the hour from 0 to 23 that should be stored.
struct HourCase {
    const char* name;
    const char* hour;
    bool pm;
    int storedHour;
};

class TwelveHourReadTest : public EntryFormTest, public ::testing::WithParamInterface<HourCase> {};

TEST_P(TwelveHourReadTest, ReadsTheHourByTheAmPmPair) {
    const HourCase& c = GetParam();
    form.StartAdd("/bin/true");
    SetStart(7, "4", "1996", c.hour, c.pm, "30");
    view.Click(px::kOk);
    EXPECT_EQ(Stored().tNextRun, At(1996, 7, 4, c.storedHour, 30, 1));
}

// Twelve counts as 0 before pm adds its twelve hours: 12 am is 0, 12 pm is 12 and 7 pm is 19. A
// typed 0 behaves like 12, and an empty hour reads as 0.
INSTANTIATE_TEST_SUITE_P(
    , TwelveHourReadTest,
    ::testing::Values(HourCase{"twelveAm", "12", false, 0}, HourCase{"twelvePm", "12", true, 12},
                      HourCase{"zeroAm", "0", false, 0}, HourCase{"zeroPm", "0", true, 12},
                      HourCase{"sevenPm", "7", true, 19}, HourCase{"emptyAm", "", false, 0}),
    CaseName<HourCase>);

TEST_F(EntryFormTest, WeekdaysFromASaturdayStartOnMonday) {
    form.StartAdd("/bin/true");
    view.Choose(px::kFrequency, px::kWeekdays);
    SetStart(7, "6", "1996", "10", false, "00");  // Saturday
    view.Click(px::kOk);
    // Saturday 6 July moves on two days to Monday 8 July, with the time of day as typed. The move
    // happens when the entry is stored; the user typed the 6th.
    EXPECT_EQ(Stored().tNextRun, At(1996, 7, 8, 10, 0, 1));
    EXPECT_EQ(Stored().chFrequency, 'K');
    EXPECT_EQ(Stored().tEnd, At(2035, 12, 31, 13, 0, 59));
}

TEST_F(EntryFormTest, MonthEndFromAprilWithDay31) {
    form.StartAdd("/bin/true");
    view.Choose(px::kFrequency, px::kMonthEnd);
    // Month End works out the day from the month, so the start day and its arrows are greyed. The
    // end day is still an ordinary date and stays enabled.
    EXPECT_FALSE(view.IsEnabled(px::kStartDay));
    EXPECT_FALSE(view.IsEnabled(px::kStartDayArrows));
    EXPECT_TRUE(view.IsEnabled(px::kEndDay));
    // SetStart writes to the view directly, so the greyed day can still hold 31. April has no such
    // day; the entry is stored for the 30th, which shows that the field's value isn't used.
    SetStart(4, "31", "1996", "9", false, "15");
    view.Click(px::kOk);
    EXPECT_EQ(Stored().tNextRun, At(1996, 4, 30, 9, 15, 1));
    EXPECT_EQ(Stored().chFrequency, 'E');
}

TEST_F(EntryFormTest, MonthEndWalksWholeDaysAcrossASummerTimeChange) {
    EnvGuard zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    form.StartAdd("/bin/true");
    view.Choose(px::kFrequency, px::kMonthEnd);
    // From 1 March 10:00 winter time, 09:00 UTC, thirty days of 86400 seconds lead to 31 March
    // 09:00 UTC. The clocks are then two hours ahead of UTC, hence 11:00.
    SetStart(3, "1", "1996", "10", false, "00");
    view.Click(px::kOk);
    // 31 March 1996 is the change: 10:00 winter time is 11:00 summer time.
    EXPECT_EQ(Stored().tNextRun, At(1996, 3, 31, 11, 0, 1));
}

// With the time of day kept, the first run of a Month End or Weekdays entry
// is at the typed time on its day, across a change of the clock too.
TEST_F(EntryFormTest, TheFirstRunKeepsTheTypedTimeOfDayWithTheOption) {
    EnvGuard zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    dayRule = schedule::DayRule::KeepTimeOfDay;
    // The fixture's own form was made while dayRule was WholeDays, so the option needs a new one.
    // The view's pointer is turned to it, or the clicks would go to the old form.
    EntryForm keeping = MakeForm();
    view.form = &keeping;
    // Filled after the zone is set, because At converts in the zone in force.
    const std::pair<int, std::int64_t> rows[] = {
        {px::kMonthEnd, At(1996, 3, 31, 10, 0, 1)},
        {px::kWeekdays, At(1996, 4, 1, 10, 0, 1)},  // from Saturday 30 March
    };
    for (const auto& [frequency, start] : rows) {
        // Leaves this row's entry as the only one, so Stored() reads it and not the one from the
        // row before.
        runList.Clear();
        keeping.StartAdd("/bin/true");
        view.Choose(px::kFrequency, frequency);
        SetStart(3, "30", "1996", "10", false, "00");
        view.Click(px::kOk);
        EXPECT_EQ(Stored().tNextRun, start) << frequency;
    }
}

// The line of next runs follows the fields: each row is typed into an Add
// form, then one more field is changed, as a user would.
TEST_F(EntryFormTest, TheNextRunsFollowTheFields) {
    EnvGuard zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");  // the change is on 31 March 1996
    // The fields that vary between rows, with the exact line expected. The start is otherwise 30
    // March at 10:00 am and the end 30 March at the default 1:00 pm. With an end year of 1996 the
    // end therefore falls three hours after the first run and before the second. Under whole days
    // the second run is 86400 seconds after the first, which the change turns into 11:00.
    struct Row {
        const char* name;
        schedule::DayRule rule;
        int frequency;
        const char* startYear;
        const char* endYear;
        const char* shown;
    } rows[] = {
        {"daily, whole days", schedule::DayRule::WholeDays, 4, "1996", "2001",
         "Next runs: 03/30/96 at 10:00am, 03/31/96 at 11:00am, 04/01/96 at 11:00am"},
        {"daily, the time of day kept", schedule::DayRule::KeepTimeOfDay, 4, "1996", "2001",
         "Next runs: 03/30/96 at 10:00am, 03/31/96 at 10:00am, 04/01/96 at 10:00am"},
        {"weekdays start on monday", schedule::DayRule::KeepTimeOfDay, px::kWeekdays, "1996",
         "2001", "Next runs: 04/01/96 at 10:00am, 04/02/96 at 10:00am, 04/03/96 at 10:00am"},
        {"once: its start alone", schedule::DayRule::WholeDays, px::kOnce, "1996", "1990",
         "Next run: 03/30/96 at 10:00am"},
        {"the end before the second run", schedule::DayRule::WholeDays, 4, "1996", "1996",
         "Next run: 03/30/96 at 10:00am"},
        {"start not before the end", schedule::DayRule::WholeDays, 4, "1996", "1990",
         "Next runs: none"},
        {"a start that cannot be stored", schedule::DayRule::WholeDays, 4, "96", "2001",
         "Next runs: none"},
    };
    for (const auto& row : rows) {
        dayRule = row.rule;
        // A view and a form for each row, so that the row's dayRule is in place when its form is
        // made and no text is left from the row before.
        MemoryView rowView;
        EntryForm rowForm = MakeForm(rowView);
        rowView.form = &rowForm;
        rowForm.StartAdd("/bin/true");
        rowView.Select(px::kStartMonth, 2);
        rowView.SetText(px::kStartDay, "30");
        rowView.SetText(px::kStartHour, "10");
        rowView.SetText(px::kStartMinute, "00");
        // The am box is left unchecked too, since the default start was in the afternoon. The
        // expected lines show that an unchecked pm is enough for the hour to read as am.
        rowView.SetChecked(px::kStartPm, false);
        rowView.Type(px::kStartYear, row.startYear);
        rowView.Select(px::kEndMonth, 2);
        rowView.SetText(px::kEndDay, "30");
        // The frequency is still the default here and the ending fields are greyed. Type doesn't
        // ask whether a control is enabled, so the year goes in all the same.
        rowView.Type(px::kEndYear, row.endYear);
        // Comes last: its command makes the form work out the line again with all of the row's
        // fields in place, including those set without a command.
        rowView.Choose(px::kFrequency, row.frequency);
        EXPECT_EQ(rowView.Text(px::kNextRuns), row.shown) << row.name;
    }
    // An arrow step counts as a change of its field.
    form.StartAdd("/bin/true");
    view.Choose(px::kFrequency, px::kOnce);
    SetStart(3, "30", "1996", "10", false, "00");
    // SetStart sent no command, so the line is brought up to date by this step alone. It moves the
    // day from 30 to 31, which March allows.
    form.OnArrow(px::kStartDayArrows, +1);
    EXPECT_EQ(view.Text(px::kNextRuns), "Next run: 03/31/96 at 10:00am");
}

TEST_F(EntryFormTest, AStartTypedInTheSpringGapLandsAsFarPastIt) {
    EnvGuard zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    form.StartAdd("/bin/true");
    view.Choose(px::kFrequency, 4);  // Daily
    // On 31 March 1996 the clock went from 02:00 to 03:00: 02:30 never showed.
    SetStart(3, "31", "1996", "2", false, "30");
    // The typed 02:30 is taken with the winter offset of one hour, giving 01:30 UTC. The change
    // came at 01:00 UTC, so that instant shows as 03:30, half an hour past the gap just as 02:30
    // is half an hour into it.
    view.Click(px::kOk);
    EXPECT_EQ(Stored().tNextRun, 828235801);  // 03:30:01 summer time, 01:30:01 UTC
}

// The default end lies ahead of today: a repeating entry made with the
// defaults is stored, not refused with the start/end message.
TEST_F(EntryFormTest, RepeatingEntryWithTheDefaultEndIsStoredToday) {
    // Has to come before StartAdd, which reads the clock once to fill the start fields.
    clock.Set(At(2024, 3, 5, 9, 30, 0));
    form.StartAdd("/bin/true");
    view.Choose(px::kFrequency, 4);  // Daily
    view.Click(px::kOk);
    // The text after << is evaluated only when the check fails, that is when at least one box was
    // shown, so front() is never called on an empty list.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(Stored().tNextRun, At(2024, 3, 5, 9, 30, 1));
    EXPECT_EQ(Stored().tEnd, At(2035, 12, 31, 13, 0, 59));
    EXPECT_EQ(view.result, 1);
}

TEST_F(EntryFormTest, StartNotBeforeEndIsRefused) {
    form.StartAdd("/bin/true");
    view.Choose(px::kFrequency, 4);  // Daily
    for (const int id : px::kEndFields) EXPECT_TRUE(view.IsEnabled(id));
    // The ending fields still show 31 December 2035, 1:00 pm.
    SetStart(12, "31", "2035", "1", true, "01");
    view.Click(px::kOk);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Start time must be earlier than end time.");
    EXPECT_EQ(boxes.shown[0].caption, "");
    EXPECT_EQ(boxes.shown[0].icon, platform::MbIcon::Warning);
    EXPECT_EQ(boxes.shown[0].modality, platform::MbModality::Task);
    EXPECT_EQ(boxes.shown[0].owner, nullptr);
    // A refusal leaves the dialog open with nothing stored, which lets the rest of the test
    // correct the fields and press OK again on the same form.
    EXPECT_FALSE(view.result);
    EXPECT_TRUE(runList.hSort.Empty());
    EXPECT_FALSE(bChanged);

    view.SetText(px::kEndYear, "");  // counts as 0: the end cannot be converted
    // The start is made good again, so the second message can only come from the ending.
    SetStart(7, "4", "1996", "1", true, "00");
    view.Click(px::kOk);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(runList.hSort.Empty());

    // An entry that runs once ignores what the ending fields hold. The empty year would be refused
    // under Daily, but here OK stores the fixed end and also writes it back to the fields, hence
    // the 2035 below.
    view.Choose(px::kFrequency, px::kOnce);  // the fixed end replaces it
    view.Click(px::kOk);
    EXPECT_EQ(view.result, 1);
    EXPECT_EQ(Stored().tEnd, At(2035, 12, 31, 13, 0, 59));
    EXPECT_EQ(view.Text(px::kEndYear), "2035");
}

TEST_F(EntryFormTest, AStartThatCannotBeConvertedIsRefused) {
    form.StartAdd("/bin/true");
    // The year is taken as written: 96 is not read as 1996, and the year 96 lies far before 1970.
    SetStart(7, "4", "96", "1", true, "00");
    view.Click(px::kOk);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The starting date cannot be stored: it must lie between 1 January 1970 and 19 "
              "January 2038, with the year written in full.");
    EXPECT_FALSE(view.result);
    EXPECT_TRUE(runList.hSort.Empty());
}

// Each way the fields end: one message for each refusal, nothing added.
TEST_F(EntryFormTest, StoreDialogEntrySaysWhatHappened) {
    using schedule::ui::StoreResult;
    struct Case {
        const char* name;
        int frequency;
        const char* startYear;
        const char* description;
        StoreResult result;
    };
    // Fields not named in a row keep their defaults, so the start is 4 July at 1:05 pm and the end
    // is in December 2035. That is why the year 2036 alone puts the start after the end. The first
    // three rows have a harmless description, so one reason applies at a time.
    const Case cases[] = {
        {"stored", px::kOnce, "1996", "fine", StoreResult::Stored},
        {"start after the end", 4, "2036", "fine", StoreResult::StartNotBeforeEnd},
        {"start before 1970", px::kOnce, "1960", "fine", StoreResult::StartOutOfRange},
        {"description with a line break", px::kOnce, "1996", "two\nlines",
         StoreResult::FieldRefused},
    };
    for (const auto& c : cases) {
        // A whole fixture for each case, with its own run list and message boxes, so the counts
        // below start from zero.
        EntryFormFixture fixture;
        MemoryView caseView;
        EntryForm caseForm = fixture.MakeForm(caseView);
        caseView.form = &caseForm;
        caseForm.StartAdd("/bin/true");
        // Select sends no command, and the form still gets the frequency right because it reads
        // the list's selection when it stores.
        caseView.Select(px::kFrequency, c.frequency);
        caseView.SetText(px::kStartYear, c.startYear);
        caseView.SetText(px::kDescription, c.description);
        // Called directly instead of through OK, since the click gives back no value and the
        // reason for a refusal would be visible only in the message.
        EXPECT_EQ(caseForm.StoreDialogEntry(), c.result) << c.name;
        const bool stored = c.result == StoreResult::Stored;
        EXPECT_EQ(fixture.runList.hSort.Count(), stored ? 1 : 0) << c.name;
        EXPECT_EQ(fixture.boxes.shown.size(), stored ? 0u : 1u) << c.name;
    }
}

TEST_F(EntryFormTest, BackgroundFollowsTheRunMode) {
    form.StartAdd("/bin/true");
    view.SetChecked(px::kBackground, true);
    view.Choose(px::kRunMode, 1);  // Minimized keeps it
    EXPECT_TRUE(view.IsChecked(px::kBackground));
    // A maximized program can't run in the background, so this choice both clears the box and
    // greys it.
    view.Choose(px::kRunMode, px::kMaximized);
    EXPECT_FALSE(view.IsChecked(px::kBackground));
    EXPECT_FALSE(view.IsEnabled(px::kBackground));
    view.Choose(px::kRunMode, 0);
    EXPECT_TRUE(view.IsEnabled(px::kBackground));
    // Leaving Maximized enables the box again but doesn't bring back the tick it cleared; the user
    // has to set it anew.
    EXPECT_FALSE(view.IsChecked(px::kBackground));
    view.SetChecked(px::kBackground, true);
    view.Choose(px::kRunMode, 1);
    view.Click(px::kOk);
    // The run mode and the Background box are stored as one number: Minimized with Background is
    // 7, as Normal is 1 without it and 4 with it.
    EXPECT_EQ(Stored().wRunMode, 7);
}

TEST_F(EntryFormTest, TheWorkingDirectoryDiffersBetweenAddAndEdit) {
    const auto program = dir.Write("tool.sh", "#!/bin/sh\n").string();
    form.StartAdd(program);
    view.Click(px::kOk);
    // The working directory was left empty, and the Add form fills in the folder of the program.
    EXPECT_EQ(Stored().szDirectory, dir.Path().string());

    display.Select(0);
    MemoryView editView;
    EntryForm edit = MakeForm(editView);
    editView.form = &edit;
    ASSERT_TRUE(edit.StartEdit());
    editView.Type(px::kWorkingDirectory, "");
    editView.Click(px::kOk);
    // In the Edit form an empty directory is taken as the user's wish and stored as it is, with no
    // folder put in its place.
    EXPECT_EQ(Stored().szDirectory, "");
}

TEST_F(EntryFormTest, BrowseRemembersTheFolderInTheAddFormOnly) {
    form.StartAdd();
    view.browseReplies = {"/bin/sh"};
    view.Click(px::kBrowse);
    EXPECT_EQ(view.Text(px::kCommandLine), "/bin/sh");
    // The folder is remembered although the working directory field is empty; the Edit form below
    // does so only for a filled field.
    EXPECT_EQ(form.szPendingDir, "/bin");
    // The icon isn't redrawn at once: the form posts itself a command, which this view only
    // records.
    EXPECT_EQ(view.posted, std::vector<int>{px::kIconRefresh});
    // The one queued reply has been used up, so Browse now returns an empty name.
    view.Click(px::kBrowse);  // cancelled: nothing changes
    EXPECT_EQ(view.Text(px::kCommandLine), "/bin/sh");

    // The Edit form remembers a folder only when the field holds one, and
    // leaves the preview to the next painting.
    AddEntryLine(836485501, "/bin/true");
    for (const std::string directory : {"", "/tmp"}) {
        MemoryView editView;
        EntryForm edit = MakeForm(editView);
        editView.form = &edit;
        display.Select(0);
        ASSERT_TRUE(edit.StartEdit());
        editView.SetText(px::kWorkingDirectory, directory);
        editView.browseReplies = {"/usr/bin/env"};
        editView.Click(px::kBrowse);
        EXPECT_EQ(editView.Text(px::kCommandLine), "/usr/bin/env");
        // In the first pass the field is empty and nothing is remembered. In the second it holds
        // "/tmp", and the folder of the chosen program is kept.
        EXPECT_EQ(edit.szPendingDir, directory.empty() ? "" : "/usr/bin");
        EXPECT_TRUE(editView.posted.empty());
        // Puts the entry back in the list; without it the next pass would find no row to select
        // and StartEdit would fail.
        editView.Click(px::kCancel);
    }
}

TEST_F(EntryFormTest, OnlyTheAddFormWarnsAboutAMissingWorkingDirectory) {
    form.StartAdd("/bin/true");
    view.SetText(px::kWorkingDirectory, "/no/such/folder");
    // One answer is queued, for the first OK only. The second click finds the queue empty and goes
    // through.
    boxes.replies = {platform::MbResult::Cancel};
    view.Click(px::kOk);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The working directory /no/such/folder is invalid.\n");
    EXPECT_EQ(boxes.shown[0].owner, &view);
    EXPECT_FALSE(view.result);  // Cancel: back to the dialog, fields as they were
    EXPECT_EQ(view.Text(px::kWorkingDirectory), "/no/such/folder");
    view.Click(px::kOk);  // OK goes on
    EXPECT_EQ(view.result, 1);
    EXPECT_EQ(Stored().szDirectory, "/no/such/folder");

    // Edits the entry just stored, whose directory is still missing, so the one difference from
    // the first half is the kind of form.
    display.Select(0);
    MemoryView editView;
    EntryForm edit = MakeForm(editView);
    editView.form = &edit;
    ASSERT_TRUE(edit.StartEdit());
    // Drops the boxes of the Add form, so the check below covers the Edit form's OK alone.
    boxes.shown.clear();
    editView.Click(px::kOk);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(editView.result, 1);
}

TEST_F(EntryFormTest, TheDescriptionComesFromTheCommandWhenLeftEmpty) {
    form.StartAdd("/bin/true --version");
    view.Click(px::kOk);
    // With arguments present the whole command line becomes the description, whereas a bare
    // "/bin/true" gives just "true".
    EXPECT_EQ(Stored().szDescription, "/bin/true --version");
    EXPECT_EQ(form.szDefaultDescription, "/bin/true --version");
}

// A text put in one field and the whole message it must produce. The text is a std::string because
// one row builds its value at run time.
struct FieldCase {
    const char* name;
    int id;
    std::string text;
    const char* message;
};

class FieldRefusalTest : public EntryFormTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldRefusalTest, AFieldThatWouldNotReadBackIsRefusedByName) {
    const FieldCase& c = GetParam();
    form.StartAdd("/bin/true");
    // The other fields keep values that would be accepted, so the message can only be about this
    // one.
    view.SetText(c.id, c.text);
    view.Click(px::kOk);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, c.message);
    EXPECT_EQ(boxes.shown[0].caption, "Add/Edit Time");
    EXPECT_FALSE(view.result);
    EXPECT_TRUE(runList.hSort.Empty());
}

// In "a\x12z" the escape ends at the z, which is no hexadecimal digit, leaving one character of
// code 18. The long command is 10 characters plus 244, which makes 254, one more than allowed.
INSTANTIATE_TEST_SUITE_P(
    , FieldRefusalTest,
    ::testing::Values(
        FieldCase{"separatorInDescription", px::kDescription, "a\x12z",
                  "The Description cannot hold the character with code 18."},
        FieldCase{"lineBreakInCommand", px::kCommandLine, "/bin/true\nx",
                  "The Command Line cannot hold a line break."},
        FieldCase{"blankPInDirectory", px::kWorkingDirectory, "/tmp/my photos",
                  "The Working Directory cannot hold a blank followed by a lower-case \"p\"."},
        FieldCase{"commandOver253Bytes", px::kCommandLine, "/bin/true " + std::string(244, 'x'),
                  "The Command Line is too long: it may hold at most 253 bytes."}),
    CaseName<FieldCase>);

TEST_F(EntryFormTest, AnEntryLineOver495BytesIsRefused) {
    // Ten characters plus 243 make 253, the most a command line may hold, and the description is
    // given 253 as well. Each field passes its own check, but together they come to 506 bytes,
    // over the 495 allowed for the line.
    form.StartAdd("/bin/true " + std::string(243, 'x'));
    view.SetText(px::kDescription, std::string(253, 'd'));
    view.Click(px::kOk);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The entry is too long to be stored: shorten the Description, the Command Line or "
              "the Working Directory.");
    EXPECT_TRUE(runList.hSort.Empty());
    view.SetText(px::kDescription, "short");
    view.Click(px::kOk);
    EXPECT_EQ(view.result, 1);
    EXPECT_EQ(Stored().szDirectory, "/bin");  // the remembered folder was kept for this OK
}

TEST_F(EntryFormTest, HelpAndTheIconRefresh) {
    form.StartAdd("/bin/true");
    view.SetText(px::kWorkingDirectory, "/tmp");
    view.Click(px::kHelp);
    EXPECT_EQ(view.helpKeywords, std::vector<std::string>{"Edit..."});
    // Sent by hand, as the view never delivers posted commands. The form draws from the fields as
    // they are now, so the directory set after StartAdd is used.
    form.OnCommand(px::kIconRefresh);
    ASSERT_EQ(view.drawn.size(), 1u);
    EXPECT_EQ(view.drawn[0], std::make_pair(std::string("/bin/true"), std::string("/tmp")));
}

}  // namespace
