// The file and list-editing commands and the save prompts, over fakes: which
// question comes, what each answer does to the schedule, its name and its
// file, and that ticks fired while a question is open leave the lists and the
// current entry in step.

#include "schedule/ui/schedule_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "schedule/resources/menu.h"
#include "schedule/ui/menu_state.h"
#include "tests/schedule/ui/commands_fixture.h"

using platform::MbButtons;
using platform::MbModality;
using platform::MbResult;
using testing_support::ReadFile;

namespace {

// Thirteen characters, counting the carriage return and line feed. The New test cuts the same
// number from the saved file, so a change of length here must be made there as well.
constexpr const char* kHeader = "Version=4.0\r\n";

class ScheduleCommandsTest : public ::testing::Test, public CommandsFixture {
  protected:
    // Add leaves bChanged clear, which the Copy and Open tests rely on, so a test that wants
    // unsaved changes has to set the flag itself.
    void Changed() { file.bChanged = true; }
    std::string Saved(const std::string& name) const { return ReadFile(dir / name); }
};

// ---- New -------------------------------------------------------------------

struct NewCase {
    const char* name;
    // GoogleTest finds this through the argument's type and prints the case's name in place of its
    // raw bytes. As a function it takes no part in the brace initialisation of the cases, which
    // follows the order of the data members alone.
    friend void PrintTo(const NewCase& c, std::ostream* os) { *os << c.name; }
    bool changed;
    bool titled;
    std::optional<MbResult> answer;  ///< none: no question expected
    bool emptied;
    bool written;
};

// The base class already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NewTest : public ScheduleCommandsTest, public ::testing::WithParamInterface<NewCase> {};

TEST_P(NewTest, AsksOnlyAboutChangesAndEmptiesUnlessCancelled) {
    const NewCase& c = GetParam();
    Add(1000000100);
    if (c.titled) {
        // This takes the file's lock along with the name, which the checks on Held() below depend
        // on. It does not create the file, so if mine.plx exists at the end, New has saved it.
        ASSERT_TRUE(file.TakeFileName((dir / "mine.plx").string()));
    }
    file.bChanged = c.changed;
    // No name is queued for the Save As dialog in any of the cases, so an untitled schedule
    // answered with Yes ends in a cancelled Save As.
    if (c.answer) boxes.replies.push_back(*c.answer);
    commands.New();

    ASSERT_EQ(boxes.shown.size(), c.answer ? 1u : 0u);
    if (c.answer) {
        EXPECT_EQ(boxes.shown[0].text, "Changes have been made.  Save changes?");
        EXPECT_EQ(boxes.shown[0].caption, "SCHEDULE");
        EXPECT_EQ(boxes.shown[0].buttons, MbButtons::YesNoCancel);
        EXPECT_EQ(boxes.shown[0].owner, &window);
    }
    EXPECT_EQ(runList.hSort.Count(), c.emptied ? 0 : 1);
    EXPECT_TRUE(InStep());
    if (c.emptied) {
        EXPECT_FALSE(file.bChanged);
        EXPECT_EQ(file.szFileName, "");
        EXPECT_EQ(title.text, "Schedule - []");
        EXPECT_TRUE(locks.Held().empty()) << "the emptied schedule still holds its file";
    } else {
        EXPECT_TRUE(file.bChanged);
        // Cancel is the only case that reaches this branch, and it has a title, so the lock on
        // mine.plx must still be held. An untitled case with Cancel would need a different
        // expectation here.
        EXPECT_EQ(locks.Held(), std::set<std::string>{(dir / "mine.plx").string()});
    }
    EXPECT_EQ(std::filesystem::exists(dir / "mine.plx"), c.written);
    if (c.written) {
        EXPECT_EQ(Saved("mine.plx").substr(0, 13), kHeader);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NewTest,
    ::testing::Values(NewCase{"Unchanged", false, true, std::nullopt, true, false},
                      NewCase{"Cancel", true, true, MbResult::Cancel, false, false},
                      NewCase{"No", true, true, MbResult::No, true, false},
                      NewCase{"YesTitled", true, true, MbResult::Yes, true, true},
                      // Save As cancelled: emptied all the same
                      NewCase{"YesUntitled", true, false, MbResult::Yes, true, false}),
    [](const auto& test) { return std::string(test.param.name); });

// Both entries are overdue when the clock jumps to 1000000100, so a single tick would start them
// if New had left either in the lists or as the current entry.
TEST_F(ScheduleCommandsTest, AfterNewNothingOfTheFormerScheduleRuns) {
    Add(1000000005, 'O', "/bin/next");
    Add(1000000010, 'M', "/bin/minute");
    commands.New();
    clock.Set(1000000100);
    Tick();
    EXPECT_TRUE(shell.calls.empty());
}

// ---- Open ------------------------------------------------------------------

TEST_F(ScheduleCommandsTest, OpenWithUnsavedChangesSavesFirstAndAsksAgainUntilSaved) {
    // The time that starts the entry line is what Times() returns once this file has replaced the
    // old entry, so 1000000500 against 1000000100 tells the two schedules apart.
    const auto other = dir.Write(
        "other.plx", std::string(kHeader) + "1000000500 2082758399 O 1 /bin/b \x12 p0 dB\r\n");
    Add(1000000100);
    Changed();
    // Yes, but Save As is cancelled: the question again. Yes, saved: Open.
    boxes.replies = {MbResult::Yes, MbResult::Yes};
    // The two values answer two successive Save As dialogs: nullopt cancels the first and kept.plx
    // is chosen in the second. Unlike New, which empties the schedule after a cancelled Save As,
    // Open returns to its question until the changes are saved or the answer is another one.
    dialogs.saveNames = {std::nullopt, (dir / "kept.plx").string()};
    dialogs.openNames = {other.string()};
    commands.Open();

    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, "NOTICE");
    EXPECT_EQ(boxes.shown[0].text, "Changes have been made.  Save changes?");
    // The text after "save:" is the name the dialog starts from, empty here because the schedule
    // is untitled. The order also shows that Open asks for its file only after the save has been
    // made.
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"save:", "save:", "open"}));
    // The old entry has to be in the saved file, so the save came before loading replaced the
    // lists.
    EXPECT_NE(Saved("kept.plx").find("1000000100 "), std::string::npos);
    EXPECT_EQ(Times(), std::vector<std::int32_t>{1000000500});
    EXPECT_EQ(file.szFileName, other.string());
    EXPECT_EQ(title.text, "Schedule - [" + other.string() + "]");
    EXPECT_FALSE(file.bChanged);
    EXPECT_TRUE(InStep());
}

