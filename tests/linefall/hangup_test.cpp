// The real thing: linefall and the NetworkManager stand-in against a private
// NetworkManager (started by nm_test_bus.sh in a network namespace) whose
// connection "TestLink" runs on a tun device. The built program is copied
// into a temporary folder with its own settings file and run as a user would.

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "platform/nm/network_manager_dialup.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_mount.h"

extern char** environ;

using platform::EntryRead;
using platform::NetworkManagerDialUp;
using platform::OpenResult;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::TestMount;

namespace {

struct Finished {
    bool exited = false;  ///< ended by itself within the time allowed
    int code = -1;
    std::string output;  ///< standard output and error
};

/// Runs a program directly (no shell) with the environment changed as given
/// (an empty value removes a variable), and waits up to `seconds`.
Finished RunProgram(const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& env,
                    const std::filesystem::path& outputFile, int seconds) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        if (value.empty())
            merged.erase(name);
        else
            merged[name] = value;
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (auto& a : argvCopy) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Finished result;
    if (failed) {
        result.output = "cannot start " + argv[0];
        return result;
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.output = ReadFile(outputFile);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.output = ReadFile(outputFile);
    return result;
}

std::filesystem::path FindTool(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"})
        if (access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0)
            return std::filesystem::path(dir) / name;
    return name;
}

class HangUp : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new TempFolder;
        std::filesystem::permissions(s_dir->Path(), std::filesystem::perms::owner_all |
                                                        std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_exec);
        s_nm = s_dir->Path() / "nm";
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (s_nm / "bus").string()).c_str(), 1);
        if (geteuid() != 0) {
            s_reason = "needs root: a network namespace and a private system bus";
            return;
        }
        const auto started = Script("start");
        if (!started.exited || started.code != 0) {
            s_reason = "the private NetworkManager did not start: " + LastLine(started.output);
            Script("stop");
        }
    }

    static void TearDownTestSuite() {
        if (geteuid() == 0) Script("stop");
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override {
        if (!s_reason.empty()) GTEST_SKIP() << s_reason;
        if (!TestLinkActive()) {
            const auto up = Script("up");
            ASSERT_EQ(up.code, 0) << up.output;
        }
        ASSERT_TRUE(TestLinkActive());
        // The program under test, as a copy that reads its own settings file.
        m_bin = m_dir / "bin";
        std::filesystem::create_directories(m_bin);
        std::filesystem::copy_file(LINEFALL_PROGRAM, m_bin / "linefall");
        std::filesystem::permissions(m_bin / "linefall", std::filesystem::perms::owner_all);
    }

    static Finished Script(const std::string& action) {
        return RunProgram({FindTool("bash"), NM_TEST_BUS_SCRIPT, action},
                          {{"N", s_nm.string()}, {"NS", "lft-" + std::to_string(getpid())}},
                          s_dir->Path() / ("script-" + action + ".out"), 90);
    }

    static std::string LastLine(std::string text) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const auto nl = text.rfind('\n');
        return nl == std::string::npos ? text : text.substr(nl + 1);
    }

    /// Asks nmcli, not the code under test, whether TestLink is up.
    static bool TestLinkActive() {
        const auto out =
            RunProgram({FindTool("nmcli"), "-t", "-f", "NAME", "connection", "show", "--active"},
                       {}, s_dir->Path() / "nmcli.out", 20);
        return out.output.find("TestLink\n") != std::string::npos;
    }

    static bool TestLinkGoesDown() {
        for (int i = 0; i < 100; ++i) {
            if (!TestLinkActive()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    /// Runs the copy of linefall with `ini` as its settings file (none beside
    /// it for nullopt), without a display, so it picks the offscreen platform
    /// itself. The user's settings folder is config/ of the test's folder.
    Finished RunLinefall(const std::optional<std::string>& ini,
                         const std::vector<std::string>& args) {
        if (ini)
            m_dir.Write("bin/linefall.ini", *ini);
        else
            std::filesystem::remove(m_bin / "linefall.ini");
        std::vector<std::string> argv{(m_bin / "linefall").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto runtime = m_dir / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        return RunProgram(argv,
                          {{"DISPLAY", ""},
                           {"WAYLAND_DISPLAY", ""},
                           {"QT_QPA_PLATFORM", ""},
                           {"XDG_RUNTIME_DIR", runtime.string()},
                           {"XDG_STATE_HOME", (m_dir / "state").string()},
                           {"XDG_CONFIG_HOME", (m_dir / "config").string()}},
                          m_dir / "linefall.out", 60);
    }

    std::string Log() const { return ReadFile(m_dir / "linefall.log"); }

    static inline TempFolder* s_dir = nullptr;
    static inline std::filesystem::path s_nm;
    static inline std::string s_reason;
    TempFolder m_dir;
    std::filesystem::path m_bin;
};

}  // namespace

TEST_F(HangUp, TheStandInSeesTheProfileAndItsStatusDialog) {
    NetworkManagerDialUp tun("tun");
    ASSERT_EQ(tun.OpenEntries(), OpenResult::Opened);
    std::string name;
    EXPECT_EQ(tun.EntryName(0, name), EntryRead::Read);
    EXPECT_EQ(name, "TestLink");
    EXPECT_EQ(tun.EntryName(1, name), EntryRead::NoMore);
    const auto dialog = tun.FindTopWindow("#32770", "CONNECTED TO testlink");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tun.FindTopWindow("#32770", "TestLink"), nullptr);
    EXPECT_EQ(tun.FindTopWindow("Static", "Connected to TestLink"), nullptr);
    EXPECT_EQ(tun.ControlText(dialog, 1003, 40), "Dis&connect");
    EXPECT_EQ(tun.ControlText(dialog, 1003, 4), "Dis");
    EXPECT_TRUE(tun.IsControlEnabled(dialog, 1003));
    EXPECT_EQ(tun.ControlText(dialog, 1004, 40), "");
    EXPECT_FALSE(tun.IsControlEnabled(dialog, 1004));
    tun.CloseEntries();
    EXPECT_TRUE(TestLinkActive());

    // The dial-up kinds alone: a tun link is neither an entry nor a dialog.
    NetworkManagerDialUp dialUp;
    ASSERT_EQ(dialUp.OpenEntries(), OpenResult::Opened);
    EXPECT_EQ(dialUp.EntryName(0, name), EntryRead::NoMore);
    EXPECT_EQ(dialUp.FindTopWindow("#32770", "Connected to TestLink"), nullptr);
    dialUp.CloseEntries();
}

TEST_F(HangUp, TheCountdownHangsUpWhenTheTimeIsUp) {
    const auto done = RunLinefall(
        "[Settings]\nConnectionTypes=tun\nLogFile=" + (m_dir / "linefall.log").string() + "\n",
        {"/S:1", "/E", "/L"});
    ASSERT_TRUE(done.exited) << done.output;
    EXPECT_EQ(done.code, 0) << done.output;
    EXPECT_TRUE(TestLinkGoesDown());
    const std::string log = Log();
    EXPECT_NE(log.find(" DETAIL Connected to TestLink\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" DETAIL Disconnected\r\n"), std::string::npos) << log;
    EXPECT_NE(done.output.find("no display found"), std::string::npos) << done.output;
}

TEST_F(HangUp, AZeroTotalHangsUpAtOnceAndLogsToTheStateFolder) {
    const auto done = RunLinefall("[Settings]\nConnectionTypes=gsm, TUN\n", {"/S:0", "/L"});
    ASSERT_TRUE(done.exited) << done.output;
    EXPECT_EQ(done.code, 0);
    EXPECT_TRUE(TestLinkGoesDown());
    const std::string log = ReadFile(m_dir / "state/linefall/linefall.log");
    EXPECT_NE(log.find(" DETAIL Disconnected\r\n"), std::string::npos) << log;
}

TEST_F(HangUp, TheDialUpKindsLeaveOtherLinksAlone) {
    const auto done = RunLinefall("", {"/S:0", "/L"});
    ASSERT_TRUE(done.exited) << done.output;
    EXPECT_EQ(done.code, 0);
    EXPECT_NE(done.output.find("[Warning] No Dial-Up Entries Found\n"
                               "This program closes a NetworkManager connection of the types "
                               "gsm,cdma,pppoe,bluetooth,adsl (ConnectionTypes in its settings)."),
              std::string::npos)
        << done.output;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(TestLinkActive());
}

// A countdown says at its start, not only at the deadline, that no profile
// of the types it hangs up exists.
TEST_F(HangUp, ACountdownWithNothingToHangUpSaysSoAtTheStart) {
    // Two seconds: the early word comes from beside the countdown, which does
    // not wait for it.
    const auto done = RunLinefall("[Settings]\nConnectionTypes=gsm,pppoe\n", {"/S:2", "/E"});
    ASSERT_TRUE(done.exited) << done.output;
    const auto early =
        done.output.find("NetworkManager knows no connection of the types gsm,pppoe");
    const auto warning = done.output.find("[Warning] No Dial-Up Entries Found");
    ASSERT_NE(early, std::string::npos) << done.output;
    ASSERT_NE(warning, std::string::npos) << done.output;
    EXPECT_LT(early, warning) << done.output;
    EXPECT_TRUE(TestLinkActive());

    // With a profile of the types, nothing is said at the start.
    const auto quiet =
        RunLinefall("[Settings]\nConnectionTypes=tun\nExitWhenDone=1\n", {"/S:1", "/E"});
    ASSERT_TRUE(quiet.exited) << quiet.output;
    EXPECT_EQ(quiet.output.find("NetworkManager"), std::string::npos) << quiet.output;
    EXPECT_TRUE(TestLinkGoesDown());
}

// The closer strips the blanks that end a name before it looks for the
// status dialog; the stand-in's title must match that.
TEST_F(HangUp, AProfileWhoseNameEndsInBlanksIsHungUp) {
    const std::string name = "Blank Modem  ";
    const auto nmcli = [this](const std::vector<std::string>& args) {
        std::vector<std::string> argv{FindTool("nmcli")};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, {}, m_dir / "nmcli.out", 40);
    };
    nmcli({"connection", "delete", "id", name});
    const auto added = nmcli({"connection", "add", "type", "tun", "ifname", "lft1", "con-name",
                              name, "tun.mode", "tun", "connection.autoconnect", "no",
                              "ipv4.method", "disabled", "ipv6.method", "disabled"});
    ASSERT_EQ(added.code, 0) << added.output;
    // Only this one up, so the closer cannot stop at TestLink.
    ASSERT_EQ(nmcli({"connection", "down", "id", "TestLink"}).code, 0);
    const auto up = nmcli({"--wait", "20", "connection", "up", "id", name});
    ASSERT_EQ(up.code, 0) << up.output;
    const auto blankUp = [&nmcli, &name] {
        return nmcli({"-t", "-f", "NAME", "connection", "show", "--active"})
                   .output.find(name + "\n") != std::string::npos;
    };
    ASSERT_TRUE(blankUp());

    NetworkManagerDialUp tun("tun");
    ASSERT_EQ(tun.OpenEntries(), OpenResult::Opened);
    EXPECT_NE(tun.FindTopWindow("#32770", "Connected to Blank Modem"), nullptr);
    tun.CloseEntries();

    const auto done = RunLinefall(
        "[Settings]\nConnectionTypes=tun\nLogFile=" + (m_dir / "linefall.log").string() + "\n",
        {"/S:0", "/L"});
    ASSERT_TRUE(done.exited) << done.output;
    bool down = false;
    for (int i = 0; i < 100 && !down; ++i) {
        down = !blankUp();
        if (!down) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(down) << done.output;
    const std::string log = Log();
    EXPECT_NE(log.find(" DETAIL Connected to " + name + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" DETAIL Disconnected\r\n"), std::string::npos) << log;
    nmcli({"connection", "delete", "id", name});
}

TEST_F(HangUp, HelpAndVersionPrintAndTouchNoConnection) {
    // Without the switch, this settings file hangs up at once.
    const std::string ini = "[Settings]\nConnectionTypes=tun\nTimeTotal=0\n";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"/S:0", "-h"}, {"--version"}, {"/M:0", "/E", "--version"}}) {
        const auto done = RunLinefall(ini, args);
        ASSERT_TRUE(done.exited) << args[0] << done.output;
        EXPECT_EQ(done.code, 0);
        const bool version = args.back() == "--version";
        EXPECT_EQ(done.output.rfind(version ? "linefall 4.0\n" : "Usage: linefall ", 0), 0u)
            << done.output;
        EXPECT_EQ(done.output.find("no display"), std::string::npos) << done.output;
        EXPECT_TRUE(TestLinkActive()) << args.back();
    }
}

