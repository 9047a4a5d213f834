/*
 * Stands in for the dialog's window so that an entry form can be driven without widgets.
 * MemoryView keeps what the form writes in maps keyed by control id, and its action methods change
 * a value and then call the form's OnCommand, as a control would. EntryFormFixture adds the
 * launcher, clock and option flags to the run list fixture and builds forms over them. A view
 * reaches its form through a plain pointer, which the test sets before the first action.
 */
#pragma once
// The entry form over controls kept in memory: a run list with an in-memory
// display list, recorded message boxes, a shell that answers from a table and
// a clock that stays where it is set.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/wait_cursor.h"
#include "schedule/core/launcher.h"
#include "schedule/resources/px_entry.h"
#include "schedule/ui/entry_form.h"
#include "tests/schedule/core/run_list_fixture.h"
#include "tests/support/fake_shell.h"

/// Controls as plain values; a user's action is a change followed by the
/// command the control would send.
class MemoryView final : public schedule::ui::EntryView {
  public:
    std::string Text(int id) const override {
        const auto it = texts.find(id);
        return it == texts.end() ? "" : it->second;
    }
    void SetText(int id, const std::string& text) override { texts[id] = text; }
    void AddItem(int id, const std::string& item) override { items[id].push_back(item); }
    int Selection(int id) const override {
        const auto it = selections.find(id);
        return it == selections.end() ? -1 : it->second;
    }
    void Select(int id, int position) override { selections[id] = position; }
    // An id never set reads as unchecked here, while IsEnabled takes an unknown id as enabled; a
    // form has to disable a control explicitly.
    bool IsChecked(int id) const override { return checks.contains(id) && checks.at(id); }
    void SetChecked(int id, bool checked) override { checks[id] = checked; }
    void Enable(int id, bool on) override { enabled[id] = on; }
    void EndDialog(int value) override { result = value; }
    // Posted commands are recorded, not delivered. A test that wants the effect calls OnCommand
    // itself.
    void PostCommand(int id) override { posted.push_back(id); }
    void DrawProgramIcon(const std::string& commandLine, const std::string& directory) override {
        drawn.emplace_back(commandLine, directory);
    }
    std::string BrowseForProgram() override {
        // An empty queue answers with an empty name, which is how a cancelled file dialog looks to
        // the form.
        if (browseReplies.empty()) return {};
        std::string file = browseReplies.front();
        browseReplies.pop_front();
        return file;
    }
    void OpenHelp(const std::string& keyword) override { helpKeywords.push_back(keyword); }
    platform::WindowHandle Window() override { return this; }

    bool IsEnabled(int id) const { return !enabled.contains(id) || enabled.at(id); }

    // The user's actions.
    void Type(int id, const std::string& text) {
        // The new text is stored first because the form reads it back while handling the command.
        // SetText alone changes the value and tells the form nothing. Neither looks at whether the
        // control is enabled.
        texts[id] = text;
        form->OnCommand(id);
    }
    void Choose(int id, int position) {
        selections[id] = position;
        form->OnCommand(id);
    }
    void Click(int id) {
        // A disabled control swallows the click, so pressing a greyed OK leaves result unset
        // instead of failing.
        if (IsEnabled(id)) form->OnCommand(id);
    }

    schedule::ui::EntryForm* form = nullptr;
    std::map<int, std::string> texts;
    std::map<int, std::vector<std::string>> items;
    std::map<int, int> selections;
    std::map<int, bool> checks;
    std::map<int, bool> enabled;
    std::optional<int> result;
    std::vector<int> posted;
    std::vector<std::pair<std::string, std::string>> drawn;
    std::deque<std::string> browseReplies;
    std::vector<std::string> helpKeywords;
};

struct EntryFormFixture : RunListFixture {
    testing_support::FakeShell shell;
    platform::NoCursors cursors;
    platform::DiskFileLookup files;
    // Built from the members above it and from the base's boxes, so it has to stay declared below
    // them.
    schedule::Launcher launcher{shell, boxes, cursors, files};
    platform::SetClock clock{platform::FromLocal(1996, 7, 4, 13, 5, 30)};
    bool bChanged = false;
    bool bAssocWarning = true;
    schedule::DayRule dayRule = schedule::DayRule::WholeDays;
    MemoryView view;

    schedule::ui::EntryForm MakeForm() { return MakeForm(view); }
    schedule::ui::EntryForm MakeForm(MemoryView& formView) {
        return schedule::ui::EntryForm({.runList = runList,
                                        .bChanged = bChanged,
                                        .checks = {boxes, shell, launcher, bAssocWarning},
                                        .clock = clock,
                                        .monthNames = text.MonthNames(),
                                        .dateText = text,
                                        .dayRule = dayRule},
                                       formView);
    }
};
