#include "schedule/ui/program_checks_view.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "schedule/ui/dialog_builder.h"

namespace schedule::ui {

QIcon IconFromName(const std::string& name) {
    if (name.empty()) return {};
    const QString text = QString::fromStdString(name);
    if (QDir::isAbsolutePath(text)) return QFileInfo::exists(text) ? QIcon(text) : QIcon();
    QIcon icon = QIcon::fromTheme(text);
    if (!icon.isNull()) return icon;
    for (const auto& folder : DesktopDataFolders()) {
        for (const char* extension : {".png", ".svg", ".xpm"}) {
            const auto file = folder / "pixmaps" / (name + extension);
            const QString path = QString::fromStdString(file.string());
            if (QFileInfo::exists(path)) return QIcon(path);
        }
    }
    return {};
}

void DrawProgramIcon(IconArea& area, const ProgramCheckServices& services,
                     const std::string& commandLine, const std::string& workingDirectory) {
    const ProgramIcon found =
        FindProgramIcon(services, commandLine, workingDirectory, DesktopDataFolders());
    area.SetPreview(IconFromName(found.icon));
}

int BrowseForProgram(QWidget* owner, std::string& buffer) {
    const QStringList filters{"Executables (*.exe)", "All Files (*.*)"};
    QFileDialog dialog(owner, "Browse", QDir::currentPath());
    dialog.setObjectName("browse");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.front());
    buffer.clear();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    const std::string path = QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
    if (path.size() > kBrowseMaxBytes) return -1;
    buffer = path;
    return 0;
}

}  // namespace schedule::ui