TEST_F(HangUp, WithoutAFileBesideTheProgramTheUsersOwnSettingsCount) {
    m_dir.Write("config/linefall/linefall.ini",
                "[Settings]\nConnectionTypes=tun\nLogFile=logs/lf.log\n");
    std::filesystem::create_directories(m_dir / "config/linefall/logs");
    const auto done = RunLinefall(std::nullopt, {"/S:0", "/L"});
    ASSERT_TRUE(done.exited) << done.output;
    EXPECT_TRUE(TestLinkGoesDown());
    const std::string log = ReadFile(m_dir / "config/linefall/logs/lf.log");
    EXPECT_NE(log.find(" DETAIL Disconnected\r\n"), std::string::npos) << log;
}

namespace {

/// The built program copied to bin/ of `dir`, with a runtime folder beside.
void CopyTheProgram(const TempFolder& dir) {
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(LINEFALL_PROGRAM, dir / "bin/linefall");
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
}

/// The environment of a program started without a display, with the folders
/// of `dir` and the system bus at `systemBus`.
std::map<std::string, std::string> WithoutDesktop(const TempFolder& dir,
                                                  const std::string& systemBus) {
    return {{"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", ""},
            {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
            {"XDG_CONFIG_HOME", (dir / "config").string()},
            {"DBUS_SYSTEM_BUS_ADDRESS", systemBus}};
}

}  // namespace

// Needs neither root nor NetworkManager: with no system bus to reach there
// are no entries, and the warning goes to standard error.
TEST(WithoutNetworkManager, TheProgramWarnsAndEnds) {
    TempFolder dir;
    CopyTheProgram(dir);
    // No display and no bus: no NetworkManager to ask.
    const auto noDesktop = WithoutDesktop(dir, "unix:path=" + (dir / "no-bus").string());
    const auto done =
        RunProgram({(dir / "bin/linefall").string(), "/M:0"}, noDesktop, dir / "out", 60);
    ASSERT_TRUE(done.exited) << done.output;
    EXPECT_EQ(done.code, 0);
    EXPECT_NE(done.output.find("[Warning] No Dial-Up Entries Found"), std::string::npos)
        << done.output;

    // A countdown says so at once, naming the types it would hang up.
    const auto countdown =
        RunProgram({(dir / "bin/linefall").string(), "/S:1", "/E"}, noDesktop, dir / "out", 60);
    ASSERT_TRUE(countdown.exited) << countdown.output;
    const auto early = countdown.output.find(
        "NetworkManager is not running, so when the time is up no connection of the types "
        "gsm,cdma,pppoe,bluetooth,adsl can be hung up.");
    ASSERT_NE(early, std::string::npos) << countdown.output;
    EXPECT_LT(early, countdown.output.find("[Warning] No Dial-Up Entries Found"));

    NetworkManagerDialUp nobody;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
    EXPECT_EQ(nobody.OpenEntries(), OpenResult::NoStore);
    EXPECT_EQ(nobody.FindTopWindow("#32770", "Connected to TestLink"), nullptr);
}

// The log on a disk that fills up: a line that finds no room is not written
// at all (nothing of it), and the lines written once there is room are whole.
TEST_F(HangUp, ALogOnAFullDiskHoldsWholeLinesOnly) {
    const TestMount small = TestMount::Tmpfs(m_dir / "small", "16k");
    if (!small.Why().empty()) GTEST_SKIP() << small.Why();
    const auto log = m_dir / "small" / "linefall.log";
    const std::string before = std::string(4090, 'x') + "\r\n";  // its page all but full
    m_dir.Write("small/linefall.log", before);
    small.FillUp("filler");  // every other page
    const std::string ini = "[Settings]\nConnectionTypes=tun\nLogFile=" + log.string() + "\n";
    const auto full = RunLinefall(ini, {"/S:1", "/E", "/L"});
    ASSERT_TRUE(full.exited) << full.output;
    EXPECT_TRUE(TestLinkGoesDown());
    EXPECT_EQ(ReadFile(log), before);
    EXPECT_NE(full.output.find("[" + log.string() + "] Error Opening Log"), std::string::npos)
        << full.output;

    std::filesystem::remove(m_dir / "small" / "filler");
    ASSERT_EQ(Script("up").code, 0);
    const auto after = RunLinefall(ini, {"/S:1", "/E", "/L"});
    ASSERT_TRUE(after.exited) << after.output;
    const std::string text = ReadFile(log);
    ASSERT_TRUE(text.starts_with(before)) << text.size();
    const std::regex lines("(\\d+/\\d+/\\d\\d \\d+:\\d\\d:\\d\\d DETAIL [^\\r\\n]*\\r\\n)+");
    EXPECT_TRUE(std::regex_match(text.substr(before.size()), lines)) << text.substr(before.size());
    EXPECT_TRUE(text.ends_with(" DETAIL Disconnected\r\n"));
}

// Run by root with an ordinary user's state folder, where that user planted
// a link as linefall's folder: the log is not written where it points.
TEST_F(HangUp, NeverLogsThroughAnotherUsersLink) {
    const auto target = m_dir / "root-only";
    std::filesystem::create_directories(target);
    std::filesystem::create_directories(m_dir / "state");
    std::filesystem::create_symlink(target, m_dir / "state" / "linefall");
    for (const auto& theirs : {m_dir / "state", m_dir / "state" / "linefall"})
        ASSERT_EQ(lchown(theirs.c_str(), 65534, 65534), 0);
    const auto done = RunLinefall("[Settings]\nConnectionTypes=tun\n", {"/S:0", "/L"});
    ASSERT_TRUE(done.exited) << done.output;
    EXPECT_TRUE(TestLinkGoesDown());
    EXPECT_TRUE(std::filesystem::is_empty(target));
    EXPECT_NE(done.output.find("linefall.log] Error Opening Log"), std::string::npos)
        << done.output;
}

namespace {

/// A stand-in for a hung bus: a socket that takes connections (the kernel
/// completes them) and never reads or answers, as a stopped dbus-daemon's.
class SilentSocket {
  public:
    explicit SilentSocket(const std::filesystem::path& path)
        : m_fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        m_ok = m_fd >= 0 &&
               bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               listen(m_fd, 16) == 0;
    }
    ~SilentSocket() {
        if (m_fd >= 0) close(m_fd);
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;
    bool Listening() const { return m_ok; }

  private:
    int m_fd;
    bool m_ok = false;
};

/// Drops every method call that arrives: the replies never come.
GDBusMessage* SwallowCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                           gpointer calls) {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
        return message;
    static_cast<std::atomic<int>*>(calls)->fetch_add(1);
    g_object_unref(message);
    return nullptr;
}

/// A private message bus (dbus-daemon) and, once Silence is called, a
/// service on it that owns NetworkManager's name and answers nothing.
class PrivateBus {
  public:
    explicit PrivateBus(const std::filesystem::path& folder) : m_socket(folder / "bus") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const auto log = (folder / "dbus.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string config = "--config-file=/usr/share/dbus-1/session.conf";
        std::string address = "--address=unix:path=" + m_socket.string();
        std::string daemon = FindTool("dbus-daemon").string();
        std::string noFork = "--nofork", noPid = "--nopidfile";
        char* argv[] = {daemon.data(), config.data(), address.data(),
                        noFork.data(), noPid.data(),  nullptr};
        if (posix_spawn(&m_daemon, argv[0], &actions, nullptr, argv, environ) != 0) m_daemon = 0;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 200 && m_daemon && !std::filesystem::exists(m_socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~PrivateBus() {
        if (m_service) {
            g_dbus_connection_remove_filter(m_service, m_filter);
            g_dbus_connection_close_sync(m_service, nullptr, nullptr);
            g_object_unref(m_service);
        }
        if (m_daemon) {
            kill(m_daemon, SIGTERM);
            waitpid(m_daemon, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Running() const { return m_daemon && std::filesystem::exists(m_socket); }
    std::string Address() const { return "unix:path=" + m_socket.string(); }
    int Swallowed() const { return m_calls.load(); }

    /// Takes NetworkManager's name; from then on every call to it goes
    /// unanswered. The filter runs on GDBus's own thread, so nothing here
    /// needs a main loop.
    bool Silence() {
        GError* error = nullptr;
        m_service = g_dbus_connection_new_for_address_sync(
            Address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_clear_error(&error);
        if (!m_service) return false;
        GVariant* owned = g_dbus_connection_call_sync(
            m_service, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.NetworkManager", 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        g_clear_error(&error);
        if (!owned) return false;
        guint32 reply = 0;
        g_variant_get(owned, "(u)", &reply);
        g_variant_unref(owned);
        m_filter = g_dbus_connection_add_filter(m_service, SwallowCalls, &m_calls, nullptr);
        return reply == 1;  // the primary owner
    }

  private:
    std::filesystem::path m_socket;
    pid_t m_daemon = 0;
    GDBusConnection* m_service = nullptr;
    guint m_filter = 0;
    std::atomic<int> m_calls{0};
};

}  // namespace

// A bus or a NetworkManager that never answers holds linefall no longer than
// its own limit: the countdown runs meanwhile, the warning at the start says
// NetworkManager did not answer (it never said it knows no connection), and
// at the deadline the closer's warning comes and /E ends the program. Before
// this, a silent socket held linefall at start for good, and a silent
// NetworkManager cost D-Bus's 25 seconds at the start and again at the
// deadline; the program must end before one such timeout could have passed.
TEST(SilentBus, ACountdownEndsInBoundedTimeAndSaysNetworkManagerDidNotAnswer) {
    TempFolder dir;
    CopyTheProgram(dir);
    SilentSocket silentSocket(dir / "silent-socket");
    ASSERT_TRUE(silentSocket.Listening());
    PrivateBus bus(dir.Path());
    if (!bus.Running()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";

    struct Row {
        const char* bus;
        std::string address;
        std::function<bool()> prepare;
        const char* early;  ///< what the start says
    } rows[] = {
        // Not silent, for contrast: a bus on which NetworkManager is not running.
        {"a bus without NetworkManager", bus.Address(), [] { return true; },
         "NetworkManager is not running, so"},
        {"a socket that never answers", "unix:path=" + (dir / "silent-socket").string(),
         [] { return true; }, "NetworkManager did not answer;"},
        {"a NetworkManager that never answers", bus.Address(), [&bus] { return bus.Silence(); },
         "NetworkManager did not answer;"},
    };
    constexpr int kTotal = 3;
    // D-Bus's own timeout for one call, which no wait may reach.
    constexpr int kDbusTimeout = 25;
    for (const auto& row : rows) {
        ASSERT_TRUE(row.prepare()) << row.bus;
        const auto begun = std::chrono::steady_clock::now();
        auto env = WithoutDesktop(dir, row.address);
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.Address();
        const auto done =
            RunProgram({(dir / "bin/linefall").string(), "/S:" + std::to_string(kTotal), "/E"}, env,
                       dir / "out", kTotal + kDbusTimeout);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        ASSERT_TRUE(done.exited) << row.bus << ": still running after " << seconds << " s\n"
                                 << done.output;
        EXPECT_EQ(done.code, 0) << row.bus;
        const auto early = done.output.find(row.early);
        const auto warning = done.output.find(
            "[Warning] No Dial-Up Entries Found\nThis program closes a NetworkManager connection");
        EXPECT_NE(early, std::string::npos) << row.bus << "\n" << done.output;
        ASSERT_NE(warning, std::string::npos) << row.bus << "\n" << done.output;
        EXPECT_LT(early, warning) << row.bus << "\n" << done.output;
        EXPECT_EQ(done.output.find("knows no connection"), std::string::npos) << row.bus;
        std::printf("%s: a %d s countdown ended after %.1f s\n", row.bus, kTotal, seconds);
    }
    EXPECT_GT(bus.Swallowed(), 0);  // the silent NetworkManager was asked, and kept quiet
}
