#include "schedule/ui/list_display.h"

#include <QItemSelectionModel>

namespace schedule::ui {

ListDisplay::ListDisplay(QWidget* parent) : m_list(new QListWidget(parent)) {
    m_list->setObjectName("displayList");
    m_list->setProperty("controlId", 101);
    m_list->setSortingEnabled(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
}

void ListDisplay::InsertLine(int index, const std::string& text) {
    m_list->insertItem(index, QString::fromStdString(text));
}

void ListDisplay::DeleteLine(int index) {
    delete m_list->takeItem(index);
}

void ListDisplay::SetLines(std::vector<std::string> lines) {
    m_list->clear();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& line : lines) texts << QString::fromStdString(line);
    m_list->addItems(texts);
}

std::string ListDisplay::Line(int index) const {
    const QListWidgetItem* item = m_list->item(index);
    return item ? item->text().toStdString() : std::string();
}

int ListDisplay::Selection() const {
    const auto rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace schedule::ui
