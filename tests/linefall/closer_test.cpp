// The connection closer against a fake store of entries and fake windows.

#include "linefall/core/closer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "tests/support/fake_boxes.h"
#include "tests/support/temp_folder.h"

using linefall::CEventLog;
using linefall::ConnectionCloser;
using platform::EntryRead;
using platform::WindowHandle;
using testing_support::FakeBoxes;
using testing_support::ReadFile;
using testing_support::TempFolder;

namespace {

// Runs ConnectionCloser against one fake that plays both the store of entries and the dialogs on
// the desktop. The closer takes names from the store, looks for a dialog by title, checks its
// button and posts a command; the fake hands out pointers to its own windows as handles and
// records searches, rooms and posts. Tests fill entries and windows, make the call, then compare
// these records, the boxes shown and the log file. The clock stands still, so whole log lines can
// be compared.
const char* const kNoEntries =
    "No Dial-Up Entries Found\nThis program closes a NetworkManager connection of the types "
    "gsm,pppoe (ConnectionTypes in its settings).";

// The defaults describe a dialog that can be hung up. The helpers below fill the fields by
// position, so a change in their order has to be followed there.
struct FakeWindow {
    std::string title;
    std::string button = "Dis&connect";  ///< control 1003
    bool enabled = true;
    bool accepts = true;  ///< PostCommand succeeds
    std::string className = "#32770";
};

FakeWindow Dialog(std::string title, std::string button = "Dis&connect") {
    return {std::move(title), std::move(button)};
}
FakeWindow Disabled(std::string title) {
    return {std::move(title), "Dis&connect", false};
}
FakeWindow Refusing(std::string title) {
    return {std::move(title), "Dis&connect", true, false};
}
FakeWindow OfClass(std::string className, std::string title) {
    return {std::move(title), "Dis&connect", true, true, std::move(className)};
}

/// A store of entries (nullopt: an entry whose name cannot be read) and the
/// windows on the desktop; records what the closer asked.
class FakeDialUp final : public platform::DialUpEntries, public platform::DialogWindows {
  public:
    platform::OpenResult store = platform::OpenResult::Opened;
    std::vector<std::optional<std::string>> entries;
    std::vector<FakeWindow> windows;

    int opens = 0, closes = 0;
    std::vector<std::string> searched;  ///< titles looked for
    std::vector<std::string> posted;    ///< titles of the windows posted to
    std::vector<std::size_t> rooms;     ///< room given for the button text

    platform::OpenResult OpenEntries() override {
        ++opens;
        return store;
    }
    // An index past the end gives NoMore, which ends the closer's walk. An entry without a name
    // gives Unreadable and leaves name untouched; the walk goes on to the next index.
    EntryRead EntryName(int index, std::string& name) override {
        if (index >= static_cast<int>(entries.size())) return EntryRead::NoMore;
        const auto& entry = entries[static_cast<std::size_t>(index)];
        if (!entry) return EntryRead::Unreadable;
        name = *entry;
        return EntryRead::Read;
    }
    void CloseEntries() override { ++closes; }

    // The search is recorded before it is made, so misses count too. The first match in list order
    // wins. The handle points into windows and is good until that vector changes, which the tests
    // do between calls.
    WindowHandle FindTopWindow(std::string_view className, std::string_view title) override {
        searched.emplace_back(title);
        for (auto& w : windows)
            if (w.className == className && SameText(w.title, title)) return &w;
        return nullptr;
    }
    std::string ControlText(WindowHandle window, int id, std::size_t room) override {
        rooms.push_back(room);
        // The room includes the terminating zero, so 40 gives at most 39 characters: after 30 dots
        // only "Dis&conne" is left of the button text. A room of 0 would wrap round and cut
        // nothing.
        return id == 1003 ? Of(window).button.substr(0, room - 1) : "";
    }
    bool IsControlEnabled(WindowHandle window, int id) override {
        return id == 1003 && Of(window).enabled;
    }
    // A refused command returns before it is recorded, so posted holds just those that were
    // accepted.
    bool PostCommand(WindowHandle window, int id) override {
        EXPECT_EQ(id, 1003);
        if (!Of(window).accepts) return false;
        posted.push_back(Of(window).title);
        return true;
    }

  private:
    // Takes back a handle given out by FindTopWindow; null must not get here, as it would be
    // dereferenced.
    static FakeWindow& Of(WindowHandle window) { return *static_cast<FakeWindow*>(window); }
    static bool SameText(std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // tolower is undefined for negative values other than EOF, so bytes above 127,
                   // as in "Büro", are made unsigned first.
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    }
};

// Members are built from top to bottom, so the closer stands last, after the boxes and the log it
// is given. dialUp is passed twice, once as the entries and once as the windows.
struct CloserFixture {
    FakeDialUp dialUp;
    FakeBoxes boxes;
    platform::SetClock clock{platform::FromLocal(1996, 7, 18, 22, 3, 51)};
    CEventLog log{clock, &boxes};
    TempFolder dir;
    ConnectionCloser closer{dialUp, dialUp, boxes, log, "Connected to", "Dis&connect", "gsm,pppoe"};

