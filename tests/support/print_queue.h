#pragma once
// A private print service for one test program, started by
// tests/support/print-queue.sh: a queue "test", the default, that writes every
// job into a file. Points this program's print requests at it (CUPS_SERVER),
// so it must be made before anything in the program talks to the print
// service.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace testing_support {

class PrintQueue {
  public:
    /// Starts the service of `script` (see Running and Reason).
    explicit PrintQueue(std::filesystem::path script) : m_script(std::move(script)) {
        // The print filters run as another user and must reach the spool.
        std::filesystem::permissions(m_folder.Path(), std::filesystem::perms(0755));
        setenv("CUPS_SERVER", (Folder() / "cups.sock").c_str(), 1);
        unsetenv("PRINTER");
        unsetenv("LPDEST");
        Start();
    }
    ~PrintQueue() { Stop(); }
    PrintQueue(const PrintQueue&) = delete;
    PrintQueue& operator=(const PrintQueue&) = delete;

    /// Starts the service in the same folder (after Stop); false with a
    /// Reason when it cannot start.
    bool Start() {
        m_running = Run("start", m_reason);
        if (m_reason.empty()) m_reason = "the print service did not start";
        return m_running;
    }
    void Stop() {
        std::string ignored;
        Run("stop", ignored);
        m_running = false;
    }

    bool Running() const { return m_running; }
    /// Why the service is not running: the script's last line.
    const std::string& Reason() const { return m_reason; }
    std::filesystem::path Folder() const { return m_folder.Path() / "cups"; }
    /// Where the queue writes its jobs; each job replaces the one before.
    std::filesystem::path Output() const { return Folder() / "out" / "test.prn"; }

    /// The errors the service logged, for failure messages.
    std::string Errors() const {
        std::string errors;
        std::istringstream log(ReadFile(Folder() / "log" / "error_log"));
        for (std::string line; std::getline(log, line);)
            if (line.starts_with("E ")) errors += line + "\n";
        return errors;
    }

    /// Waits until the output holds the job named `name` (the printed file's
    /// name) as a PDF; gives the output then.
    std::string WaitForJob(const std::string& name,
                           std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        const std::string header = "JOB NAME = \"" + name + "\"";
        while (true) {
            auto output = ReadFile(Output());
            if (output.find(header) != std::string::npos &&
                output.find("%%EOF") != std::string::npos)
                return output;
            if (std::chrono::steady_clock::now() > until) return output;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

  private:
    /// Runs the script; gives whether it succeeded and its last line.
    bool Run(const char* action, std::string& lastLine) const {
        const std::string command = "C='" + Folder().string() +
                                    "' OWNER_PID=" + std::to_string(getpid()) + " timeout 60 '" +
                                    m_script.string() + "' " + action + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return false;
        char line[1024];
        lastLine.clear();
        while (std::fgets(line, sizeof line, pipe)) {
            lastLine = line;
            while (!lastLine.empty() && lastLine.back() == '\n') lastLine.pop_back();
        }
        const int status = pclose(pipe);
        return status == 0;
    }

    TempFolder m_folder;
    std::filesystem::path m_script;
    bool m_running = false;
    std::string m_reason;
};

}  // namespace testing_support
