#pragma once
// Fakes of the shell and timers for tests of the logic: they record what was
// asked and answer from tables.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell.h"
#include "platform/timer.h"

namespace testing_support {

class FakeShell final : public platform::Shell {
  public:
    struct Call {
        platform::ShellVerb verb;
        std::string file, parameters, directory;
        int showCommand;
        std::string name;  ///< as named by NameNextLaunch
    };
    int Execute(platform::WindowHandle, platform::ShellVerb verb, const std::string& file,
                const std::string& parameters, const std::string& directory,
                int showCommand) override {
        calls.push_back(
            {verb, file, parameters, directory, showCommand, std::exchange(nextName, {})});
        auto it = results.find(file);
        return it == results.end() ? platform::kShellSuccess : it->second;
    }
    int FindExecutable(const std::string& file, const std::string&, std::string& program) override {
        auto it = results.find(file);
        if (it != results.end() && it->second <= 32) return it->second;
        program = file;
        return platform::kShellSuccess;
    }
    void NameNextLaunch(const std::string& name) override { nextName = name; }
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& call : calls) files.push_back(call.file);
        return files;
    }

    std::vector<Call> calls;
    std::map<std::string, int> results;  ///< by file; success when absent
    std::string nextName;
};

class FakeTimers final : public platform::Timers {
  public:
    bool Start(int id, std::uint32_t periodMs) override {
        if (failStart) return false;
        running[id] = periodMs;
        onSecond.erase(id);
        return true;
    }
    bool StartOnSecond(int id, std::uint32_t periodMs) override {
        if (!Start(id, periodMs)) return false;
        onSecond.insert(id);
        return true;
    }
    void Stop(int id) override {
        running.erase(id);
        onSecond.erase(id);
    }

    std::map<int, std::uint32_t> running;
    std::set<int> onSecond;  ///< the running timers anchored on whole seconds
    bool failStart = false;
};

}  // namespace testing_support
