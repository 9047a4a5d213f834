#pragma once
// The visible list of the main window: a list widget that shows the run
// list's display lines. It keeps strings, does not sort, has no border and no
// scroll bar, and allows one selected line at a time.

#include <QListWidget>

#include "schedule/core/display_list.h"

namespace schedule::ui {

class ListDisplay final : public DisplayList {
  public:
    /// Makes the list widget, a child of `parent`, with control id 101.
    explicit ListDisplay(QWidget* parent);

    void InsertLine(int index, const std::string& text) override;
    void DeleteLine(int index) override;
    void SetLines(std::vector<std::string> lines) override;
    int Count() const override { return m_list->count(); }
    std::string Line(int index) const override;
    /// The selected row, or -1; the current row alone does not count.
    int Selection() const override;

    QListWidget* Widget() const { return m_list; }

  private:
    QListWidget* m_list;
};

}  // namespace schedule::ui
