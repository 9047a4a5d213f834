#include "schedule/ui/program_checks_view.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

#include "platform/paths.h"
#include "schedule/ui/dialog_builder.h"

namespace schedule::ui {
namespace {

/// The Browse list as ShownByBrowse decides it.
class BrowseFilter final : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void Choose(BrowseFilterChoice choice) {
        m_choice = choice;
        invalidate();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files) return true;
        // Asked of the file itself: the model fills in its details later.
        return ShownByBrowse(QFileInfo(files->filePath(files->index(row, 0, parent))), m_choice);
    }

  private:
    BrowseFilterChoice m_choice = BrowseFilterChoice::Executables;
};

}  // namespace

bool ShownByBrowse(const QFileInfo& file, BrowseFilterChoice choice) {
    if (choice == BrowseFilterChoice::AllFiles || file.isDir()) return true;
    return file.isExecutable() || file.suffix().compare("exe", Qt::CaseInsensitive) == 0;
}

QIcon IconFromName(const std::string& name) {
    if (name.empty()) return {};
    const QString text = QString::fromStdString(name);
    if (QDir::isAbsolutePath(text)) return QFileInfo::exists(text) ? QIcon(text) : QIcon();
    QIcon icon = QIcon::fromTheme(text);
    if (!icon.isNull()) return icon;
    for (const auto& folder : platform::DataFolders()) {
        for (const char* extension : {".png", ".svg", ".xpm"}) {
            const auto file = folder / "pixmaps" / (name + extension);
            const QString path = QString::fromStdString(file.string());
            if (QFileInfo::exists(path)) return QIcon(path);
        }
    }
    return {};
}

void DrawProgramIcon(IconArea& area, const ProgramCheckServices& services,
                     const platform::ProgramIcons& icons, const std::string& commandLine,
                     const std::string& workingDirectory) {
    const ProgramIcon found = FindProgramIcon(services, icons, commandLine, workingDirectory);
    area.SetPreview(IconFromName(found.icon));
}

int BrowseForProgram(QWidget* owner, std::string& buffer) {
    const QStringList filters{"Executables (*.exe)", "All Files (*.*)"};
    QFileDialog dialog(owner, "Browse", QDir::currentPath());
    dialog.setObjectName("browse");
    // Qt's own dialog, whose list the filter below can decide.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    auto* filter = new BrowseFilter(&dialog);
    dialog.setProxyModel(filter);
    const auto useFilter = [&dialog, filter, executables = filters.front()](const QString& name) {
        // The patterns themselves would hide every file without a dot.
        if (auto* files = dialog.findChild<QFileSystemModel*>()) files->setNameFilters({});
        filter->Choose(name == executables ? BrowseFilterChoice::Executables
                                           : BrowseFilterChoice::AllFiles);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useFilter);
    dialog.selectNameFilter(filters.front());
    useFilter(filters.front());
    buffer.clear();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    const std::string path = QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
    if (path.size() > kBrowseMaxBytes) return -1;
    buffer = path;
    return 0;
}

}  // namespace schedule::ui
