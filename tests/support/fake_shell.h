#pragma once
// Fakes of the shell and timers for tests of the logic: they record what was
// asked and answer from tables.

#include <functional>
#include <map>
#include <set>
#include <string>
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
    };
    platform::ShellResult Execute(platform::WindowHandle,
                                  const platform::LaunchRequest& request) override {
        calls.push_back({request.verb, request.file, request.parameters, request.directory,
                         request.showCommand});
        ends.push_back(request.onEnd);
        // A program may end before Execute has returned to its caller.
        if (auto end = endsAtOnce.find(request.file); end != endsAtOnce.end() && request.onEnd)
            request.onEnd(end->second);
        auto it = results.find(request.file);
        if (it == results.end()) return {platform::kShellSuccess, {}};
        auto reason = reasons.find(request.file);
        return {it->second, reason == reasons.end() ? std::string() : reason->second};
    }
    int FindExecutable(const std::string& file, const std::string&, std::string& program) override {
        auto it = results.find(file);
        if (it != results.end() && it->second <= 32) return it->second;
        program = file;
        return platform::kShellSuccess;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& call : calls) files.push_back(call.file);
        return files;
    }

    std::vector<Call> calls;
    /// Each call's way to tell how its program ended, as the reaper would.
    std::vector<std::function<void(const platform::ProgramEnd&)>> ends;
    std::map<std::string, int> results;          ///< by file; success when absent
    std::map<std::string, std::string> reasons;  ///< by file, with a failure of `results`
    /// By file: the program ends so soon that its end is told within Execute.
    std::map<std::string, platform::ProgramEnd> endsAtOnce;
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
