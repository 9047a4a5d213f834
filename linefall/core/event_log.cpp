/*
 * Builds one time-stamped line per Write and appends it to the log file, for the levels that are
 * switched on; a failed append is shown in a message box or, where no boxes were given, on
 * standard error.
 */
#include "linefall/core/event_log.h"

#include <cstdio>

#include "platform/file_io.h"

namespace linefall {
CEventLog theLog;

CEventLog::CEventLog(const platform::Clock& clock, platform::MessageBoxes* boxes)
    : m_clock(&clock), m_boxes(boxes) {}

std::string LogTimeStamp(std::int64_t time) {
    platform::LocalFields f;
    platform::ToLocal(time, f);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d/%d/%02d %d:%02d:%02d", f.month, f.day, f.year % 100,
                  f.hour, f.minute, f.second);
    return stamp;
}

int CEventLog::Write(std::string_view text, int level) {
    const bool on = (level == kLogError && m_bErrors) || (level == kLogDetail && m_bDetail);
    if (!on) return 0;
    // Tested after the level, so a level that is off gives 0 even before a file name or clock is
    // set.
    if (m_strFileName.empty() || !m_clock) return -1;
    const std::int64_t now = m_clock->Now();

    std::string line = LogTimeStamp(now);
    line += level == kLogError ? " ERROR  " : " DETAIL ";
    line += text;
    line += "\r\n";
    // Set before the append, so it stays true even when the line cannot be written.
    if (level == kLogError) m_bErrorSeen = true;

    // A missing folder is made; a line is written whole or not at all.
    if (!platform::AppendToFile(m_strFileName, line)) {
        if (m_boxes) {
            platform::MessageBoxRequest box;
            box.text = "Error Opening Log";
            box.caption = m_strFileName;
            box.modality = platform::MbModality::Task;
            m_boxes->Show(box);
        } else {
            std::fprintf(stderr, "[%s] Error Opening Log\n", m_strFileName.c_str());
        }
    }
    return 0;
}

}  // namespace linefall