    // The log is written to the fixture's own folder, so a loop that builds a fixture for each row
    // starts with an empty log.
    CloserFixture() {
        log.m_strFileName = (dir / "linefall.log").string();
        log.EnableDetail();
    }
    std::string Log() const { return ReadFile(log.m_strFileName); }
};

}  // namespace

TEST(HangUpConnection, WarnsWhenThereIsNoStoreNoAnswerOrNoEntry) {
    using platform::OpenResult;
    // The opened store has no entries, so all three cases end in the same warning; they differ in
    // whether a close has to follow.
    for (const auto store : {OpenResult::NoStore, OpenResult::NoAnswer, OpenResult::Opened}) {
        const int row = static_cast<int>(store);
        CloserFixture f;
        f.dialUp.store = store;
        f.closer.HangUpConnection();
        ASSERT_EQ(f.boxes.shown.size(), 1u) << row;
        EXPECT_EQ(f.boxes.shown[0].text, kNoEntries) << row;
        EXPECT_EQ(f.boxes.shown[0].caption, "Warning");
        EXPECT_EQ(f.boxes.shown[0].modality, platform::MbModality::Task);
        EXPECT_EQ(f.boxes.shown[0].owner, nullptr);
        EXPECT_TRUE(f.dialUp.searched.empty());
        // Only what was opened is closed.
        EXPECT_EQ(f.dialUp.closes, store == OpenResult::Opened ? 1 : 0) << row;
    }
}

// Office stands before Mobile among the entries but after it among the windows, so the result
// shows that the order of the entries decides. Home takes two searches, by full title and by bare
// name; Office is found by the first, and Mobile is not looked for.
TEST(HangUpConnection, HangsUpOnlyTheFirstConnectedEntryPerCall) {
    CloserFixture f;
    f.dialUp.entries = {"Home", "Office", "Mobile"};
    f.dialUp.windows = {Dialog("Connected to Mobile"), Dialog("Connected to Office")};
    f.closer.HangUpConnection();
    EXPECT_EQ(f.dialUp.posted, std::vector<std::string>{"Connected to Office"});
    EXPECT_EQ(f.dialUp.searched,
              (std::vector<std::string>{"Connected to Home", "Home", "Connected to Office"}));
    // One line for each entry tried: the second search for Home, by the bare name, leaves none.
    EXPECT_EQ(f.Log(),
              "7/18/96 22:03:51 DETAIL Connected to Home\r\n"
              "7/18/96 22:03:51 DETAIL Connected to Office\r\n"
              "7/18/96 22:03:51 DETAIL Disconnected\r\n");
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_EQ(f.dialUp.closes, 1);

    // The next call starts from the first entry again; once Office's dialog
    // has gone, Mobile is hung up.
    f.dialUp.windows.erase(f.dialUp.windows.begin() + 1);
    f.closer.HangUpConnection();
    EXPECT_EQ(f.dialUp.posted,
              (std::vector<std::string>{"Connected to Office", "Connected to Mobile"}));
}

TEST(HangUpConnection, AnUnreadableNameCountsAsAnEntryButIsNotTried) {
    CloserFixture f;
    f.dialUp.entries = {std::nullopt, "Office"};
    f.dialUp.windows = {Dialog("Connected to Office")};
    f.closer.HangUpConnection();
    EXPECT_EQ(f.dialUp.posted.size(), 1u);
    f.dialUp.entries = {std::nullopt};
    f.closer.HangUpConnection();
    EXPECT_TRUE(f.boxes.shown.empty());  // an entry was found, so no warning
    // Still the one search of the first call; the second had no name to look for.
    EXPECT_EQ(f.dialUp.searched.size(), 1u);
}

// The trimming applies to the built title and not to the bare name, which is searched with its
// blanks and control byte kept. An empty name is tried as well: its title loses the last blank and
// becomes "Connected to".
TEST(TryHangUp, TitleIsLoggedAsBuiltAndSearchedTrimmed) {
    struct Row {
        const char* edge;
        std::string name;
        std::string logged;  ///< the title as written to the log
        std::vector<std::string> searched;
    } rows[] = {
        {"plain", "Office", "Connected to Office", {"Connected to Office", "Office"}},
        {"trailing blanks and controls",
         "Office \t\x01 ",
         "Connected to Office \t\x01 ",
         {"Connected to Office", "Office \t\x01 "}},
        {"letter above 127 stays",
         "Caf\xe9",
         "Connected to Caf\xe9",
         {"Connected to Caf\xe9", "Caf\xe9"}},
        {"empty name", "", "Connected to ", {"Connected to", ""}},
    };
    for (const auto& row : rows) {
        CloserFixture f;
        EXPECT_EQ(f.closer.TryHangUp(row.name), 0) << row.edge;
        EXPECT_EQ(f.dialUp.searched, row.searched) << row.edge;
        EXPECT_EQ(f.Log(), "7/18/96 22:03:51 DETAIL " + row.logged + "\r\n") << row.edge;
    }
}

