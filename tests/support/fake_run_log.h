#pragma once
// A run log that keeps its lines in memory, for tests; any thread may add.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_log.h"

namespace testing_support {

class MemoryRunLog final : public platform::RunLog {
  public:
    void Record(std::string_view line) override {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(line);
        m_added.notify_all();
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    /// The lines once there are at least `count`, or after `limit`.
    std::vector<std::string> WaitForLines(std::size_t count,
                                          std::chrono::seconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(m_mutex);
        m_added.wait_for(lock, limit, [&] { return m_lines.size() >= count; });
        return m_lines;
    }

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<std::string> m_lines;
};

}  // namespace testing_support