TEST_F(ScheduleCommandsTest, OpenAnsweredNoDropsTheChangesAndCancelStops) {
    Add(1000000100);
    Changed();
    boxes.replies = {MbResult::Cancel};
    commands.Open();
    // Cancel ends the command at the question, before the file dialog is shown.
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_TRUE(file.bChanged);

    boxes.replies = {MbResult::No};
    commands.Open();  // the Open dialog is then cancelled
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"open"});
    // The answer No clears the flag before the dialog comes up. It therefore stays clear when the
    // dialog is cancelled, although the entry is still in the list.
    EXPECT_FALSE(file.bChanged);
    EXPECT_EQ(runList.hSort.Count(), 1);
}

TEST_F(ScheduleCommandsTest, OpenCancelledOrFailedKeepsTheSchedule) {
    // Setting the name directly does not touch the title, so it is updated by hand to give the
    // later comparisons a known starting point.
    file.szFileName = "/before.plx";
    file.UpdateWindowTitle();
    Add(1000000100);
    commands.Open();  // cancelled
    EXPECT_EQ(file.szFileName, "/before.plx");
    EXPECT_EQ(title.text, "Schedule - [/before.plx]");

    const std::string missing = (dir / "missing.plx").string();
    dialogs.openNames = {missing};
    commands.Open();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "|" + missing + "| not found.");
    // The missing file is noticed before the old entries are dropped, so the lists and the current
    // entry are the same as before the command.
    EXPECT_EQ(Times(), std::vector<std::int32_t>{1000000100});
    EXPECT_EQ(file.szFileName, missing);  // the failed name stays
    // After a file that was not found, the name and the title differ: the name is the missing
    // file's, the title still the former one. A file refused because of its lock leaves both
    // unchanged, as the lock tests show.
    EXPECT_EQ(title.text, "Schedule - [/before.plx]");
    EXPECT_TRUE(InStep());
}

