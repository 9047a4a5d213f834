/*
 * Shows the tail of the run log in a table that is rebuilt as a whole whenever the file's stamp
 * differs from the one last seen. Reload drives everything: it reads the tail, HistoryRows turns
 * the lines into records, the model takes them over, and the note, selection and button are then
 * brought into line with the new rows. Showing the window loads the log and starts the timer;
 * hiding it stops the timer. The model's row order is the table's row order, so a selected row
 * number indexes the records directly.
 */
#include "schedule/ui/run_history.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace schedule::ui {

std::vector<platform::RunLogRecord> HistoryRows(const std::vector<std::string>& lines) {
    std::vector<platform::RunLogRecord> rows;
    rows.reserve(lines.size());
    // Walking backwards gives the newest-first order without sorting by time. Lines that do not
    // parse are skipped, so a row number is not a line number: three lines with a bad middle one
    // give two rows.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (auto record = platform::ParseRunLogLine(*line)) rows.push_back(std::move(*record));
    return rows;
}

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The order is the order on screen. kColumns must stay last, because it serves as the column count
// and as the size of the title array; a new column needs a title and a case in data() too.
enum Column { kTime, kEntry, kProgram, kResult, kColumns };

}  // namespace

class RunHistoryModel final : public QAbstractTableModel {
  public:
    explicit RunHistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

    void SetRows(std::vector<platform::RunLogRecord> rows) {
        // A full reset makes the view drop its selection and its indexes, which is why Reload
        // saves the selected record beforehand.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<platform::RunLogRecord>& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent) const override {
        // A valid parent is a cell of this flat table, and cells have no children; only the
        // invisible root has rows.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const kTitles[kColumns] = {"Time", "Entry", "Program", "Result"};
        return section >= 0 && section < kColumns ? QString(kTitles[section]) : QVariant();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // An index may outlive the rows it was made for, so the row is checked before it is used
        // to reach the vector.
        if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
        const auto& record = m_rows[static_cast<std::size_t>(index.row())];
        const bool failed = platform::EventOf(record) == platform::RunLogEvent::Failed;
        switch (role) {
            case Qt::DisplayRole:
                switch (index.column()) {
                    case kTime:
                        return Q(record.time);
                    case kEntry:
                        return Q(record.name);
                    case kProgram:
                        return Q(record.program);
                    case kResult:
                        return Q(record.what);
                }
                return {};
            case Qt::DecorationRole:
                // The icon marks the result cell alone, while the tooltip and accessible
                // description below apply to the failed row's every column.
                if (failed && index.column() == kResult)
                    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
                return {};
            case Qt::ToolTipRole:
            case Qt::AccessibleDescriptionRole:
                if (!failed) return {};
                // A stored entry line is what tells a failure that removed its entry from one that
                // left it in place.
                return record.entryLine.empty()
                           ? QString("Failed")
                           : QString("Failed; the entry was removed from the schedule");
        }
        return {};
    }

  private:
    std::vector<platform::RunLogRecord> m_rows;
};

RunHistoryWindow::RunHistoryWindow(std::filesystem::path logFile, QWidget* parent)
    : QDialog(parent),
      m_logFile(std::move(logFile)),
      m_model(new RunHistoryModel(this)),
      m_table(new QTableView(this)),
      m_note(new QLabel(this)),
      m_copy(new QPushButton("&Copy Entry Line", this)),
      m_look(new QTimer(this)) {
    setObjectName("RunHistory");
    setWindowTitle("Run History");
    m_table->setObjectName("historyTable");
    m_table->setAccessibleName("Launches, newest first");
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_note->setObjectName("historyNote");
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copy->setObjectName("copyEntryLine");
    m_copy->setToolTip("Copies the line of the removed entry, to add it to a schedule file again");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_copy, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_copy, &QPushButton::clicked, this, &RunHistoryWindow::CopyEntryLine);
    // The table gets its selection model from setModel, so this connection has to come after that
    // call. Setting another model later would replace the selection model and leave the button
    // without updates.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RunHistoryWindow::UpdateButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(760, 420);

    m_look->setInterval(kLookMs);
    connect(m_look, &QTimer::timeout, this, [this] {
        // Between changes a tick costs one stamp comparison and no reading of the log. The timer
        // is only configured here; showEvent starts it.
        if (platform::StampOf(m_logFile) != m_stamp) Reload();
    });
}

