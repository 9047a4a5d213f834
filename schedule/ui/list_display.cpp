/*
 * Shows lines of packed text in a Qt list view that keeps the current row and the selected row
 * apart. ListDisplay passes edits to the model, which announces each change to the view before and
 * after making it, and the view fetches text back through data() as it needs it. A view subclass
 * handles the first key press when nothing is selected, and a delegate controls the focus frame.
 * View and model belong to their Qt parents, so ListDisplay holds plain pointers and must not
 * outlive them.
 */
#include "schedule/ui/list_display.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <utility>

namespace schedule::ui {
namespace {

/// The list view with the list box's keys: from no selection, Down, Up, Home
/// and the page keys select the first row and End the last.
class DisplayListView final : public QListView {
  public:
    using QListView::QListView;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int rows = model() ? model()->rowCount() : 0;
        // Shift still counts as plain; with Ctrl or Alt the key goes to QListView unchanged.
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A row can be current without being selected, and QListView would move on from it: with
        // row 4 current but unselected, Down would go to row 5 instead of selecting row 0.
        if (rows > 0 && plain && !selectionModel()->hasSelection()) {
            // Stays -1 for keys not listed below, which then reach QListView as usual.
            int row = -1;
            switch (event->key()) {
                case Qt::Key_Down:
                case Qt::Key_Up:
                case Qt::Key_Home:
                case Qt::Key_PageUp:
                case Qt::Key_PageDown:
                    row = 0;
                    break;
                case Qt::Key_End:
                    row = rows - 1;
                    break;
                default:
                    break;
            }
            if (row >= 0) {
                const QModelIndex index = model()->index(row, 0);
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
                scrollTo(index);
                event->accept();
                return;
            }
        }
        QListView::keyPressEvent(event);
    }
};

/// Draws the focus frame on the selected row only: the current row of a list
/// with no selection must not look selected.
class FrameOnSelectionDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The option passed in is const, so the focus flag is cleared in a copy.
        QStyleOptionViewItem own(option);
        if (!(own.state & QStyle::State_Selected)) own.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, own, index);
    }
};

}  // namespace

// --- DisplayLineModel ----------------------------------------------------------

int DisplayLineModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    // ListDisplay::Count() passes no parent and so gets the full number.
    return parent.isValid() ? 0 : m_lines.Count();
}

// In the tool tip, escaping comes before line breaks are turned into tags; the other way round the
// tags would be escaped too and show up as text.
QVariant DisplayLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0) return {};
    if (role == Qt::DisplayRole) {
        const auto text = m_lines.At(index.row());
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (!m_toolTip) return {};
    const QString plain = QString::fromStdString(m_toolTip(index.row()));
    if (role == Qt::AccessibleDescriptionRole) return plain;
    // A tool tip that looks like markup is shown as markup: the text is
    // written as markup itself, so that it shows as it is, line by line.
    if (role == Qt::ToolTipRole)
        return "<p style='white-space:pre'>" +
               plain.toHtmlEscaped().replace('\n', QStringLiteral("<br>")) + "</p>";
    return {};
}

void DisplayLineModel::InsertLine(int index, const std::string& text) {
    // An index equal to the count appends: with 3 lines, 0 to 3 are accepted. The check stands
    // before beginInsertRows because a begin without its end would leave the view out of step with
    // the model.
    if (index < 0 || index > m_lines.Count()) return;
    beginInsertRows({}, index, index);
    m_lines.Insert(index, text);
    endInsertRows();
}

void DisplayLineModel::DeleteLine(int index) {
    // Unlike inserting, the count itself is out of range here: with 3 lines, only 0 to 2 can be
    // deleted.
    if (index < 0 || index >= m_lines.Count()) return;
    beginRemoveRows({}, index, index);
    m_lines.Erase(index);
    endRemoveRows();
}

void DisplayLineModel::SetLines(PackedLines lines) {
    // A reset makes the view drop its selection and current row, so a caller that wants a row
    // selected must select it again afterwards.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

std::string DisplayLineModel::Line(int index) const {
    return std::string(m_lines.At(index));
}

// --- ListDisplay -----------------------------------------------------------------

ListDisplay::ListDisplay(QWidget* parent)
    : m_view(new DisplayListView(parent)), m_model(new DisplayLineModel(m_view)) {
    m_view->setObjectName("displayList");
    m_view->setProperty("controlId", 101);
    // Qt creates the view's selection model here; Selection() and Select() depend on it.
    m_view->setModel(m_model);
    // setItemDelegate does not take ownership; the parent argument is what gets the delegate
    // deleted with the view.
    m_view->setItemDelegate(new FrameOnSelectionDelegate(m_view));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets Qt measure one row and use its size for all, which keeps layout cheap for long lists
    // but requires rows of equal height.
    m_view->setUniformItemSizes(true);
}

void ListDisplay::InsertLine(int index, const std::string& text) {
    m_model->InsertLine(index, text);
}

void ListDisplay::DeleteLine(int index) {
    m_model->DeleteLine(index);
}

void ListDisplay::SetLines(PackedLines lines) {
    m_model->SetLines(std::move(lines));
}

std::string ListDisplay::Line(int index) const {
    return m_model->Line(index);
}

int ListDisplay::Selection() const {
    // Single selection mode allows at most one entry here, so the first is the whole answer.
    const auto rows = m_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListDisplay::Select(int row) {
    QItemSelectionModel* selection = m_view->selectionModel();
    // Rows past the end are treated like -1: with 3 lines, Select(3) clears. clear() drops the
    // current row as well as the selection.
    if (row < 0 || row >= Count()) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

}  // namespace schedule::ui
