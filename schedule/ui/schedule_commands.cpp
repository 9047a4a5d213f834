/*
 * Runs the schedule's file and edit commands, with bChanged deciding whether a save question comes
 * first. Save is the shared route to writing: New, Open and the closing prompts all call it, and
 * it turns to SaveAs while there is no name. Cut and Copy fill the clip line that Paste parses
 * back into an entry, and Cut leaves the removal to the posted Delete. After an edit that can
 * alter the first entry, LoadHeadEntry has to follow so that the current entry matches the list.
 */
#include "schedule/ui/schedule_commands.h"

#include "schedule/core/entry.h"

namespace schedule::ui {

using platform::MbButtons;
using platform::MbModality;
using platform::MbResult;

ScheduleCommands::ScheduleCommands(RunList& runList, ScheduleFile& file, Dispatcher& dispatcher,
                                   platform::MessageBoxes& boxes, FileNameDialogs& dialogs,
                                   ClipLine& clip, platform::WindowHandle mainWindow,
                                   std::function<void()> postDelete)
    : m_runList(runList),
      m_file(file),
      m_dispatcher(dispatcher),
      m_boxes(boxes),
      m_dialogs(dialogs),
      m_clip(clip),
      m_mainWindow(mainWindow),
      m_postDelete(std::move(postDelete)) {}

MbResult ScheduleCommands::AskSave(const char* caption, MbModality modality,
                                   platform::WindowHandle owner) {
    return m_boxes.Show({.text = kSavePromptText,
                         .caption = caption,
                         .buttons = MbButtons::YesNoCancel,
                         .modality = modality,
                         .owner = owner});
}

void ScheduleCommands::New() {
    if (m_file.bChanged) {
        const MbResult answer = AskSave("SCHEDULE", MbModality::Application, m_mainWindow);
        if (answer == MbResult::Cancel) return;
        if (answer == MbResult::Yes) Save();
    }
    m_file.bChanged = false;
    m_runList.Clear();
    m_runList.LoadHeadEntry();
    m_file.DropFileName();
    m_file.UpdateWindowTitle();
}

void ScheduleCommands::Open() {
    // Save returns no result, so the loop tests the flag again to learn whether the changes are
    // still unsaved; a cancelled Save As therefore leads back to the question, not to loading.
    while (m_file.bChanged) {
        const MbResult answer = AskSave("NOTICE", MbModality::Application, m_mainWindow);
        if (answer == MbResult::Cancel) return;
        if (answer == MbResult::Yes)
            Save();  // asked again if the save did not take place
        else
            m_file.bChanged = false;
    }
    if (const auto name = m_dialogs.AskOpenName(m_mainWindow)) m_file.LoadScheduleFile(*name);
}

void ScheduleCommands::Save() {
    if (m_file.szFileName.empty()) {
        SaveAs();
        return;
    }
    m_file.SaveScheduleFile(m_mainWindow);
}

void ScheduleCommands::SaveAs() {
    const auto name = m_dialogs.AskSaveName(m_mainWindow, m_file.szFileName);
    // The name must be taken before the title and the write, which both follow from it; a
    // cancelled dialog or a refused name leaves before either.
    if (!name || !m_file.TakeFileName(*name)) return;
    m_file.UpdateWindowTitle();
    m_file.SaveScheduleFile(m_mainWindow);
}

void ScheduleCommands::Delete() {
    // Both answers must reach the restart at the end; an early return in between would leave the
    // timer stopped and entries unfired.
    m_dispatcher.StopCheckTimer();
    const MbResult answer = m_boxes.Show({.text = "Are you sure you want to delete this entry?",
                                          .caption = "Confirmation",
                                          .buttons = MbButtons::YesNo,
                                          .modality = MbModality::Task,
                                          .owner = m_mainWindow});
    if (answer == MbResult::Yes) {
        // Read the selection only now: another timer's tick may have fired
        // entries while the question was open and moved the selected line up.
        const auto taken = m_runList.TakeSelected();
        // Only removing row 0 changes which entry comes first; taking row 3 leaves the current
        // entry valid.
        if (taken && taken->row == 0) m_runList.LoadHeadEntry();
    }
    m_dispatcher.StartCheckTimer(m_mainWindow);
}

void ScheduleCommands::Cut() {
    const auto line = m_runList.SelectedLine();
    // Leaving here keeps an earlier clip line intact and posts no Delete.
    if (!line) return;
    m_clip.szClip = *line;
    m_file.bChanged = true;
    m_clip.bClipValid = true;
    if (m_desktopClipboard) m_desktopClipboard(m_clip.szClip);
    // Delete asks its own question later, so the clip line stays filled even if the user then
    // answers No.
    m_postDelete();
}

void ScheduleCommands::Copy() {
    const auto line = m_runList.SelectedLine();
    if (!line) return;
    m_clip.szClip = *line;
    m_clip.bClipValid = true;
    if (m_desktopClipboard) m_desktopClipboard(m_clip.szClip);
}

void ScheduleCommands::Paste() {
    if (!m_clip.bClipValid) return;
    const TimedEntry entry = ParseEntryLine(m_clip.szClip, LineForm::Full);
    m_file.bChanged = true;
    m_runList.AddEntry(entry);
    // Reloaded on every paste without testing where the entry landed, unlike Delete, which tests
    // for row 0.
    m_runList.LoadHeadEntry();
}

bool ScheduleCommands::AskSaveBeforeClose() {
    if (!m_file.bChanged) return true;
    // Yes goes on whether or not the save took place; if the flag is still set, AskSaveAtDestroy
    // asks once more. No clears the flag, so that second question is not shown.
    switch (AskSave("SCHEDULE", MbModality::Task, nullptr)) {
        case MbResult::Yes:
            Save();
            return true;
        case MbResult::No:
            m_file.bChanged = false;
            return true;
        default:
            return false;
    }
}

bool ScheduleCommands::AskSaveBeforeEndSession() {
    return AskSaveBeforeClose();
}

void ScheduleCommands::AskSaveAtDestroy() {
    if (!m_file.bChanged) return;
    if (AskSave("SCHEDULE", MbModality::Task, nullptr) == MbResult::Yes) Save();
}

}  // namespace schedule::ui
