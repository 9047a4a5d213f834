#pragma once
// The Open and Save As dialogs of schedule: Qt's own file dialog (never the
// desktop's), so it looks and behaves the same everywhere. Filters, starting
// names and the default extension "PLX" are the program's; a chosen name
// longer than the 253 characters the program keeps counts as Cancel.

#include "schedule/ui/schedule_commands.h"

class QFileDialog;

namespace schedule::ui {

/// Room for a chosen name, the terminator not counted.
inline constexpr std::size_t kMaxChosenName = 253;

class QtFileNameDialogs final : public FileNameDialogs {
  public:
    /// Filters "PX Files (*.PLX)" and "All Files (*.*)"; the name box starts
    /// with "*.PLX"; the file must exist.
    std::optional<std::string> AskOpenName(platform::WindowHandle owner) override;
    /// Filters "Schedule Files (*.PLX)" and "All Files (*.*)"; starts from
    /// `currentName`; an existing file is replaced without asking; a name in a
    /// folder that does not exist is refused and the dialog stays open.
    std::optional<std::string> AskSaveName(platform::WindowHandle owner,
                                           const std::string& currentName) override;
};

}  // namespace schedule::ui