// The button text has to contain the wanted text with the same case and ampersand, though more may
// stand around it, while the title may differ in case. The return value is 1 just when the command
// was accepted, and "Disconnected" is logged in the same cases.
TEST(TryHangUp, PostsOnlyToAnEnabledButtonHoldingTheText) {
    struct Row {
        const char* edge;
        FakeWindow window;
        int expected;
    } rows[] = {
        {"default button text", Dialog("Connected to Office"), 1},
        {"title in other case", Dialog("CONNECTED TO office"), 1},
        {"dialog titled by the name alone", Dialog("Office"), 1},
        {"text around it", Dialog("Office", "&Dis&connect now"), 1},
        {"no ampersand", Dialog("Connected to Office", "Disconnect"), 0},
        {"other case", Dialog("Connected to Office", "dis&connect"), 0},
        {"beyond 39 characters",
         Dialog("Connected to Office", std::string(30, '.') + "Dis&connect"), 0},
        {"disabled", Disabled("Connected to Office"), 0},
        {"other class", OfClass("Static", "Connected to Office"), 0},
        {"other entry", Dialog("Connected to Home"), 0},
        {"command not sent", Refusing("Connected to Office"), 0},
    };
    for (const auto& row : rows) {
        CloserFixture f;
        f.dialUp.windows = {row.window};
        EXPECT_EQ(f.closer.TryHangUp("Office"), row.expected) << row.edge;
        EXPECT_EQ(f.dialUp.posted.size(), static_cast<std::size_t>(row.expected)) << row.edge;
        const bool logged = f.Log().find("Disconnected") != std::string::npos;
        EXPECT_EQ(logged, row.expected == 1) << row.edge;
        // The rows without a matching window never ask for the text, so the loop is empty for
        // them.
        for (auto room : f.dialUp.rooms) EXPECT_EQ(room, 40u) << row.edge;
    }
}

TEST(TryHangUp, StringsFromTheSettingsAreUsed) {
    CloserFixture f;
    ConnectionCloser german(f.dialUp, f.dialUp, f.boxes, f.log, "Verbunden mit", "&Trennen", "gsm");
    f.dialUp.windows = {Dialog("Verbunden mit Büro", "&Trennen")};
    EXPECT_EQ(german.TryHangUp("Büro"), 1);
    // The first closer looks for "Connected to Büro" and "Büro"; neither is the title of the
    // German dialog.
    EXPECT_EQ(f.closer.TryHangUp("Büro"), 0);
}

// The text comes from the store alone, without a look at the windows. An empty text means there is
// something to hang up.
TEST(NothingToHangUpText, SaysWhyAndNamesTheTypes) {
    using platform::OpenResult;
    struct Row {
        OpenResult store;
        const char* says;
        int closes;  ///< only an opened store is closed
    } rows[] = {
        {OpenResult::NoStore,
         "NetworkManager is not running, so when the time is up no connection of the types "
         "gsm,pppoe can be hung up.",
         0},
        // Silence is not "no connection": NetworkManager never said that.
        {OpenResult::NoAnswer,
         "NetworkManager did not answer; unless it does when the time is up, no connection of "
         "the types gsm,pppoe can be hung up.",
         0},
        {OpenResult::Opened,
         "NetworkManager knows no connection of the types gsm,pppoe, so when the time is up "
         "there is nothing to hang up (ConnectionTypes in the settings names the types).",
         1},
    };
    for (const auto& row : rows) {
        FakeDialUp dialUp;
        dialUp.store = row.store;
        EXPECT_EQ(linefall::NothingToHangUpText(dialUp, "gsm,pppoe"), row.says);
        EXPECT_EQ(dialUp.closes, row.closes) << row.says;
    }

    // Any entry, connected or not, readable or not, is something to hang up.
    FakeDialUp dialUp;
    for (const auto& entry : {std::optional<std::string>("Modem"), std::optional<std::string>()}) {
        dialUp.entries = {entry};
        EXPECT_EQ(linefall::NothingToHangUpText(dialUp, "gsm"), "");
    }
    // Two calls, two closes: finding an entry early does not skip the close.
    EXPECT_EQ(dialUp.closes, 2);
    EXPECT_TRUE(dialUp.searched.empty());
}