// ---- Save and Save As --------------------------------------------------------

TEST_F(ScheduleCommandsTest, SaveWithoutANameGoesToSaveAsWhichKeepsTheNameWhenCancelled) {
    Add(1000000100);
    Changed();
    commands.Save();
    // Save has no name to write to, so it goes through the same dialog as Save As, with an empty
    // starting name.
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"save:"});
    EXPECT_EQ(file.szFileName, "");
    EXPECT_TRUE(file.bChanged);
}

TEST_F(ScheduleCommandsTest, SaveAsStartsFromTheNameAndReplacesAnExistingFile) {
    const auto target = dir.Write("target.plx", "old contents that are longer than the new\r\n");
    file.szFileName = (dir / "first.plx").string();
    Add(1000000100, 'O', "/bin/true", "one");
    Changed();
    dialogs.saveNames = {target.string()};
    commands.SaveAs();
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"save:" + (dir / "first.plx").string()});
    // The target already exists, yet the command itself puts up no question before replacing it.
    EXPECT_TRUE(boxes.shown.empty());
    // The last field is the letter d followed by the description, so the description "one" is
    // written as "done". The whole file is compared, so anything left of the old contents would
    // show.
    EXPECT_EQ(ReadFile(target),
              std::string(kHeader) + "1000000100 2082758399 O 1 /bin/true \x12 p0 done\r\n");
    EXPECT_EQ(file.szFileName, target.string());
    EXPECT_EQ(title.text, "Schedule - [" + target.string() + "]");
    EXPECT_FALSE(file.bChanged);
}

// ---- The file's lock: one schedule for each file -----------------------------

struct LockCase {
    const char* name;
    friend void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
    // A member pointer lets one test body run both Open and Save As, since the rules for name,
    // title and lock are the same for the two.
    void (schedule::ui::ScheduleCommands::*command)();
    const char* target;  ///< the name chosen in the dialog
    bool heldElsewhere;
};

class LockTest : public ScheduleCommandsTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockTest, TheLockFollowsTheNameAndAFileHeldElsewhereIsRefused) {
    const LockCase& c = GetParam();
    const std::string first = (dir / "first.plx").string();
    const std::string otherText =
        std::string(kHeader) + "1000000500 2082758399 O 1 /bin/b \x12 p0 dB\r\n";
    dir.Write("first.plx",
              std::string(kHeader) + "1000000100 2082758399 O 1 /bin/a \x12 p0 dA\r\n");
    dir.Write("other.plx", otherText);
    // Loading through the file object takes the lock on first.plx, so the command starts from a
    // schedule that already holds one.
    ASSERT_EQ(file.LoadScheduleFile(first), schedule::LoadResult::Loaded);
    const std::string target = (dir / c.target).string();
    if (c.heldElsewhere) locks.elsewhere = {target};
    // Both dialogs are given the target, though a command uses only one of them, so the body need
    // not know which command it runs.
    dialogs.openNames = {target};
    dialogs.saveNames = {target};
    (commands.*c.command)();