const platform::RunLogRecord& RunHistoryWindow::Record(int row) const {
    // Throws std::out_of_range for a row that does not exist, a negative one included, since the
    // cast makes it huge. The reference holds only until the next SetRows.
    return m_model->Rows().at(static_cast<std::size_t>(row));
}

void RunHistoryWindow::Reload() {
    if (m_logFile.empty()) {
        m_model->SetRows({});
        m_note->setText("Launches are not logged.");
        UpdateButtons();
        return;
    }
    // The selected launch stays selected as newer ones come in above it.
    std::optional<platform::RunLogRecord> selected;
    // Kept as a copy, not a reference or a row number: SetRows replaces the vector, and newer
    // launches shift the rows.
    if (const auto rows = m_table->selectionModel()->selectedRows(); !rows.isEmpty())
        selected = Record(rows.front().row());
    // The stamp is taken before the read. If the log grows in between, the stored stamp is the
    // older one and the next tick reads again; in the reverse order those lines could stay unseen
    // until a later change.
    m_stamp = platform::StampOf(m_logFile);
    m_model->SetRows(HistoryRows(platform::ReadRunLogTail(m_logFile, kTailBytes)));
    const QString file = QString::fromStdString(m_logFile.string());
    const auto count = m_model->Rows().size();
    if (count == 0) {
        m_note->setText("Nothing has been launched yet. The run log is " + file + ".");
    } else if (m_stamp.size != static_cast<std::uintmax_t>(-1) && m_stamp.size > kTailBytes) {
        // Reached only with a known size above the limit of 1,048,576 bytes; a file of exactly
        // that size is read whole and gets the other text. The count is of parsed rows, not of
        // lines. The file name is filled in last, so that a percent sign in it is not taken for a
        // placeholder.
        m_note->setText(QString("The newest %1 launches of the run log %2. Older ones are left "
                                "out here; the file keeps them.")
                            .arg(count)
                            .arg(file));
    } else {
        m_note->setText(
            QString("%1 launches of the run log %2, newest first.").arg(count).arg(file));
    }
    if (selected) {
        const auto& rows = m_model->Rows();
        // Matches by content: a launch selected in row 2 is found in row 5 after three newer ones
        // arrive. Among identical records the topmost wins, and a record that has left the tail
        // leaves nothing selected.
        const auto found = std::find(rows.begin(), rows.end(), *selected);
        if (found != rows.end()) m_table->selectRow(static_cast<int>(found - rows.begin()));
    }
    m_table->resizeColumnToContents(kTime);
    // Needed even when no row was selected again, because the selection is cleared by a model
    // reset without a selectionChanged signal, and the button would keep its old state.
    UpdateButtons();
}

void RunHistoryWindow::UpdateButtons() {
    const auto rows = m_table->selectionModel()->selectedRows();
    // The empty test comes first because Record needs an existing row; single selection makes the
    // front row the only one.
    m_copy->setEnabled(!rows.isEmpty() && !Record(rows.front().row()).entryLine.empty());
}

void RunHistoryWindow::CopyEntryLine() {
    const auto rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    const auto& line = Record(rows.front().row()).entryLine;
    if (!line.empty()) QApplication::clipboard()->setText(Q(line));
}

void RunHistoryWindow::showEvent(QShowEvent* event) {
    // Loading before the timer starts gives fresh rows at once instead of after the first
    // interval, and catches up on changes made while the window was hidden.
    Reload();
    m_look->start();
    QDialog::showEvent(event);
}

void RunHistoryWindow::hideEvent(QHideEvent* event) {
    m_look->stop();
    QDialog::hideEvent(event);
}

}  // namespace schedule::ui
