#pragma once
// A desktop of the test program's own: private XDG folders, so that the
// machine's file associations do not leak in, with two associations: plain
// text opens in the recorder (tests/support/recorder.cpp), which records
// "--opened" and the file; CSV tables open in the recorder run in a terminal,
// which fails where PATH holds no terminal. Also a private HOME and no
// session bus.
//
// GIO reads these folders once per process, so register it before any test
// runs:
//   const auto* const kDesktop =
//       ::testing::AddGlobalTestEnvironment(new testing_support::PrivateDesktop);

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/launch_record.h"
#include "tests/support/temp_folder.h"

namespace testing_support {

class PrivateDesktop final : public ::testing::Environment {
  public:
    /// The content type the recorder opens.
    static constexpr const char* kRecorderType = "text/plain";
    /// The content type the recorder opens in a terminal (Terminal=true).
    static constexpr const char* kTerminalType = "text/csv";

    void SetUp() override {
        m_root = std::make_unique<TempFolder>();
        const auto& root = m_root->Path();
        m_root->Write("data/applications/tk-recorder.desktop",
                      "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Recorder\n"
                      "Exec=\"" +
                          RecorderPath().string() +
                          "\" --opened %f\n"
                          "MimeType=" +
                          std::string(kRecorderType) +
                          ";\n"
                          "NoDisplay=true\n");
        m_root->Write("data/applications/tk-terminal.desktop",
                      "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Recorder in a terminal\n"
                      "Exec=\"" +
                          RecorderPath().string() +
                          "\" --opened %f\n"
                          "Terminal=true\n"
                          "MimeType=" +
                          std::string(kTerminalType) +
                          ";\n"
                          "NoDisplay=true\n");
        m_root->Write("config/mimeapps.list",
                      "[Default Applications]\n" + std::string(kRecorderType) +
                          "=tk-recorder.desktop\n" + std::string(kTerminalType) +
                          "=tk-terminal.desktop\n");
        // The system's type database, without the system's applications.
        std::filesystem::create_directories(root / "shared");
        std::filesystem::create_directory_symlink("/usr/share/mime", root / "shared" / "mime");
        std::filesystem::create_directories(root / "home");
        std::filesystem::create_directories(root / "cache");
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "shared").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("GIO_USE_VFS", "local", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-bus").string()).c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override { m_root.reset(); }

  private:
    std::unique_ptr<TempFolder> m_root;
};

}  // namespace testing_support