    // A refusal leaves everything with first.plx; otherwise name, title and lock all move to the
    // target. When the target is first.plx itself, both sides of the choice are the same path.
    const std::string kept = c.heldElsewhere ? first : target;
    EXPECT_EQ(file.szFileName, kept);
    EXPECT_EQ(title.text, "Schedule - [" + kept + "]");
    // Comparing the whole set checks both directions: the lock on the new file has been taken, and
    // the one on the former file has been given up.
    EXPECT_EQ(locks.Held(), std::set<std::string>{kept});
    if (c.heldElsewhere) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "|" + target + "| is in use by another schedule.");
        EXPECT_EQ(boxes.shown[0].caption, "Warning");
        // A refused Open must not have loaded the other file, whose entry is at 1000000500.
        EXPECT_EQ(Times(), std::vector<std::int32_t>{1000000100});
        EXPECT_EQ(ReadFile(target), otherText) << "written over the other schedule's file";
    } else {
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_TRUE(InStep());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LockTest,
    ::testing::Values(
        LockCase{"OpenHeld", &schedule::ui::ScheduleCommands::Open, "other.plx", true},
        LockCase{"SaveAsHeld", &schedule::ui::ScheduleCommands::SaveAs, "other.plx", true},
        LockCase{"OpenFree", &schedule::ui::ScheduleCommands::Open, "other.plx", false},
        LockCase{"SaveAsFree", &schedule::ui::ScheduleCommands::SaveAs, "other.plx", false},
        // The file this schedule holds is no other schedule's.
        LockCase{"OpenSame", &schedule::ui::ScheduleCommands::Open, "first.plx", false},
        LockCase{"SaveAsSame", &schedule::ui::ScheduleCommands::SaveAs, "first.plx", false}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- Delete, Cut, Copy, Paste -------------------------------------------------

TEST_F(ScheduleCommandsTest, DeleteStopsTheCheckTimerAroundItsQuestion) {
    Add(1000000100);
    Add(1000000200);
    display.Select(0);
    // Starts as true so that the test fails if the box is never shown and the callback never sets
    // it.
    bool timerRanWhileOpen = true;
    boxes.whileOpen = [&](const auto&) {
        timerRanWhileOpen = timers.running.count(schedule::kCheckTimerId) > 0;
    };
    boxes.replies = {MbResult::No};
    commands.Delete();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Are you sure you want to delete this entry?");
    EXPECT_EQ(boxes.shown[0].caption, "Confirmation");
    EXPECT_EQ(boxes.shown[0].buttons, MbButtons::YesNo);
    EXPECT_EQ(boxes.shown[0].modality, MbModality::Task);
    EXPECT_EQ(boxes.shown[0].owner, &window);
    EXPECT_FALSE(timerRanWhileOpen);
    // The timer has to be started again even though the answer was No and nothing was deleted. If
    // it were not, at() would throw and fail the test, and in use no further entry would come due.
    EXPECT_EQ(timers.running.at(schedule::kCheckTimerId),
              1000u);  // running again, period read anew
    EXPECT_EQ(runList.hSort.Count(), 2);
}

TEST_F(ScheduleCommandsTest, DeletingTheFirstLineMakesTheSecondCurrentAndLeavesBChanged) {
    Add(1000000100);
    Add(1000000200);
    // The first round deletes one of two entries and the second the one that is left. Running them
    // with different flag values shows that Delete neither sets bChanged nor clears it.
    for (const bool changed : {false, true}) {
        file.bChanged = changed;
        display.Select(0);
        boxes.replies = {MbResult::Yes};
        commands.Delete();
        EXPECT_EQ(file.bChanged, changed);
        EXPECT_TRUE(InStep());
    }
    EXPECT_EQ(runList.hSort.Count(), 0);
    // With the list empty, the current entry carries the largest time there is, so a tick finds
    // nothing due and needs no separate check for an empty list.
    EXPECT_EQ(runList.CurrentEntry().tNextRun, platform::kTimeMax);
}

TEST_F(ScheduleCommandsTest, CutCopiesMarksChangedAndPostsDelete) {
    Add(1000000100, 'D', "/bin/a", "A");
    Add(1000000200, 'O', "/bin/b", "B");
    display.Select(1);
    commands.Cut();
    // Cut removes nothing itself. It fills the clipboard, sets bChanged and posts a Delete, which
    // the fixture only counts, so the test calls Delete by hand further down.
    EXPECT_EQ(postedDeletes, 1);
    EXPECT_TRUE(boxes.shown.empty());  // the question comes with the posted Delete
    EXPECT_EQ(clip.szClip, SortLine(1));
    EXPECT_TRUE(clip.bClipValid);
    EXPECT_TRUE(file.bChanged);

    boxes.replies = {MbResult::No};
    commands.Delete();
    EXPECT_EQ(runList.hSort.Count(), 2);
    EXPECT_TRUE(clip.bClipValid);
    // The flag was set by Cut before the question, so it stays set after No although both entries
    // are still there.
    EXPECT_TRUE(file.bChanged);
}

TEST_F(ScheduleCommandsTest, CutAndCopyAlsoGiveTheLineToTheDesktopClipboard) {
    std::vector<std::string> given;
    commands.SetDesktopClipboard([&given](const std::string& line) { given.push_back(line); });
    Add(1000000100, 'D', "/bin/a", "A");
    Add(1000000200, 'O', "/bin/b", "B");
    const std::vector<std::string> lines = {SortLine(0), SortLine(1)};
    // With no line selected the callback must not be called at all. An empty string would be a
    // third element in the list and fail the comparison at the end.
    commands.Copy();  // nothing selected: nothing given
    display.Select(0);
    commands.Copy();
    display.Select(1);
    commands.Cut();
    EXPECT_EQ(given, lines);
}

TEST_F(ScheduleCommandsTest, CopyAndPasteAddCopiesNextToTheOriginal) {
    Add(1000000100, 'O', "/bin/first", "first");
    Add(1000000300, 'W', "/usr/bin/gzip -k file", "");
    Add(1000000500, 'O', "/bin/last", "last");
    display.Select(1);
    commands.Copy();
    // Copy changes only the clipboard; the flag is set by Paste.
    EXPECT_FALSE(file.bChanged);
    commands.Paste();
    // The clipboard is not used up by a Paste, so the same line can be added again.
    commands.Paste();
    // Both copies have the original's time, 1000000300, and go in after it and before 1000000500,
    // at rows 2 and 3. The description is the last field of a line, so filling it in with the
    // program makes the copy's line the original's with the program added at its end.
    ASSERT_EQ(runList.hSort.Count(), 5);
    // The copies have the same fields, their empty description filled in.
    EXPECT_EQ(SortLine(2), SortLine(1) + "/usr/bin/gzip -k file");
    EXPECT_EQ(SortLine(3), SortLine(2));
    EXPECT_EQ(display.Line(2), display.Line(3));
    EXPECT_NE(display.Line(2).find("/usr/bin/gzip -k file"), std::string::npos);
    EXPECT_TRUE(file.bChanged);
    EXPECT_TRUE(InStep());
}

TEST_F(ScheduleCommandsTest, PastedEarliestEntryBecomesCurrentAndRunsAtTheNextTick) {
    Add(1000000100, 'O', "/bin/copied");
    display.Select(0);
    // The clipboard holds the line itself and not a row number, so it can still be pasted after
    // the entry it came from has run and left the list.
    commands.Copy();
    Tick();  // not yet due
    clock.Set(1000000100);
    Tick();  // fires and removes it
    EXPECT_EQ(runList.hSort.Count(), 0);
    commands.Paste();
    // The pasted time equals the clock's, so the entry is due at once. Paste has to make it the
    // current entry, or the next tick would go on looking at the largest time left by the empty
    // list.
    EXPECT_EQ(runList.CurrentEntry().tNextRun, 1000000100);
    Tick();
    EXPECT_EQ(shell.Files(), (std::vector<std::string>{"/bin/copied", "/bin/copied"}));
}

// ---- The save prompts of closing, ending the session and destruction -------

struct PromptCase {
    const char* name;
    friend void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }
    bool changed;
    std::optional<MbResult> answer;
    bool goesOn;   ///< close / agree to end
    bool written;  ///< the titled schedule was saved
    bool changedAfter;
};

// Closing and ending the session share one table of cases because the test runs each case through
// both questions.
class PromptTest : public ScheduleCommandsTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, CloseAndEndSessionAskTheSameWay) {
    const PromptCase& c = GetParam();
    for (const bool endSession : {false, true}) {
        // Each round has its own file name; otherwise the file written by the first would satisfy
        // the check on the second.
        const std::string name = endSession ? "end.plx" : "close.plx";
        file.szFileName = (dir / name).string();
        // Set anew in each round, because a Yes or a No in the first one has cleared it.
        file.bChanged = c.changed;
        boxes.shown.clear();
        if (c.answer) boxes.replies = {*c.answer};
        const bool goesOn =
            endSession ? commands.AskSaveBeforeEndSession() : commands.AskSaveBeforeClose();
        EXPECT_EQ(goesOn, c.goesOn);
        ASSERT_EQ(boxes.shown.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes.shown[0].text, "Changes have been made.  Save changes?");
            EXPECT_EQ(boxes.shown[0].caption, "SCHEDULE");
            EXPECT_EQ(boxes.shown[0].modality, MbModality::Task);
            // These boxes have no owner window, unlike the one New shows with the same text and
            // caption; they are task modal instead.
            EXPECT_EQ(boxes.shown[0].owner, nullptr);
        }
        EXPECT_EQ(std::filesystem::exists(dir / name), c.written);
        EXPECT_EQ(file.bChanged, c.changedAfter);
    }
}

