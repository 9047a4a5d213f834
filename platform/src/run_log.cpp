#include "platform/run_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/file_io.h"

namespace platform {

std::string LocalTimeStamp() {
    // The precise wall clock: time()'s coarse one may still show the last
    // second for a few milliseconds into the next.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[32];
    const auto length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

FileRunLog::FileRunLog(std::filesystem::path file, std::string program)
    : m_file(std::move(file)), m_program(std::move(program)) {}

void FileRunLog::Record(std::string_view line) {
    std::string text = LocalTimeStamp();
    text += '\t';
    text += line;
    text += '\n';
    std::lock_guard lock(m_mutex);
    if (AppendToFile(m_file, text) || m_noticed) return;
    m_noticed = true;
    std::fprintf(stderr, "%s %s: the run log %s cannot be written (%s); runs are not recorded\n",
                 LocalTimeStamp().c_str(), m_program.c_str(), m_file.c_str(), std::strerror(errno));
}

}  // namespace platform
