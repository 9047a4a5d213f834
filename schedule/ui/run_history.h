#pragma once
// The Run History window: the run log as a table, newest first, with the
// time, the entry, the program and what became of each launch ("started",
// how the program ended, or the failure); failures are marked with the error
// icon. For a failure that removed its entry, Copy Entry Line puts the
// entry's line on the desktop's clipboard, to be added to a schedule file
// again. The window reads the log again while it is shown, whenever the file
// has changed.
//
// A log may grow for years: only its last kTailBytes are read (some ten
// thousand launches), so the window opens at once whatever its size, and a
// note says when older lines are left out and where the whole log is.
//
// What it does not do: write the log (the launcher does) or know its line
// form (platform/run_log.h reads it).

#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/run_log.h"

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace schedule::ui {

/// The table's rows for the log's `lines` (oldest first, as the file holds
/// them): newest first, lines that are no log lines left out.
std::vector<platform::RunLogRecord> HistoryRows(const std::vector<std::string>& lines);

class RunHistoryModel;

class RunHistoryWindow final : public QDialog {
  public:
    /// The most of the log that is read, from its end.
    static constexpr std::size_t kTailBytes = std::size_t{1} << 20;
    /// How often the shown window looks whether the log has changed.
    static constexpr int kLookMs = 1000;

    /// `logFile` is the run log; empty for none (the table stays empty and
    /// the note says that launches are not logged).
    RunHistoryWindow(std::filesystem::path logFile, QWidget* parent);

    /// Reads the log again and shows it.
    void Reload();

    QTableView* Table() const { return m_table; }
    QLabel* Note() const { return m_note; }
    /// The record shown in `row`.
    const platform::RunLogRecord& Record(int row) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void CopyEntryLine();
    void UpdateButtons();

    std::filesystem::path m_logFile;
    platform::FileStamp m_stamp;
    RunHistoryModel* m_model;
    QTableView* m_table;
    QLabel* m_note;
    QPushButton* m_copy;
    QTimer* m_look;
};

}  // namespace schedule::ui