// Only Cancel keeps the program open. Both Yes and No clear the flag, and so the question at
// destruction does not come again after either, unless the save did not happen.
INSTANTIATE_TEST_SUITE_P(
    Answers, PromptTest,
    ::testing::Values(PromptCase{"Unchanged", false, std::nullopt, true, false, false},
                      PromptCase{"Yes", true, MbResult::Yes, true, true, false},
                      PromptCase{"No", true, MbResult::No, true, false, false},
                      PromptCase{"Cancel", true, MbResult::Cancel, false, false, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ScheduleCommandsTest, DestructionAsksOnceMoreWhenTheSaveDidNotHappen) {
    Add(1000000100);
    Changed();
    // Closing: Yes, Save As cancelled; destruction: Yes, Save As cancelled again.
    boxes.replies = {MbResult::Yes, MbResult::Yes};
    // Closing goes on even though the Save As dialog was cancelled. The flag is then still set,
    // which is what makes the destruction step ask again.
    EXPECT_TRUE(commands.AskSaveBeforeClose());
    commands.AskSaveAtDestroy();
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"save:", "save:"}));

    boxes.shown.clear();
    // Destruction decides by the flag alone: with it clear, the entry still in the list brings up
    // no question.
    file.bChanged = false;
    commands.AskSaveAtDestroy();
    EXPECT_TRUE(boxes.shown.empty());
}

