/*
 * Runs the entry dialog's logic against an abstract view: a start fills the controls, each command
 * or arrow changes them, and the next-runs line is then recomputed from what they hold. The
 * controls are the working state; the entry is built from them only at OK, through the same
 * ReadFormTimes that feeds the preview. Editing takes the entry out of the run list at the start,
 * so each way of closing must add the rebuilt entry or put the copied one back. The run list's
 * head entry is reloaded after each such change.
 */
#include "schedule/ui/entry_form.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "schedule/core/recurrence.h"
#include "schedule/core/run_times_text.h"
#include "schedule/resources/px_entry.h"
#include "schedule/resources/strings.h"

namespace schedule::ui {
namespace px = resources::px_entry;

// List positions serve directly as indexes into kFrequencyCodes, so reordering either side alone
// would store the wrong letter.
static_assert(kFrequencyCodes[px::kOnce].letter == 'O' &&
                  kFrequencyCodes[px::kWeekdays].letter == 'K' &&
                  kFrequencyCodes[px::kMonthEnd].letter == 'E',
              "the frequency list shows kFrequencyCodes in order");

namespace {

/// Larger field values give a time the conversion cannot hold anyway; the cap
/// keeps the arithmetic on them in range.
constexpr std::int64_t kFieldCap = 1'000'000'000;

constexpr TimeFieldIds kStartTime{px::kStartMonth,  px::kStartDay, px::kStartYear, px::kStartHour,
                                  px::kStartMinute, px::kStartAm,  px::kStartPm};
constexpr TimeFieldIds kEndTime{px::kEndMonth,  px::kEndDay, px::kEndYear, px::kEndHour,
                                px::kEndMinute, px::kEndAm,  px::kEndPm};

const char* FieldName(EntryField field) {
    switch (field) {
        case EntryField::Description:
            return "Description";
        case EntryField::CommandLine:
            return "Command Line";
        case EntryField::WorkingDirectory:
            return "Working Directory";
    }
    return "";
}

}  // namespace

// Returns the first problem found, or an empty string. The limit counts bytes, not characters, so
// text with multi-byte characters reaches it sooner.
std::string FieldProblem(EntryField field, std::string_view text) {
    const std::string name = FieldName(field);
    if (text.size() > kMaxFieldBytes)
        return "The " + name + " is too long: it may hold at most 253 bytes.";
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return "The " + name + " cannot hold a line break.";
    if (text.find(kDirectoryMark) != std::string_view::npos)
        return "The " + name + " cannot hold the character with code 18.";
    if (field == EntryField::WorkingDirectory && text.find(" p") != std::string_view::npos)
        return "The Working Directory cannot hold a blank followed by a lower-case \"p\".";
    return {};
}

// The view is kept by reference, as are the run list and the changed flag inside the services, so
// they must outlive the form.
EntryForm::EntryForm(EntryFormServices services, EntryView& view)
    : m_services(std::move(services)), m_view(view) {}

// Must run before the first Select, which needs the items in place, and once per dialog, since
// items are appended. Months go in January first, so position 0 is month 1.
void EntryForm::FillLists() {
    for (const auto& choice : px::kRunModeChoices)
        m_view.AddItem(px::kRunMode, std::string(choice.name));
    for (const auto& code : kFrequencyCodes) m_view.AddItem(px::kFrequency, code.name);
    for (const int id : {px::kStartMonth, px::kEndMonth})
        for (const auto& name : m_services.monthNames) m_view.AddItem(id, name);
}

void EntryForm::StartAdd(const std::string& droppedFile) {
    m_kind = EntryFormKind::Add;
    m_open = true;
    FillLists();
    m_view.Select(px::kRunMode, 0);
    m_view.Select(px::kFrequency, px::kOnce);
    platform::LocalFields now;
    platform::ToLocal(m_services.clock.Now(), now);
    m_view.Select(px::kStartMonth, now.month - 1);
    const TwelveHour hour = ToTwelveHour(now.hour);
    m_view.SetText(px::kStartHour, std::to_string(hour.hour));
    m_view.SetChecked(hour.pm ? px::kStartPm : px::kStartAm, true);
    m_view.SetText(px::kStartDay, std::to_string(now.day));
    m_view.SetText(px::kStartYear, std::to_string(now.year));
    m_view.SetText(px::kStartMinute, TwoDigits(now.minute));
    // A repeating entry ends, unless the user says otherwise, where a Once
    // entry always does: an end that lies ahead, so the defaults can be kept.
    SetOnceEndDate();
    // Needs the frequency already selected: with Once it greys the ending fields, although they
    // have just been filled.
    ApplyFrequencyRule();
    m_view.Enable(px::kBackground, true);
    m_view.Enable(px::kOk, false);
    if (!droppedFile.empty()) {
        m_view.SetText(px::kCommandLine, droppedFile);
        // The dropped path already gives a command line, so OK is enabled here without waiting for
        // a command from that field.
        m_view.Enable(px::kOk, true);
    }
    ShowNextRuns();
}

// Takes the selected entry out of the run list, keeps its copied line for Cancel, and fills the
// controls from the parsed fields. With no selection it returns before the form opens or a control
// is touched.
bool EntryForm::StartEdit() {
    RunList& runList = m_services.runList;
    auto taken = runList.TakeSelected();
    if (!taken) return false;
    m_kind = EntryFormKind::Edit;
    m_open = true;
    m_editTaken = std::move(*taken);
    m_edited = ParseEntryLine(m_editTaken.line, LineForm::Full);
    // The dispatcher must see the entry that is now first, before any tick.
    runList.LoadHeadEntry();

    FillLists();
    ShowTime(kStartTime, m_edited.tNextRun);
    ShowTime(kEndTime, m_edited.tEnd);
    // A letter the list lacks leaves nothing selected; ReadFormTimes then falls back to the letter
    // in m_edited, so the entry keeps it.
    m_view.Select(px::kFrequency, FrequencyPosition(m_edited.chFrequency));
    ApplyFrequencyRule();
    m_view.SetText(px::kCommandLine, m_edited.szCommand);
    m_view.SetText(px::kWorkingDirectory, m_edited.szDirectory);
    m_view.SetText(px::kDescription, m_edited.szDescription);
    m_view.SetChecked(px::kPrintFile, m_edited.chPrint == '1');
    const RunModeChoiceOf runMode = RunModeListPosition(m_edited.wRunMode);
    m_view.Select(px::kRunMode, runMode.position);
    if (runMode.background) m_view.SetChecked(px::kBackground, true);
    // Comes after the check box is set, so that a Maximized entry ends up with "Background"
    // cleared and disabled.
    ApplyBackgroundRule();
    ApplyOkRule();
    ShowNextRuns();
    return true;
}

// A time that cannot be converted leaves its fields as they are. Seconds are not shown; reading
// the fields back uses fixed ones instead.
void EntryForm::ShowTime(const TimeFieldIds& ids, std::int64_t time) {
    platform::LocalFields fields;
    if (!platform::ToLocal(time, fields)) return;
    m_view.Select(ids.month, fields.month - 1);
    m_view.SetText(ids.day, std::to_string(fields.day));
    m_view.SetText(ids.year, std::to_string(fields.year));
    const TwelveHour hour = ToTwelveHour(fields.hour);
    m_view.SetText(ids.hour, std::to_string(hour.hour));
    m_view.SetText(ids.minute, TwoDigits(fields.minute));
    m_view.SetChecked(hour.pm ? ids.pm : ids.am, true);
}

void EntryForm::OnCommand(int id) {
    // A posted command can arrive after the form has closed, and handling it then could store or
    // put back the entry a second time.
    if (!m_open) return;
    switch (id) {
        case px::kOk:
            OkSequence();
            break;
        case px::kCancel:
            Cancel();
            break;
        case px::kHelp:
            m_view.OpenHelp("Edit...");
            break;
        case px::kRunMode:
            ApplyBackgroundRule();
            break;
        case px::kFrequency:
            ApplyFrequencyRule();
            break;
        case px::kBrowse:
            Browse();
            break;
        case px::kCommandLine:
            ApplyOkRule();
            break;
        case px::kIconRefresh:
            m_view.DrawProgramIcon(m_view.Text(px::kCommandLine),
                                   m_view.Text(px::kWorkingDirectory));
            break;
        default:
            break;
    }
    // OK or Cancel may have closed the dialog just above. A refused OK leaves it open, and the
    // preview is refreshed because the ending fields may have changed.
    if (m_open) ShowNextRuns();
}

void EntryForm::OnArrow(int id, int step) {
    if (!m_open || (step != 1 && step != -1)) return;
    switch (id) {
        case px::kStartDayArrows: {
            const auto year = ReadFieldNumber(m_view.Text(px::kStartYear), Sign::Signed);
            // Only a step up respects the month's length. In February 2027, up from 28 stays at 28
            // with a beep, while down from 31 gives 30.
            const int highest =
                step > 0 ? StartDayLimit(m_view.Selection(px::kStartMonth), year) : 31;
            StepNumberField(px::kStartDay, step, 1, highest);
            break;
        }
        case px::kEndDayArrows:
            StepNumberField(px::kEndDay, step, 1, 31);
            break;
        case px::kStartYearArrows:
            // An empty or unreadable year counts as 0, so the first step in either direction lands
            // on 1990 with a beep.
            StepNumberField(px::kStartYear, step, 1990, 2035);
            break;
        case px::kEndYearArrows:
            StepNumberField(px::kEndYear, step, 1990, 2035);
            break;
        case px::kStartHourArrows:
            // Hours stop at the bounds instead of wrapping: up from 12 stays at 12, and am and pm
            // are not touched.
            StepNumberField(px::kStartHour, step, 1, 12);
            break;
        case px::kEndHourArrows:
            StepNumberField(px::kEndHour, step, 1, 12);
            break;
        case px::kStartMinuteArrows:
            StepTwoDigitField(px::kStartMinute, step, 0, 59);
            break;
        case px::kEndMinuteArrows:
            StepTwoDigitField(px::kEndMinute, step, 0, 59);
            break;
        default:
            break;
    }
    ShowNextRuns();
}

// The whole text must be a number: "5x" reads as 0, so a step up gives 1. One beep sounds for each
// correction StepValue made.
void EntryForm::StepNumberField(int id, int step, int lowest, int highest) {
    int beeps = 0;
    const int value =
        StepValue(ReadFieldNumber(m_view.Text(id), Sign::Signed), step, lowest, highest, beeps);
    for (; beeps > 0; --beeps) m_services.checks.boxes.Beep();
    m_view.SetText(id, std::to_string(value));
}

// Reads only the leading digits, unlike StepNumberField: "5x" steps up to "06".
void EntryForm::StepTwoDigitField(int id, int step, int lowest, int highest) {
    int beeps = 0;
    const int value = StepValue(ReadLeadingNumber(m_view.Text(id)), step, lowest, highest, beeps);
    for (; beeps > 0; --beeps) m_services.checks.boxes.Beep();
    m_view.SetText(id, TwoDigits(value));
}

void EntryForm::EnableStartDay(bool on) {
    m_view.Enable(px::kStartDay, on);
    m_view.Enable(px::kStartDayArrows, on);
}

void EntryForm::EnableEndFields(bool on) {
    for (const int id : px::kEndFields) m_view.Enable(id, on);
}

// Once needs no ending fields because OK fills them in, and Month End needs no starting day
// because ReadFormTimes moves the start to the month's end. Any other position, including no
// selection, enables both groups.
void EntryForm::ApplyFrequencyRule() {
    const int position = m_view.Selection(px::kFrequency);
    if (position == px::kOnce) {
        EnableEndFields(false);
        EnableStartDay(true);
    } else if (position == px::kMonthEnd) {
        EnableStartDay(false);
        EnableEndFields(true);
    } else {
        EnableEndFields(true);
        EnableStartDay(true);
    }
}

void EntryForm::ApplyBackgroundRule() {
    if (m_view.Selection(px::kRunMode) == px::kMaximized) {
        // Clearing the box as well as disabling it means the tick does not come back when another
        // run mode is chosen.
        m_view.SetChecked(px::kBackground, false);
        m_view.Enable(px::kBackground, false);
    } else {
        m_view.Enable(px::kBackground, true);
    }
}

// Only an empty command line disables OK; blanks count as text.
void EntryForm::ApplyOkRule() {
    m_view.Enable(px::kOk, !m_view.Text(px::kCommandLine).empty());
}

void EntryForm::Browse() {
    const std::string file = m_view.BrowseForProgram();
    if (file.empty()) return;
    // In the Edit form an empty working directory is taken as intended, so browsing does not
    // propose a folder for it. The Add form always does.
    if (m_kind == EntryFormKind::Add || !m_view.Text(px::kWorkingDirectory).empty())
        DefaultWorkingDirectory(file, szPendingDir);
    m_view.SetText(px::kCommandLine, file);
    // Posted rather than called, so the icon is drawn after this command has finished and reads
    // the new command line from the field.
    if (m_kind == EntryFormKind::Add) m_view.PostCommand(px::kIconRefresh);
}

void EntryForm::SetOnceEndDate() {
    m_view.Select(px::kEndMonth, 11);
    m_view.SetText(px::kEndDay, "31");
    m_view.SetText(px::kEndYear, "2035");
    m_view.SetText(px::kEndHour, "1");
    m_view.SetText(px::kEndMinute, "00");
    m_view.SetChecked(px::kEndPm, true);
}

bool EntryForm::FieldsCanBeStored() {
    const std::pair<EntryField, int> fields[] = {
        {EntryField::Description, px::kDescription},
        {EntryField::CommandLine, px::kCommandLine},
        {EntryField::WorkingDirectory, px::kWorkingDirectory},
    };
    // Stops at the first bad field, so the user gets one message at a time.
    for (const auto& [field, id] : fields) {
        const std::string problem = FieldProblem(field, m_view.Text(id));
        if (!problem.empty()) {
            Tell(problem, kEntryCaption);
            return false;
        }
    }
    return true;
}

// Checks the fields, the program's path and its association, then stores the entry. A Stop answer
// or a refusal returns with the form still open and, for an edit, the entry still out of the run
// list, so the user can correct the fields or cancel.
void EntryForm::OkSequence() {
    if (!FieldsCanBeStored()) return;
    const ProgramCheckServices& checks = m_services.checks;
    const platform::WindowHandle owner = m_view.Window();
    const std::string command = m_view.Text(px::kCommandLine);
    const std::string directory = m_view.Text(px::kWorkingDirectory);
    const std::string program = checks.launcher.ProgramFromRunLine(command, Quiet::No, directory);
    // The result is kept in a member because StoreDialogEntry uses it when the description field
    // is empty.
    const auto takeDefaultDescription = [&] {
        szDefaultDescription = m_view.Text(px::kDescription);
        if (szDefaultDescription.empty()) szDefaultDescription = DescriptionFromCommand(command);
    };
    // The Add form checks the program before it sets the default folder and description, so a Stop
    // there leaves both unchanged. It also checks a working directory that was typed in.
    if (m_kind == EntryFormKind::Add) {
        if (WarnIfPathInvalid(checks, owner, program, directory) == CheckAnswer::Stop) return;
        DefaultWorkingDirectory(command, szPendingDir);
        takeDefaultDescription();
        const std::string directoryNow = m_view.Text(px::kWorkingDirectory);
        if (!directoryNow.empty() &&
            WarnIfPathInvalid(checks, owner, directoryNow, directoryNow) == CheckAnswer::Stop)
            return;
    } else {
        takeDefaultDescription();
        if (WarnIfPathInvalid(checks, owner, program, directory) == CheckAnswer::Stop) return;
    }
    if (WarnIfNoAssociation(checks, owner, program, directory) == CheckAnswer::Stop) return;
    // Must come before StoreDialogEntry, which reads the ending fields from the controls.
    if (m_view.Selection(px::kFrequency) == px::kOnce) SetOnceEndDate();
    // The changed flag is set and the dialog closed only once the entry is in the run list.
    if (command.empty() || StoreDialogEntry() != StoreResult::Stored) return;
    m_services.bChanged = true;
    End(1);
}

// Reads the fields as unsigned, so "-5" counts as 0. Capping each number at kFieldCap lets the
// casts to int below hold it. Callers treat a negative result as no usable time.
std::int64_t EntryForm::ReadTime(const TimeFieldIds& ids, int second, bool monthEnd) const {
    const auto field = [this](int id) {
        return std::min(ReadFieldNumber(m_view.Text(id), Sign::Unsigned), kFieldCap);
    };
    const int month = m_view.Selection(ids.month);
    const std::int64_t year = field(ids.year);
    std::int64_t day = field(ids.day);
    // The day field is disabled for Month End and may still hold a day the chosen month lacks. A
    // 31 left there becomes 28 for February 2027, so the conversion gets a real date.
    if (monthEnd && month >= 0 && month < 12)
        day = std::min<std::int64_t>(day, platform::DaysInMonth(static_cast<int>(year), month + 1));
    const std::int64_t hour = FromTwelveHour(field(ids.hour), m_view.IsChecked(ids.pm));
    return platform::FromLocal(static_cast<int>(year), month + 1, static_cast<int>(day),
                               static_cast<int>(hour), static_cast<int>(field(ids.minute)), second);
}

EntryForm::FormTimes EntryForm::ReadFormTimes() const {
    const int frequency = m_view.Selection(px::kFrequency);
    // The start gets second 1 and the end second 59, so a start and end in the same minute pass
    // the order check: 10:30:01 lies before 10:30:59.
    std::int64_t start = ReadTime(kStartTime, 1, frequency == px::kMonthEnd);
    const std::int64_t end = ReadTime(kEndTime, 59, false);
    const char letter = frequency >= 0
                            ? kFrequencyCodes.at(static_cast<std::size_t>(frequency)).letter
                            : m_edited.chFrequency;
    // Moving the start can carry it past the end or past the largest time, so callers must check
    // both after this call. A negative start is left alone to keep its meaning as a failure.
    if (start >= 0 && letter == 'K') start = SkipWeekend(start, m_services.dayRule);
    if (start >= 0 && letter == 'E') start = WalkToMonthEnd(start, m_services.dayRule);
    return {letter, start, end};
}

void EntryForm::ShowNextRuns() {
    const auto [letter, start, end] = ReadFormTimes();
    std::vector<std::int32_t> runs;
    // The range is tested before the start is narrowed to 32 bits. Once is exempt from the order
    // check, as it is in StoreDialogEntry.
    if (start >= 0 && start <= platform::kTimeMax && (end > start || letter == 'O')) {
        TimedEntry entry;
        entry.tNextRun = static_cast<std::int32_t>(start);
        entry.tEnd = static_cast<std::int32_t>(std::min<std::int64_t>(end, platform::kTimeMax));
        entry.chFrequency = letter;
        runs = NextRunTimes(entry, kShownRuns, m_services.dayRule);
    }
    // Written even when there are no runs, so the line does not keep showing times from earlier
    // field values.
    m_view.SetText(px::kNextRuns, NextRunsText(runs, m_services.dateText));
}

// Builds the entry, fills in the defaults, and adds it only after every check has passed. A
// refusal leaves the run list and the remembered folder untouched, so OK can be tried again.
StoreResult EntryForm::StoreDialogEntry() {
    const auto [letter, start, end] = ReadFormTimes();
    if (start < 0 || start > platform::kTimeMax) {
        Tell(
            "The starting date cannot be stored: it must lie between 1 January 1970 and 19 "
            "January 2038, with the year written in full.",
            kEntryCaption);
        return StoreResult::StartOutOfRange;
    }

    TimedEntry entry;
    entry.tNextRun = static_cast<std::int32_t>(start);
    entry.tEnd = static_cast<std::int32_t>(end);
    entry.chFrequency = letter;
    entry.szCommand = m_view.Text(px::kCommandLine);
    entry.szDirectory = m_view.Text(px::kWorkingDirectory);
    entry.szDescription = m_view.Text(px::kDescription);
    // A folder typed into the field wins over the remembered one.
    const bool usesPendingDir = entry.szDirectory.empty() && !szPendingDir.empty();
    if (usesPendingDir) entry.szDirectory = szPendingDir;
    if (entry.szDescription.empty() && !szDefaultDescription.empty())
        entry.szDescription = szDefaultDescription;
    entry.chPrint = m_view.IsChecked(px::kPrintFile) ? '1' : '0';
    const int runMode = m_view.Selection(px::kRunMode);
    // With no run mode selected, the edited entry keeps the mode it had, which the list cannot
    // show.
    entry.wRunMode = runMode >= 0 ? RunModeFromList(runMode, m_view.IsChecked(px::kBackground))
                                  : m_edited.wRunMode;

    // Once passes whatever the end is: a start in 2036 lies after the fixed end of 31 December
    // 2035 and is still accepted.
    if (!(end > start || letter == 'O')) {
        m_services.checks.boxes.Show(
            {.text = std::string(resources::LoadString(resources::kIdStartEndMessage)),
             .caption = std::string(resources::LoadString(resources::kIdStartEndCaption)),
             .buttons = platform::MbButtons::Ok,
             .icon = platform::MbIcon::Warning,
             .modality = platform::MbModality::Task,
             .owner = nullptr});
        return StoreResult::StartNotBeforeEnd;
    }
    // The description and directory may now be defaults that FieldsCanBeStored never saw, so they
    // are checked again. The command line comes straight from its field.
    std::string problem = FieldProblem(EntryField::Description, entry.szDescription);
    if (problem.empty()) problem = FieldProblem(EntryField::WorkingDirectory, entry.szDirectory);
    // Fields that each fit their own limit can still add up to a line that is too long, so the
    // formatted entry is measured as a whole.
    if (problem.empty() && FormatEntryLine(entry).size() > kMaxLineBytes)
        problem =
            "The entry is too long to be stored: shorten the Description, the Command Line "
            "or the Working Directory.";
    if (!problem.empty()) {
        Tell(problem, kEntryCaption);
        return StoreResult::FieldRefused;
    }
    m_services.runList.AddEntry(entry);
    // The new entry may now be the first one due, so the head is loaded again.
    m_services.runList.LoadHeadEntry();
    // Cleared only after it was used and stored, so the folder is not applied to another entry.
    if (usesPendingDir) szPendingDir.clear();
    return StoreResult::Stored;
}

// An edit puts the copied entry back and reloads the head, since that entry may be the first
// again. An Add has put nothing in the run list, so it only closes.
void EntryForm::Cancel() {
    if (m_kind == EntryFormKind::Edit) {
        RunList& runList = m_services.runList;
        runList.PutBack(m_editTaken);
        runList.LoadHeadEntry();
    }
    End(2);
}

// The open test keeps an entry that was already stored or put back from being added twice.
void EntryForm::Abandon() {
    if (m_open) Cancel();
}

void EntryForm::End(int result) {
    // Cleared before the view closes the dialog, so commands that arrive during closing are
    // ignored and OnCommand skips its last refresh.
    m_open = false;
    m_view.EndDialog(result);
}

void EntryForm::Tell(const std::string& text, const std::string& caption) {
    m_services.checks.boxes.Show({.text = text,
                                  .caption = caption,
                                  .buttons = platform::MbButtons::Ok,
                                  .icon = platform::MbIcon::Warning,
                                  .modality = platform::MbModality::Application,
                                  .owner = m_view.Window()});
}

}  // namespace schedule::ui
