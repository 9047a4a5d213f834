/*
 * Runs the modal file choosers for opening and saving a schedule and gives back the chosen path,
 * or nullopt for whatever counts as cancelling. Both questions set up a QFileDialog, share the
 * same filters and suffix, and go through one helper that runs the dialog and checks its result. A
 * successful choice is remembered as a folder, which is where the next dialog starts when the open
 * schedule offers no usable folder of its own.
 */
#include "schedule/ui/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include "platform/qt/focus_return.h"

namespace schedule::ui {
namespace {

/// Shown by their names alone, as the desktop's dialogs show filters. A
/// schedule file's extension is matched in either case; "All Files" means
/// every file, with a dot in its name or not.
constexpr const char* kScheduleFiles = "Schedule Files (*.plx *.PLX)";
constexpr const char* kAllFiles = "All Files (*)";

void SetCommon(QFileDialog& dialog, const QString& folder) {
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({kScheduleFiles, kAllFiles});
    dialog.selectNameFilter(kScheduleFiles);
    // Qt adds this to a typed name without a suffix: "jobs" comes back as "jobs.PLX", while
    // "jobs.txt" stays as typed.
    dialog.setDefaultSuffix("PLX");
}

std::optional<std::string> Chosen(QFileDialog& dialog) {
    // Declared before exec() so that it lives through the whole modal loop and is destroyed on
    // each way out.
    const platform::FocusReturn back;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    std::string name = files.first().toStdString();
    // The size is counted in UTF-8 bytes, so accented letters use up more than one each; 253 bytes
    // pass, 254 give nullopt.
    if (name.empty() || name.size() > kMaxChosenName) return std::nullopt;
    return name;
}

}  // namespace

QString QtFileNameDialogs::StartFolder() const {
    // Calling an empty std::function would throw, so a missing callback is treated as no open
    // schedule.
    const std::string open = m_openSchedule ? m_openSchedule() : std::string();
    if (!open.empty()) {
        const QString folder = QFileInfo(QString::fromStdString(open)).absolutePath();
        // The folder may be gone since the schedule was opened; then the last chosen one serves.
        if (QFileInfo(folder).isDir()) return folder;
    }
    return m_lastFolder;
}

void QtFileNameDialogs::Chose(const std::string& name) {
    m_lastFolder = QFileInfo(QString::fromStdString(name)).absolutePath();
}

std::optional<std::string> QtFileNameDialogs::AskOpenName(platform::WindowHandle owner) {
    if (m_withoutDisplay) return std::nullopt;  // nobody to answer
    QFileDialog dialog(static_cast<QWidget*>(owner));
    dialog.setObjectName("openDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    SetCommon(dialog, StartFolder());
    dialog.selectFile("*.PLX");
    auto name = Chosen(dialog);
    if (name) Chose(*name);
    return name;
}

std::optional<std::string> QtFileNameDialogs::AskSaveName(platform::WindowHandle owner,
                                                          const std::string& currentName) {
    if (m_withoutDisplay) return std::nullopt;
    QFileDialog dialog(static_cast<QWidget*>(owner));
    dialog.setObjectName("saveAsDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    SetCommon(dialog, StartFolder());
    if (!currentName.empty()) dialog.selectFile(QString::fromStdString(currentName));
    // The folder must exist: the dialog stays open until it names one that does.
    for (;;) {
        // The same dialog object runs again after a refusal, so its settings carry over.
        // Cancelling in a later round ends the loop and leaves the remembered folder unchanged.
        auto name = Chosen(dialog);
        if (!name) return std::nullopt;
        const QString folder = QFileInfo(QString::fromStdString(*name)).absolutePath();
        if (QFileInfo(folder).isDir()) {
            Chose(*name);
            return name;
        }
        QMessageBox::warning(&dialog, dialog.windowTitle(),
                             QString("The folder %1 does not exist.").arg(folder));
    }
}

}  // namespace schedule::ui
