#pragma once
// The Open and Save As dialogs for tests: scripted answers, recorded calls.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "schedule/ui/schedule_commands.h"

/// Answers the Open and Save As dialogs from queues (Cancel when empty).
class ScriptedDialogs final : public schedule::ui::FileNameDialogs {
  public:
    std::optional<std::string> AskOpenName(platform::WindowHandle) override {
        asked.push_back("open");
        return Next(openNames);
    }
    std::optional<std::string> AskSaveName(platform::WindowHandle,
                                           const std::string& currentName) override {
        asked.push_back("save:" + currentName);
        return Next(saveNames);
    }

    std::deque<std::optional<std::string>> openNames, saveNames;
    std::vector<std::string> asked;

  private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& names) {
        if (names.empty()) return std::nullopt;
        auto name = names.front();
        names.pop_front();
        return name;
    }
};
