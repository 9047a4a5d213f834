#pragma once
// File locks for tests of the logic: names that another process holds come
// from a table, and so do names whose lock cannot be had; the names this
// process holds are those whose locks are still kept somewhere.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/file_lock.h"

namespace testing_support {

class FakeFileLocks final : public platform::FileLocks {
  public:
    platform::LockResult Lock(const std::filesystem::path& file) override {
        if (elsewhere.contains(file.string())) return {platform::LockStatus::HeldElsewhere, {}, {}};
        if (unavailable.contains(file.string())) {
            const bool first = m_said.insert(file.string()).second;
            return {
                platform::LockStatus::Unavailable, {}, first ? "no lock: " + file.string() : ""};
        }
        auto& ours = m_ours[file.string()];
        auto lock = ours.lock();
        if (!lock) ours = lock = std::make_shared<platform::FileLock>();
        return {platform::LockStatus::Taken, lock, {}};
    }
    bool Write(const std::filesystem::path& file, std::string_view bytes,
               platform::FileLock*) override {
        return platform::WriteWholeFile(file, bytes);
    }

    /// The names whose locks this process holds now.
    std::set<std::string> Held() const {
        std::set<std::string> names;
        for (const auto& [name, lock] : m_ours)
            if (!lock.expired()) names.insert(name);
        return names;
    }

    std::set<std::string> elsewhere;    ///< held by another process
    std::set<std::string> unavailable;  ///< no lock can be had: said once each

  private:
    std::map<std::string, std::weak_ptr<platform::FileLock>> m_ours;
    std::set<std::string> m_said;
};

}  // namespace testing_support
