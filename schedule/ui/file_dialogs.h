#pragma once
// The Open and Save As dialogs of schedule: the desktop's own file dialog
// where Qt's platform theme offers one, Qt's own otherwise. Filters, starting
// names and the default extension "PLX" are the program's; both start in the
// open schedule's folder, else in the folder last chosen from. A chosen name
// longer than the 253 characters the program keeps counts as Cancel.

#include <QString>
#include <functional>
#include <string>

#include "platform/xcb/display.h"
#include "schedule/ui/schedule_commands.h"

class QFileDialog;

namespace schedule::ui {

/// Room for a chosen name, the terminator not counted.
inline constexpr std::size_t kMaxChosenName = 253;

class QtFileNameDialogs final : public FileNameDialogs {
  public:
    /// `openSchedule` gives the name of the open schedule file (empty: none).
    /// Without a display nobody can answer: every dialog counts as cancelled.
    explicit QtFileNameDialogs(const platform::DisplayChoice& display,
                               std::function<std::string()> openSchedule = {})
        : m_withoutDisplay(display.withoutDisplay), m_openSchedule(std::move(openSchedule)) {}

    /// Filters "Schedule Files" (".plx" in either case) and "All Files"; the
    /// name box starts with "*.PLX"; the file must exist.
    std::optional<std::string> AskOpenName(platform::WindowHandle owner) override;
    /// Filters as Open's; starts from
    /// `currentName`; an existing file is replaced without asking; a name in a
    /// folder that does not exist is refused and the dialog stays open.
    std::optional<std::string> AskSaveName(platform::WindowHandle owner,
                                           const std::string& currentName) override;

  private:
    /// The open schedule's folder, else the last folder chosen from; empty
    /// for neither.
    QString StartFolder() const;
    void Chose(const std::string& name);

    bool m_withoutDisplay;
    std::function<std::string()> m_openSchedule;
    QString m_lastFolder;
};

}  // namespace schedule::ui