// ---- Re-entry: ticks inside the questions --------------------------------

struct ReentryCase {
    const char* name;
    friend void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }
    void (schedule::ui::ScheduleCommands::*command)();
    MbResult answer;
};

class ReentryTest : public ScheduleCommandsTest,
                    public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(ReentryTest, TicksDuringTheQuestionLeaveListsAndCurrentEntryInStep) {
    const ReentryCase& c = GetParam();
    Add(1000000001, 'O', "/bin/once");
    Add(1000000002, 'M', "/bin/minute");
    Add(1000000003, 'O', "/bin/fails");
    Add(1000000900, 'O', "/bin/later");
    shell.results["/bin/fails"] = platform::kShellFileNotFound;
    // With a name set, the Yes case saves straight to this file and needs no Save As dialog.
    file.szFileName = (dir / "reentry.plx").string();
    Changed();
    // The dispatcher's failure box inside the question is answered first.
    boxes.replies = {MbResult::Ok, c.answer};
    int ticks = 0;
    // The fake calls this for every box, the dispatcher's error box included. Returning early for
    // that caption keeps the nested call from ticking again inside the tick that is already
    // running.
    boxes.whileOpen = [&](const platform::MessageBoxRequest& request) {
        if (request.caption == "Error") {
            EXPECT_TRUE(InStep());  // the dispatcher's own box, inside the question
            return;
        }
        // At 1000000010 the first three entries are due and the one at 1000000900 is not. The tick
        // starts "/bin/once", "/bin/minute" and "/bin/fails", and the last of them brings up the
        // error box while the question is still open.
        clock.Set(1000000010);
        Tick();
        ++ticks;
        EXPECT_TRUE(InStep());
    };
    (commands.*c.command)();
    // Exactly one tick means that the command asked its question once and that the error box took
    // the early return.
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(InStep());
    EXPECT_EQ(shell.Files().size(), 3u);
    // The clock has not moved. Where the schedule was kept, the one-time entries are gone and the
    // minute entry has a later time; where New emptied it, there is nothing left to run. The count
    // stays at three either way.
    Tick();  // nothing fires twice, nothing of an emptied schedule runs
    EXPECT_EQ(shell.Files().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReentryTest,
    ::testing::Values(
        ReentryCase{"NewYes", &schedule::ui::ScheduleCommands::New, MbResult::Yes},
        ReentryCase{"NewCancel", &schedule::ui::ScheduleCommands::New, MbResult::Cancel},
        ReentryCase{"OpenCancel", &schedule::ui::ScheduleCommands::Open, MbResult::Cancel},
        ReentryCase{"OpenNo", &schedule::ui::ScheduleCommands::Open, MbResult::No}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ScheduleCommandsTest, SaveAfterTicksInTheCloseQuestionWritesTheListsAsTheyAre) {
    Add(1000000001, 'O', "/bin/once");
    Add(1000000900, 'O', "/bin/later");
    file.szFileName = (dir / "closing.plx").string();
    Changed();
    boxes.replies = {MbResult::Yes};
    // The tick runs while the question is open, so "/bin/once" fires and leaves the list before
    // the answer Yes is acted on. The save has to write the lists as they are after the answer,
    // which leaves "/bin/later" as the only entry in the file.
    boxes.whileOpen = [&](const auto&) {
        clock.Set(1000000010);
        Tick();
    };
    EXPECT_TRUE(commands.AskSaveBeforeClose());
    EXPECT_EQ(Saved("closing.plx"),
              std::string(kHeader) + "1000000900 2082758399 O 1 /bin/later \x12 p0 d\r\n");
    EXPECT_TRUE(InStep());
}

// ---- Greying and keys --------------------------------------------------------

TEST(MenuGreying, EachRuleGreysItsItemsAndNothingElse) {
    using namespace schedule::resources;
    using schedule::ui::IsGreyed;
    using schedule::ui::MenuInputs;
    // Value initialisation sets every input to false, the state with no file name, no selection
    // and an empty clipboard.
    const MenuInputs none{};
    const MenuInputs all{.hasFileName = true, .hasSelection = true, .clipValid = true};
    for (const int id : {kCmdSave, kCmdSessionStart, kCmdEdit, kCmdDelete, kCmdTestEntry, kCmdCut,
                         kCmdCopy, kCmdPaste}) {
        EXPECT_TRUE(IsGreyed(id, none)) << id;
        EXPECT_FALSE(IsGreyed(id, all)) << id;
    }
    // Inputs not named in the braces are false, so each of these calls isolates one condition:
    // Save and the session start need a file name, Cut needs a selection and nothing else, and
    // Paste needs the clipboard whatever the others are.
    EXPECT_TRUE(IsGreyed(kCmdSave, {.hasSelection = true, .clipValid = true}));
    EXPECT_TRUE(IsGreyed(kCmdSessionStart, {.hasSelection = true, .clipValid = true}));
    EXPECT_FALSE(IsGreyed(kCmdCut, {.hasSelection = true}));
    EXPECT_TRUE(IsGreyed(kCmdPaste, {.hasFileName = true, .hasSelection = true}));
    // The same ids as in the loop above. A command that gains a greying rule has to be added to
    // both lists.
    const std::set<int> ruled{kCmdSave,      kCmdSessionStart, kCmdEdit, kCmdDelete,
                              kCmdTestEntry, kCmdCut,          kCmdCopy, kCmdPaste};
    // Goes through the real menu with all inputs false, when every rule applies, so an item greyed
    // without being listed here fails, as does a listed one that is not.
    for (const auto& popup : kPxMenu.popups) {
        for (const auto& item : popup.items) {
            EXPECT_EQ(IsGreyed(item.id, none), ruled.contains(item.id)) << item.id;
        }
    }
}

TEST(Accelerators, KeysGiveTheirCommandsWithExactlyTheirModifiers) {
    using namespace schedule::resources;
    struct Row {
        KeyStroke key;
        int command;
    };
    // A key is given as virtual key, character and modifiers, and the result 0 means that no
    // command belongs to it. Virtual keys need exactly their modifiers, so Insert with Shift and
    // Control together gives nothing although each alone has a command. Character keys let an
    // added Shift pass, as the second row for 20 shows, but not an added Alt. A plain 'T' is not
    // the control character and gives nothing either.
    const Row rows[] = {
        {{kVkDelete, 0, kNoModifier}, kCmdDelete},
        {{kVkInsert, 0, kNoModifier}, kCmdAdd},
        {{kVkReturn, 0, kNoModifier}, kCmdEdit},
        {{kVkDelete, 0, kShift}, kCmdCut},
        {{kVkInsert, 0, kControl}, kCmdCopy},
        {{kVkInsert, 0, kShift}, kCmdPaste},
        {{0, 20, kControl}, kCmdTestEntry},
        {{0, 20, kControl | kShift}, kCmdTestEntry},  // still the character 20
        {{0, 20, kControl | kAlt}, 0},
        {{kVkDelete, 0, kControl}, 0},
        {{kVkInsert, 0, kShift | kControl}, 0},
        {{kVkReturn, 0, kShift}, 0},
        {{0, 'T', kNoModifier}, 0},
        // The keys of a Linux desktop's programs, for the same commands.
        {{0, ControlCharacter('N'), kControl}, kCmdNew},
        {{0, ControlCharacter('O'), kControl}, kCmdOpen},
        {{0, ControlCharacter('S'), kControl}, kCmdSave},
        {{0, ControlCharacter('Q'), kControl}, kCmdExit},
        {{0, ControlCharacter('X'), kControl}, kCmdCut},
        {{0, ControlCharacter('C'), kControl}, kCmdCopy},
        {{0, ControlCharacter('V'), kControl}, kCmdPaste},
        {{0, ControlCharacter('C'), kControl | kAlt}, 0},
        {{kVkF1, 0, kNoModifier}, kCmdHelpContents},
        {{kVkF1, 0, kShift}, 0},
    };
    // The key's three values are printed on failure, because the rows have no names to tell them
    // apart.
    for (const auto& row : rows)
        EXPECT_EQ(TranslateAccelerator(kPxAcc, row.key), row.command)
            << row.key.virtualKey << "/" << row.key.character << "/" << row.key.modifiers;
}

}  // namespace

// No lock can be had for a file (no folder for lock files can be used): the
// file is opened or saved all the same, and the box says why, once for each
// file, whichever command names it again.
TEST_F(ScheduleCommandsTest, AFileWithoutALockIsUsedAfterOneWarning) {
    const std::string unlocked = (dir / "unlocked.plx").string();
    dir.Write("unlocked.plx",
              std::string(kHeader) + "1000000500 2082758399 O 1 /bin/b \x12 p0 dB\r\n");
    // Differs from a file held elsewhere, which is refused: here the lock cannot be had at all,
    // and the command goes ahead after the warning.
    locks.unavailable = {unlocked};
    // Three commands name the same file, two Opens and a Save As, and only the first may put up
    // the box.
    dialogs.openNames = {unlocked, unlocked};
    dialogs.saveNames = {unlocked};
    commands.Open();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "no lock: " + unlocked);
    EXPECT_EQ(boxes.shown[0].caption, "Warning");
    EXPECT_EQ(file.szFileName, unlocked);
    EXPECT_EQ(Times(), std::vector<std::int32_t>{1000000500});
    commands.Open();
    commands.SaveAs();
    // The boxes are not cleared between the commands, so the count is for all three together.
    // Reading back() is valid here because the assertion above has made sure that there is at
    // least one box.
    EXPECT_EQ(boxes.shown.size(), 1u) << "said again: " << boxes.shown.back().text;
    EXPECT_EQ(file.szFileName, unlocked);
    EXPECT_TRUE(InStep());
}
