#include "schedule/ui/list_display.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cassert>

namespace schedule::ui {
namespace {

constexpr std::size_t kChunkLines = 256;

/// The list view with the list box's keys: from no selection, Down, Up, Home
/// and the page keys select the first row and End the last.
class DisplayListView final : public QListView {
  public:
    using QListView::QListView;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int rows = model() ? model()->rowCount() : 0;
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (rows > 0 && plain && !selectionModel()->hasSelection()) {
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
        QStyleOptionViewItem own(option);
        if (!(own.state & QStyle::State_Selected)) own.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, own, index);
    }
};

}  // namespace

// --- PackedLines -------------------------------------------------------------

std::pair<std::size_t, std::size_t> PackedLines::Locate(int index) const {
    assert(index >= 0 && index <= m_count && "line index out of range");
    auto remaining = static_cast<std::size_t>(index);
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        if (remaining < m_chunks[c].ends.size()) return {c, remaining};
        remaining -= m_chunks[c].ends.size();
    }
    // The row after the last: the end of the last chunk.
    if (m_chunks.empty()) return {0, 0};
    return {m_chunks.size() - 1, m_chunks.back().ends.size()};
}

void PackedLines::Insert(int index, std::string_view text) {
    if (index < 0 || index > m_count) return;
    if (m_chunks.empty()) m_chunks.emplace_back();
    auto [c, i] = Locate(index);
    Chunk& chunk = m_chunks[c];
    const std::size_t at = chunk.Begin(i);
    chunk.text.insert(at, text);
    const auto length = static_cast<std::uint32_t>(text.size());
    chunk.ends.insert(chunk.ends.begin() + static_cast<std::ptrdiff_t>(i),
                      static_cast<std::uint32_t>(at));
    for (std::size_t k = i; k < chunk.ends.size(); ++k) chunk.ends[k] += length;
    ++m_count;
    if (chunk.ends.size() > 2 * kChunkLines) {
        // The second half becomes a chunk of its own.
        Chunk tail;
        const std::size_t cut = chunk.Begin(kChunkLines);
        tail.text.assign(chunk.text, cut);
        for (std::size_t k = kChunkLines; k < chunk.ends.size(); ++k)
            tail.ends.push_back(chunk.ends[k] - static_cast<std::uint32_t>(cut));
        chunk.text.resize(cut);
        chunk.text.shrink_to_fit();
        chunk.ends.resize(kChunkLines);
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(tail));
    }
}

void PackedLines::Erase(int index) {
    if (index < 0 || index >= m_count) return;
    const auto [c, i] = Locate(index);
    Chunk& chunk = m_chunks[c];
    const std::size_t begin = chunk.Begin(i);
    const std::uint32_t length = chunk.ends[i] - static_cast<std::uint32_t>(begin);
    chunk.text.erase(begin, length);
    chunk.ends.erase(chunk.ends.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t k = i; k < chunk.ends.size(); ++k) chunk.ends[k] -= length;
    if (chunk.ends.empty()) m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(c));
    --m_count;
}

void PackedLines::Assign(const LineBlock& lines) {
    const std::size_t count = lines.ends.size();
    m_chunks.clear();
    m_chunks.reserve(count / kChunkLines + 1);
    for (std::size_t first = 0; first < count; first += kChunkLines) {
        const std::size_t last = std::min(count, first + kChunkLines);
        // The chunk's lines lie together in the block: one copy of their text.
        const std::size_t begin = first == 0 ? 0 : lines.ends[first - 1];
        Chunk chunk;
        chunk.text.assign(lines.text, begin, lines.ends[last - 1] - begin);
        chunk.ends.reserve(last - first);
        for (std::size_t k = first; k < last; ++k)
            chunk.ends.push_back(static_cast<std::uint32_t>(lines.ends[k] - begin));
        m_chunks.push_back(std::move(chunk));
    }
    m_count = static_cast<int>(count);
}

std::string_view PackedLines::At(int index) const {
    if (index < 0 || index >= m_count) return {};
    const auto [c, i] = Locate(index);
    const Chunk& chunk = m_chunks[c];
    const std::size_t begin = chunk.Begin(i);
    return std::string_view(chunk.text).substr(begin, chunk.ends[i] - begin);
}

// --- DisplayLineModel ----------------------------------------------------------

int DisplayLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_lines.Count();
}

QVariant DisplayLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 || role != Qt::DisplayRole) return {};
    const auto text = m_lines.At(index.row());
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void DisplayLineModel::InsertLine(int index, const std::string& text) {
    if (index < 0 || index > m_lines.Count()) return;
    beginInsertRows({}, index, index);
    m_lines.Insert(index, text);
    endInsertRows();
}

void DisplayLineModel::DeleteLine(int index) {
    if (index < 0 || index >= m_lines.Count()) return;
    beginRemoveRows({}, index, index);
    m_lines.Erase(index);
    endRemoveRows();
}

void DisplayLineModel::SetLines(const LineBlock& lines) {
    beginResetModel();
    m_lines.Assign(lines);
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
    m_view->setModel(m_model);
    m_view->setItemDelegate(new FrameOnSelectionDelegate(m_view));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setUniformItemSizes(true);
}

void ListDisplay::InsertLine(int index, const std::string& text) {
    m_model->InsertLine(index, text);
}

void ListDisplay::DeleteLine(int index) {
    m_model->DeleteLine(index);
}

void ListDisplay::SetLines(const LineBlock& lines) {
    m_model->SetLines(lines);
}

std::string ListDisplay::Line(int index) const {
    return m_model->Line(index);
}

int ListDisplay::Selection() const {
    const auto rows = m_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListDisplay::Select(int row) {
    QItemSelectionModel* selection = m_view->selectionModel();
    if (row < 0 || row >= Count()) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

}  // namespace schedule::ui
