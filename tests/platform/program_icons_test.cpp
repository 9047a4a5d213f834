// The programs' icons as GIO finds them in the desktop entries of a private
// desktop. GIO reads the desktop's folders once per process, so the desktop
// is made before any test runs.

#include "platform/gio_cups/gio_program_icons.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

/// The programs the entries start, and the entries.
class Desktop final : public ::testing::Environment {
  public:
    void SetUp() override {
        root = std::make_unique<TempFolder>();
        for (const char* name : {"tool", "other", "tried", "launcher", "hidden"}) {
            const auto file = root->Write(std::string("bin/") + name, "#!/bin/sh\n");
            fs::permissions(file, fs::perms::owner_all);
        }
        root->Write("home/applications/tool.desktop",
                    "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool --open %f\n"
                    "Icon=tool-home\n");
        // The same entry further down the folders is not read.
        root->Write("share/applications/tool.desktop",
                    "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\nIcon=tool-share\n");
        root->Write("share/applications/sub/other.desktop",
                    "[Desktop Entry]\nType=Application\nName=Other\nExec=\"" + Program("other") +
                        "\" %u\nIcon=/icons/other.png\nNoDisplay=true\n"
                        "[Desktop Action x]\nIcon=wrong\n");
        // GIO leaves out an entry whose program is not there.
        root->Write("share/applications/tried.desktop",
                    "[Desktop Entry]\nType=Application\nName=Tried\nExec=launcher\nTryExec=" +
                        Program("tried") + "\nIcon=tried-icon\n");
        root->Write("share/applications/hidden.desktop",
                    "[Desktop Entry]\nType=Application\nName=Hidden\nExec=" + Program("hidden") +
                        "\nIcon=x\nHidden=true\n");
        // With TK_FIFO_ENTRY set, a FIFO named like an entry, which GIO's
        // blocking read never gets past.
        if (std::getenv("TK_FIFO_ENTRY"))
            mkfifo((*root / "home/applications/a-fifo.desktop").c_str(), 0600);
        setenv("PATH", (*root / "bin").c_str(), 1);
        setenv("HOME", (*root / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (*root / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (*root / "share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*root / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (*root / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (*root / "cache").c_str(), 1);
        setenv("GIO_USE_VFS", "local", 1);
        unsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override { root.reset(); }

    static std::string Program(const char* name) { return (*root / "bin" / name).string(); }

    static std::unique_ptr<TempFolder> root;
};

std::unique_ptr<TempFolder> Desktop::root;

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new Desktop);

TEST(GioProgramIcons, TheIconOfTheEntryThatStartsTheProgram) {
    const platform::GioProgramIcons icons;
    struct Row {
        std::string executable, icon;
    } rows[] = {
        {Desktop::Program("tool"), "tool-home"},          // found on PATH; the first folder wins
        {Desktop::Program("other"), "/icons/other.png"},  // quoted, in a subfolder, not shown
        {Desktop::Program("tried"), "tried-icon"},        // by TryExec
        {Desktop::Program("hidden"), ""},
        {"/bin/true", ""},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(icons.IconFor(row.executable), row.icon) << row.executable;
}

// Run on a desktop with a FIFO among the entries (TK_FIFO_ENTRY): the preview
// gets no icon but is never held up, the first question or a later one.
TEST(GioProgramIconsWithAFifo, AnswerWithoutWaitingForIt) {
    if (!std::getenv("TK_FIFO_ENTRY")) GTEST_SKIP() << "run with TK_FIFO_ENTRY=1";
    const platform::GioProgramIcons icons;
    for (int question = 0; question < 2; ++question) {
        auto answer =
            std::async(std::launch::async, [&] { return icons.IconFor(Desktop::Program("tool")); });
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready)
            << "question " << question << " waits on the FIFO";
        EXPECT_EQ(answer.get(), "");
    }
}

}  // namespace
