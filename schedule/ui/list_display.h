#pragma once
// The visible list of the main window: a list view over a model of the run
// list's display lines. Rows are made when they are painted, so a schedule of
// 100,000 entries costs its lines' text and no widget per row. The view keeps
// the list box's ways: no sorting, no border, no scroll bar, one selected line
// at a time, and nothing that looks selected unless it is.

#include <QAbstractListModel>
#include <QListView>
#include <functional>
#include <string>

#include "schedule/core/display_list.h"

namespace schedule::ui {

/// The display lines as a one-column model.
class DisplayLineModel final : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    /// The display line; as tool tip (and description for assistive
    /// technology), the text `SetToolTips` gives for the row, shown as it is
    /// (a "<" in it is no markup), made only when asked for.
    QVariant data(const QModelIndex& index, int role) const override;

    void InsertLine(int index, const std::string& text);
    void DeleteLine(int index);
    void SetLines(PackedLines lines);
    std::string Line(int index) const;
    /// Where a row's tool tip comes from: plain text, a line break between
    /// lines. None by default.
    void SetToolTips(std::function<std::string(int row)> toolTip) {
        m_toolTip = std::move(toolTip);
    }

  private:
    PackedLines m_lines;
    std::function<std::string(int row)> m_toolTip;
};

class ListDisplay final : public DisplayList {
  public:
    /// Makes the list view, a child of `parent`, with control id 101.
    explicit ListDisplay(QWidget* parent);

    void InsertLine(int index, const std::string& text) override;
    void DeleteLine(int index) override;
    void SetLines(PackedLines lines) override;
    int Count() const override { return m_model->rowCount(); }
    std::string Line(int index) const override;
    /// The selected row, or -1; the current row alone does not count.
    int Selection() const override;
    /// Selects `row` alone (and makes it current), or nothing for -1.
    void Select(int row);

    QListView* Widget() const { return m_view; }
    DisplayLineModel* Model() const { return m_model; }

  private:
    QListView* m_view;
    DisplayLineModel* m_model;
};

}  // namespace schedule::ui
