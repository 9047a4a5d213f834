#include "linefall/core/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace linefall {
namespace {

const platform::SystemClock kSystemClock;

/// Opens the log for appending, creating it (and its folder) when it is
/// missing; -1 when that fails. An existing file is never emptied, so a log
/// that another program creates at the same moment keeps its lines.
int OpenForAppend(const std::string& name) {
    constexpr int kFlags = O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC;
    int fd = open(name.c_str(), kFlags, 0666);
    if (fd >= 0) return fd;
    const std::filesystem::path path(name);
    std::error_code error;
    if (!path.has_parent_path() || std::filesystem::exists(path.parent_path(), error)) return -1;
    std::filesystem::create_directories(path.parent_path(), error);
    return open(name.c_str(), kFlags, 0666);
}

}  // namespace

CEventLog theLog;

CEventLog::CEventLog(const platform::Clock* clock, platform::MessageBoxes* boxes)
    : m_clock(clock ? clock : &kSystemClock), m_boxes(boxes) {}

std::string LogTimeStamp(std::int64_t time) {
    platform::LocalFields f;
    platform::ToLocal(time, f);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d/%d/%02d %d:%02d:%02d", f.month, f.day, f.year % 100,
                  f.hour, f.minute, f.second);
    return stamp;
}

int CEventLog::Write(std::string_view text, int level) {
    const std::int64_t now = m_clock->Now();
    const bool on = (level == kLogError && m_bErrors) || (level == kLogDetail && m_bDetail);
    if (!on) return 0;
    if (m_strFileName.empty()) return -1;

    std::string line = LogTimeStamp(now);
    line += level == kLogError ? " ERROR  " : " DETAIL ";
    line += text;
    line += "\r\n";
    if (level == kLogError) m_bErrorSeen = true;

    const int fd = OpenForAppend(m_strFileName);
    if (fd < 0) {
        if (m_boxes) {
            platform::MessageBoxRequest box;
            box.text = "Error Opening Log";
            box.caption = m_strFileName;
            box.modality = platform::MbModality::Task;
            m_boxes->Show(box);
        } else {
            std::fprintf(stderr, "[%s] Error Opening Log\n", m_strFileName.c_str());
        }
        return 0;
    }
    // One write call per line; its failure is not reported.
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
    close(fd);
    return 0;
}

}  // namespace linefall
