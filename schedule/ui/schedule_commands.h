#pragma once
// The commands that replace, write or edit the schedule as a whole: New,
// Open, Save, Save As, Delete, Cut, Copy and Paste, and the save prompts of
// closing, ending the session and destruction. They work on the run list,
// the schedule file's state and the clip line; the window routes command ids
// here and greys what cannot run. No widgets: file names are asked for
// through FileNameDialogs, boxes through MessageBoxes.
//
// Boxes and file dialogs run nested loops in which the check timer goes on
// firing entries, so every command reads the selection and the lists only
// after its question has been answered, and reloads the current entry
// before anything can open another loop.

#include <functional>
#include <optional>
#include <string>

#include "platform/message_box.h"
#include "platform/window.h"
#include "schedule/core/dispatcher.h"
#include "schedule/core/run_list.h"
#include "schedule/files/schedule_file.h"

namespace schedule::ui {

/// The clip line: one entry line copied by Cut or Copy, for Paste. The
/// program's own buffer: Cut and Copy also give the line to the desktop's
/// clipboard, as text for other programs, but Paste reads only this.
struct ClipLine {
    std::string szClip;
    bool bClipValid = false;  ///< false until the first Cut or Copy; never cleared
};

/// The Open and Save As dialogs. Each gives the chosen full name, or nothing
/// when the user cancelled (or the dialog failed).
class FileNameDialogs {
  public:
    virtual ~FileNameDialogs() = default;
    virtual std::optional<std::string> AskOpenName(platform::WindowHandle owner) = 0;
    /// Starts from `currentName`.
    virtual std::optional<std::string> AskSaveName(platform::WindowHandle owner,
                                                   const std::string& currentName) = 0;
};

/// "Changes have been made.  Save changes?"
inline constexpr const char* kSavePromptText = "Changes have been made.  Save changes?";

class ScheduleCommands {
  public:
    /// `postDelete` runs Delete after the current command has finished.
    ScheduleCommands(RunList& runList, ScheduleFile& file, Dispatcher& dispatcher,
                     platform::MessageBoxes& boxes, FileNameDialogs& dialogs, ClipLine& clip,
                     platform::WindowHandle mainWindow, std::function<void()> postDelete);

    /// Asks to save unsaved changes (Cancel stops), then empties the schedule
    /// and its name, letting go of the file's lock. After Yes the schedule is
    /// emptied even when the save did not take place.
    void New();
    /// Asks to save unsaved changes until they are saved or dropped, then
    /// loads the chosen file. A failed load keeps the lists as they were; a
    /// file another schedule holds is not loaded and keeps the name as well.
    void Open();
    /// Writes the schedule under its name; an untitled one goes to SaveAs.
    void Save();
    /// Asks for a name (starting from the current one), then writes; a name
    /// whose file another schedule holds is refused, nothing written.
    void SaveAs();
    /// Asks before removing the selected line, with the check timer stopped
    /// for the question. The line is the one selected when the question is
    /// answered; nothing is removed when no line is selected then.
    void Delete();
    /// Copies the selected line to the clip line, marks the schedule changed
    /// and posts Delete.
    void Cut();
    /// Copies the selected line to the clip line.
    void Copy();
    /// Adds one more copy of the clip line's entry.
    void Paste();
    /// Where Cut and Copy also put the line they keep, as text: the desktop's
    /// clipboard. Unset: nowhere.
    void SetDesktopClipboard(std::function<void(const std::string&)> put) {
        m_desktopClipboard = std::move(put);
    }

    /// Closing: true to go on and destroy the window; false for Cancel.
    bool AskSaveBeforeClose();
    /// Log-off or shutdown: true to agree, false (Cancel) to refuse.
    bool AskSaveBeforeEndSession();
    /// Destruction: asks once more when changes are still unsaved.
    void AskSaveAtDestroy();

  private:
    platform::MbResult AskSave(const char* caption, platform::MbModality modality,
                               platform::WindowHandle owner);

    RunList& m_runList;
    ScheduleFile& m_file;
    Dispatcher& m_dispatcher;
    platform::MessageBoxes& m_boxes;
    FileNameDialogs& m_dialogs;
    ClipLine& m_clip;
    platform::WindowHandle m_mainWindow;
    std::function<void()> m_postDelete;
    std::function<void(const std::string&)> m_desktopClipboard;
};

}  // namespace schedule::ui
