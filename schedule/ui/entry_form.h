#pragma once
// What the "Add/Edit Time" dialog does, without widgets: the Add and Edit
// starts, the arrow steps, the frequency and "Background" rules, OK
// availability, Browse, the two OK sequences, Cancel, building the entry
// from the fields, and the line of its next runs, which follows the fields. The dialog
// (entry_dialog.cpp) gives the form its controls through EntryView, addressed by the ids of
// schedule/resources/px_entry.h, and passes it every command; tests give it controls kept in
// memory.
//
// From the Edit form's start until it ends, the edited entry is in neither list
// of the run list: it comes back rebuilt from the fields (OK) or from its
// copied lines (Cancel), so a timer tick served meanwhile never sees it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "schedule/core/display_list.h"
#include "schedule/core/entry.h"
#include "schedule/core/recurrence.h"
#include "schedule/core/run_list.h"
#include "schedule/ui/entry_fields.h"
#include "schedule/ui/program_checks.h"

namespace schedule::ui {

/// The dialog's controls and services as the form sees them.
class EntryView {
  public:
    virtual ~EntryView() = default;
    /// Edit fields.
    virtual std::string Text(int id) const = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    /// Drop-down lists: items are appended; -1 selects nothing.
    virtual void AddItem(int id, const std::string& item) = 0;
    virtual int Selection(int id) const = 0;
    virtual void Select(int id, int position) = 0;
    /// Check boxes and radio buttons; setting one touches that control alone.
    virtual bool IsChecked(int id) const = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    virtual void Enable(int id, bool enabled) = 0;

    /// Closes the dialog with `result` (1 OK, 2 Cancel).
    virtual void EndDialog(int result) = 0;
    /// Queues command `id` to the form, to run after the current one.
    virtual void PostCommand(int id) = 0;
    /// Paints the icon preview for a command line (program_checks_view.h).
    virtual void DrawProgramIcon(const std::string& commandLine,
                                 const std::string& workingDirectory) = 0;
    /// The Browse file dialog: the chosen file's full path, or empty.
    virtual std::string BrowseForProgram() = 0;
    /// Opens the program's help at a keyword.
    virtual void OpenHelp(const std::string& keyword) = 0;
    /// Owner of the dialog's warnings.
    virtual platform::WindowHandle Window() = 0;
};

/// What the form works on.
struct EntryFormServices {
    RunList& runList;
    bool& bChanged;
    ProgramCheckServices checks;
    const platform::Clock& clock;
    std::vector<std::string> monthNames;   ///< twelve, January first
    const DateTimeText& dateText;          ///< the dates and times of the next runs
    DayRule dayRule = DayRule::WholeDays;  ///< how the entry's runs are booked
};

enum class EntryFormKind { Add, Edit };

/// The fields that show one time in the form (the start or the end).
struct TimeFieldIds {
    int month, day, year, hour, minute, am, pm;
};

/// Why a text field cannot be stored, naming it (`label` as the dialog shows
/// it), or empty when it can: longer than 253 bytes, a line break or the
/// character with code 18, and for the working directory a blank followed by
/// a lower-case "p".
enum class EntryField { Description, CommandLine, WorkingDirectory };
std::string FieldProblem(EntryField field, std::string_view text);

/// What StoreDialogEntry did with the fields.
enum class StoreResult {
    Stored,             ///< the entry is in the run list
    StartNotBeforeEnd,  ///< "Start time must be earlier than end time."
    StartOutOfRange,    ///< a start no time count holds (before 1970, after 2038)
    FieldRefused,       ///< a text field, or the whole entry line, would not read back
};

/// Caption of the dialog's own refusals.
inline constexpr const char* kEntryCaption = "Add/Edit Time";

class EntryForm {
  public:
    EntryForm(EntryFormServices services, EntryView& view);

    /// The Add form; `droppedFile` (a full path) goes into the command line.
    void StartAdd(const std::string& droppedFile = {});
    /// The Edit form on the display list's selected row: takes the entry out of
    /// both lists and reloads the current entry. False, with nothing changed,
    /// when no row is selected.
    bool StartEdit();

    /// A command of the dialog (a control id, or kIconRefresh).
    void OnCommand(int id);
    /// An arrow of pair `id`: +1 upper, -1 lower.
    void OnArrow(int id, int step);
    /// Cancel for a dialog that is going away without OK or Cancel (the
    /// program ending): the Edit form's entry goes back. Does nothing once the
    /// form has ended.
    void Abandon();

    EntryFormKind Kind() const { return m_kind; }
    /// True from the start until OK or Cancel has closed the form.
    bool Open() const { return m_open; }

    void StepNumberField(int id, int step, int lowest, int highest);
    void StepTwoDigitField(int id, int step, int lowest, int highest);
    void EnableStartDay(bool on);
    void EnableEndFields(bool on);
    /// The ending fields at 31 December 2035, 1:00 pm: the end every Once
    /// entry gets at OK, and the end the Add form starts with.
    void SetOnceEndDate();
    /// Builds the entry from the fields and adds it. Anything but Stored comes
    /// after a message, with nothing added.
    StoreResult StoreDialogEntry();
    /// Shows in kNextRuns the next runs of the entry the fields hold, as OK
    /// would store it and the day rule book it: the start alone for Once, and
    /// none when the start cannot be stored or does not lie before the end.
    /// Done at the start and after every command and arrow.
    void ShowNextRuns();

    /// The folder remembered for an empty working directory; empty when none.
    std::string szPendingDir;
    /// The description used when the field is empty at OK.
    std::string szDefaultDescription;

  private:
    void FillLists();
    void ShowTime(const TimeFieldIds& ids, std::int64_t time);
    void ApplyFrequencyRule();
    void ApplyBackgroundRule();
    void ApplyOkRule();
    void Browse();
    void OkSequence();
    bool FieldsCanBeStored();
    void Cancel();
    void End(int result);
    std::int64_t ReadTime(const TimeFieldIds& ids, int second, bool monthEnd) const;
    /// The frequency letter, start and end the fields give, the start placed
    /// on a weekday (Weekdays) or on the month's last day (Month End).
    struct FormTimes {
        char letter;
        std::int64_t start;
        std::int64_t end;
    };
    FormTimes ReadFormTimes() const;
    void Tell(const std::string& text, const std::string& caption);

    EntryFormServices m_services;
    EntryView& m_view;
    EntryFormKind m_kind = EntryFormKind::Add;
    bool m_open = false;
    RunList::TakenEntry m_editTaken;  ///< the edited entry as it was in the lists
    TimedEntry m_edited;              ///< its fields, for a letter or mode the lists lack
};

}  // namespace schedule::ui
