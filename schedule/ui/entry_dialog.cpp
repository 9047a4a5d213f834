// The "Add/Edit Time" dialog: the "PX_ENTRY" template's widgets over the
// EntryForm, which decides everything; this file only moves text, selections
// and check marks between the two and forwards the commands.
#include "schedule/ui/entry_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "schedule/resources/px_entry.h"
#include "schedule/ui/dialog_builder.h"
#include "schedule/ui/entry_form.h"
#include "schedule/ui/program_checks_view.h"

namespace schedule::ui {
namespace px = resources::px_entry;

namespace {

/// Keeps a text field within the bytes an entry stores. Text set by the
/// program (a dropped file's path) is not held back here; OK refuses it.
class ByteLimit final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return input.toUtf8().size() <= static_cast<qsizetype>(kMaxFieldBytes) ? Acceptable
                                                                               : Invalid;
    }
};

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

/// The numbers lowest..highest as the fields show them ("%d", or "%02d").
QStringList Numbers(int lowest, int highest, int digits = 1) {
    QStringList numbers;
    for (int n = lowest; n <= highest; ++n)
        numbers << QString("%1").arg(n, digits, 10, QLatin1Char('0'));
    return numbers;
}

/// Every value the arrows step the number fields through is shown whole.
void SetNumberWidths(TemplateDialog& dialog) {
    for (const int id : {px::kStartDay, px::kEndDay}) dialog.SetWidestTexts(id, Numbers(1, 31));
    for (const int id : {px::kStartYear, px::kEndYear})
        dialog.SetWidestTexts(id, Numbers(1990, 2035));
    for (const int id : {px::kStartHour, px::kEndHour}) dialog.SetWidestTexts(id, Numbers(1, 12));
    for (const int id : {px::kStartMinute, px::kEndMinute})
        dialog.SetWidestTexts(id, Numbers(0, 59, 2));
}

class EntryDialogWindow final : public TemplateDialog, public EntryView {
  public:
    EntryDialogWindow(QWidget* owner, EntryDialogContext& context)
        : TemplateDialog(px::kTemplate, owner),
          m_context(context),
          m_form(
              EntryFormServices{
                  .runList = context.runList,
                  .bChanged = context.file.bChanged,
                  .checks = {context.boxes, context.shell, context.launcher,
                             context.settings.bAssocWarning},
                  .clock = context.clock,
                  .monthNames = context.locale.MonthNames(),
                  .dateText = context.locale,
                  .dayRule = context.settings.Rule(),
              },
              *this) {
        for (const int id : {px::kDescription, px::kCommandLine, px::kWorkingDirectory})
            ControlAs<QLineEdit>(id)->setValidator(new ByteLimit(this));
        ControlAs<QLabel>(px::kNextRuns)->setTextFormat(Qt::PlainText);
        SetNumberWidths(*this);
        connect(this, &TemplateDialog::command, this, [this](int id) { m_form.OnCommand(id); });
        connect(this, &TemplateDialog::arrow, this,
                [this](int id, int step) { m_form.OnArrow(id, step); });
    }

    EntryForm& Form() { return m_form; }

    std::string Text(int id) const override {
        return ControlAs<QLineEdit>(id)->text().toStdString();
    }
    void SetText(int id, const std::string& text) override {
        if (auto* label = ControlAs<QLabel>(id)) {
            // A run's date and time stay on one line when the text wraps.
            label->setText(ToQString(text).replace(" at ", QString::fromUtf8("\u00a0at\u00a0")));
            return;
        }
        auto* edit = ControlAs<QLineEdit>(id);
        edit->setText(ToQString(text));
        edit->setCursorPosition(0);  // a long path shows from its start
    }
    void AddItem(int id, const std::string& item) override {
        ControlAs<QComboBox>(id)->addItem(ToQString(item));
    }
    int Selection(int id) const override { return ControlAs<QComboBox>(id)->currentIndex(); }
    void Select(int id, int position) override {
        ControlAs<QComboBox>(id)->setCurrentIndex(position);
    }
    bool IsChecked(int id) const override { return ControlAs<QAbstractButton>(id)->isChecked(); }
    void SetChecked(int id, bool checked) override {
        ControlAs<QAbstractButton>(id)->setChecked(checked);
    }
    void Enable(int id, bool enabled) override { Control(id)->setEnabled(enabled); }
    void EndDialog(int result) override { done(result); }
    void PostCommand(int id) override {
        QMetaObject::invokeMethod(
            this, [this, id] { m_form.OnCommand(id); }, Qt::QueuedConnection);
    }
    void DrawProgramIcon(const std::string& commandLine,
                         const std::string& workingDirectory) override {
        const ProgramCheckServices checks{m_context.boxes, m_context.shell, m_context.launcher,
                                          m_context.settings.bAssocWarning};
        ui::DrawProgramIcon(*ControlAs<IconArea>(px::kIconArea), checks, m_context.programIcons,
                            commandLine, workingDirectory);
    }
    std::string BrowseForProgram() override {
        std::string file;
        ui::BrowseForProgram(this, file);
        return file;
    }
    void OpenHelp(const std::string& keyword) override {
        if (m_context.openHelp) m_context.openHelp(ToQString(keyword));
    }
    platform::WindowHandle Window() override { return static_cast<QWidget*>(this); }

  protected:
    // The preview follows the command line whenever the dialog window is
    // shown or comes back to the front (after a box or the file dialog);
    // typing alone does not change it.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            PostCommand(px::kIconRefresh);
        return TemplateDialog::event(event);
    }

  private:
    EntryDialogContext& m_context;
    EntryForm m_form;
};

void RunAddForm(QWidget* mainWindow, EntryDialogContext& context, const std::string& file) {
    EntryDialogWindow dialog(mainWindow, context);
    dialog.Form().StartAdd(file);
    dialog.exec();
    dialog.Form().Abandon();
}

}  // namespace

void AddEntryDialog(QWidget* mainWindow, EntryDialogContext& context,
                    const QStringList& droppedFiles) {
    if (droppedFiles.isEmpty()) {
        RunAddForm(mainWindow, context, {});
        return;
    }
    for (const QString& file : droppedFiles)
        RunAddForm(mainWindow, context, QFileInfo(file).absoluteFilePath().toStdString());
}

void EditEntryDialog(QWidget* mainWindow, EntryDialogContext& context) {
    if (!context.runList.HasSelection()) return;
    EntryDialogWindow dialog(mainWindow, context);
    if (!dialog.Form().StartEdit()) return;
    dialog.exec();
    dialog.Form().Abandon();
}

}  // namespace schedule::ui
