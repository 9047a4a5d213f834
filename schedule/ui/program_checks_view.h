#pragma once
// The widget side of the program checks: the entry dialog's icon preview and
// the Browse file dialog.

#include <QIcon>
#include <QString>
#include <string>

#include "schedule/ui/program_checks.h"

class QFileInfo;
class QWidget;

namespace schedule::ui {

class IconArea;

/// Paints the preview: `area` filled with the window colour and the icon of
/// the program that would open `commandLine` drawn at its upper-left corner;
/// the square stays empty when no program is found or it has no icon. Shows no
/// message, also for a command line with an unbalanced quote.
void DrawProgramIcon(IconArea& area, const ProgramCheckServices& services,
                     const platform::ProgramIcons& icons, const std::string& commandLine,
                     const std::string& workingDirectory);

/// An icon by the name a desktop entry gives: an absolute file, else a name
/// of the icon theme, else a picture of that name in a "pixmaps" data folder.
/// Null when none is found.
QIcon IconFromName(const std::string& name);

/// Whether the Browse list shows a file under a filter: "Executables" shows
/// folders, the files we may execute, and files whose MIME type is that of a
/// program or a script (run bit or not); "All Files" shows every file, with or
/// without a dot in its name.
enum class BrowseFilterChoice { Executables, AllFiles };
bool ShownByBrowse(const QFileInfo& file, BrowseFilterChoice choice);

/// The longest path Browse gives back.
inline constexpr std::size_t kBrowseMaxBytes = 253;

/// The open-file dialog titled "Browse" with the filters "Executables"
/// (selected; programs and scripts, as ShownByBrowse) and "All Files" (every
/// file, dot or not), starting in the current folder. On a
/// choice the buffer gets the file's full path and the result is 0; on Cancel
/// the buffer is emptied and the result is 0; a path longer than
/// kBrowseMaxBytes empties it too and gives -1.
int BrowseForProgram(QWidget* owner, std::string& buffer);

}  // namespace schedule::ui
