// Starting a file with the session: the entry written for a file is read
// back, as the desktop's own library reads autostart entries (GLib's key
// file and shell rules), as the program with exactly that file, whatever the
// file's name holds; each file has its own entry, and removing it is undone.

#include "platform/session_start.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

using platform::SessionStart;

namespace {

/// The command an entry runs: its Exec key read as a string, split by the
/// shell's quoting rules, and "%%" taken as a "%", as a session does.
std::vector<std::string> CommandOf(const std::filesystem::path& entry) {
    std::vector<std::string> words;
    GKeyFile* keys = g_key_file_new();
    if (g_key_file_load_from_file(keys, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(keys, "Desktop Entry", "Exec", nullptr);
        gchar** argv = nullptr;
        if (exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
            for (gchar** word = argv; *word; ++word) {
                std::string text = *word;
                for (auto at = text.find("%%"); at != std::string::npos;
                     at = text.find("%%", at + 1))
                    text.erase(at, 1);
                words.push_back(text);
            }
        }
        g_strfreev(argv);
        g_free(exec);
    }
    g_key_file_free(keys);
    return words;
}

}  // namespace

TEST(SessionStart, TheEntryStartsTheProgramWithExactlyTheFile) {
    testing_support::TempFolder dir;
    const SessionStart start(dir / "config/autostart", "/opt/my tools/schedule");
    const std::string names[] = {
        "/home/anna/week.plx",
        "/home/anna/two  blanks and 'quotes'.plx",
        "/home/anna/\"double\" $HOME `date` back\\slash 100%.plx",
        "/home/anna/tab\there\nnew line.plx",
    };
    for (const auto& name : names) {
        EXPECT_FALSE(start.Has(name)) << name;
        ASSERT_TRUE(start.Add(name, "Schedule: week")) << name;
        EXPECT_TRUE(start.Has(name)) << name;
        EXPECT_EQ(start.EntryFor(name).parent_path(), dir / "config/autostart");
        const std::vector<std::string> want{"env", "SCHEDULE_STARTED_BY_SESSION=1",
                                            "/opt/my tools/schedule", name};
        EXPECT_EQ(CommandOf(start.EntryFor(name)), want) << name;
    }
    // One entry for each file; removing one leaves the others.
    EXPECT_NE(start.EntryFor(names[0]), start.EntryFor(names[1]));
    EXPECT_TRUE(start.Remove(names[0]));
    EXPECT_FALSE(start.Has(names[0]));
    EXPECT_TRUE(start.Has(names[1]));
    EXPECT_TRUE(start.Remove(names[0]));  // already gone
}

TEST(SessionStart, TheFolderFollowsXdgConfigHome) {
    using testing_support::EnvGuard;
    EnvGuard home("HOME", "/home/u");
    {
        EnvGuard config("XDG_CONFIG_HOME", std::string("/cfg"));
        EXPECT_EQ(SessionStart::DefaultFolder(), "/cfg/autostart");
    }
    EnvGuard config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(SessionStart::DefaultFolder(), "/home/u/.config/autostart");
}

TEST(SessionStart, TheMarkIsTakenOnce) {
    testing_support::EnvGuard mark(platform::kStartedBySession, std::string("1"));
    EXPECT_TRUE(platform::TakeStartedBySession());
    EXPECT_FALSE(platform::TakeStartedBySession());  // not passed on
}
