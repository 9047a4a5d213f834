#include "schedule/ui/program_checks_view.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSortFilterProxyModel>

#include "platform/paths.h"
#include "platform/qt/focus_return.h"
#include "schedule/ui/dialog_builder.h"

namespace schedule::ui {
namespace {

constexpr const char* kExecutables = "Executables";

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
    if (file.isExecutable()) return true;
    // A script or a program that has lost its run bit is still one to run:
    // the desktop's MIME types say so by its name and its first bytes. Shell,
    // Python, Perl and the other script types all derive from the executable.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    return type.inherits("application/x-executable") ||
           type.inherits("application/x-pie-executable");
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
    // The captions alone are shown; the proxy below decides what each shows.
    const QStringList filters{kExecutables + QString(" (*)"), "All Files (*)"};
    QFileDialog dialog(owner, "Browse", QDir::currentPath());
    dialog.setObjectName("browse");
    // Qt's own dialog, whose list the filter below can decide.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    auto* filter = new BrowseFilter(&dialog);
    dialog.setProxyModel(filter);
    // A filter is named by its caption alone or with its pattern, as the
    // version of Qt has it.
    const auto useFilter = [filter](const QString& name) {
        filter->Choose(name.startsWith(kExecutables) ? BrowseFilterChoice::Executables
                                                     : BrowseFilterChoice::AllFiles);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useFilter);
    dialog.selectNameFilter(filters.front());
    useFilter(filters.front());
    buffer.clear();
    const platform::FocusReturn back;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    const std::string path = QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
    if (path.size() > kBrowseMaxBytes) return -1;
    buffer = path;
    return 0;
}

}  // namespace schedule::ui
