#pragma once
// The menu bar "PX" and the accelerator table "PxAcc" of schedule's main
// window, as data. The window builds its menu bar from kPxMenu and looks keys
// up in kPxAcc; every item and key gives a command id.

#include <span>
#include <string_view>

namespace schedule::resources {

/// Command ids of the main window.
enum CommandId : int {
    kCmdNew = 2000,
    kCmdOpen = 2001,
    kCmdSave = 2002,
    kCmdSaveAs = 2003,
    kCmdAbout = 2004,
    kCmdExit = 2005,
    kCmdAdd = 2010,
    kCmdEdit = 2011,
    kCmdDelete = 2012,
    kCmdSettings = 2013,
    kCmdAssocWarning = 2014,
    kCmdHideIcon = 2015,
    kCmdTestEntry = 2016,
    kCmdRunHistory = 2017,
    kCmdSessionStart = 2018,
    kCmdCut = 2021,
    kCmdCopy = 2022,
    kCmdPaste = 2023,
    kCmdHelpContents = 3000,
    kCmdHelpSearch = 3001,
    kCmdHelpOnHelp = 3002,
};

enum MenuItemFlag : unsigned {
    kItemPlain = 0,
    kItemChecked = 1u << 0,
    kItemSeparator = 1u << 1,
    kItemCheckable = 1u << 2,  ///< a check mark the program sets
};

/// One item of a popup. Its key label is not part of the text: the window
/// shows beside the item the key the accelerator table marks for the menu.
struct MenuItem {
    int id;  ///< 0 for a separator
    std::string_view text;
    unsigned flags = kItemPlain;
};

struct MenuPopup {
    std::string_view text;
    std::span<const MenuItem> items;
};

struct MenuTemplate {
    std::string_view name;
    std::span<const MenuPopup> popups;
};

inline constexpr MenuItem kPxFileItems[] = {
    {kCmdNew, "&New"},           {kCmdOpen, "&Open..."}, {kCmdSave, "&Save"},
    {kCmdSaveAs, "Save &As..."}, {kCmdExit, "E&xit"},
};
inline constexpr MenuItem kPxEditItems[] = {
    {kCmdCut, "Cu&t"},
    {kCmdCopy, "&Copy"},
    {kCmdPaste, "&Paste"},
};
inline constexpr MenuItem kPxConfigureItems[] = {
    {kCmdAdd, "&Add..."},
    {kCmdEdit, "&Edit..."},
    {kCmdDelete, "&Delete..."},
    {kCmdTestEntry, "&Test Entry"},
    {kCmdSettings, "&Settings..."},
    {kCmdAssocWarning, "&Association Warning", kItemChecked},
    {kCmdHideIcon, "&Hide Icon", kItemChecked},
    {kCmdRunHistory, "&Run History..."},
    {kCmdSessionStart, "Start &with the Session", kItemCheckable},
};
inline constexpr MenuItem kPxHelpItems[] = {
    {kCmdHelpContents, "&Contents"},
    {kCmdHelpSearch, "&Search for Help on..."},
    {kCmdHelpOnHelp, "&How to Use Help"},
    {0, "", kItemSeparator},
    {kCmdAbout, "&About..."},
};
inline constexpr MenuPopup kPxPopups[] = {
    {"&File", kPxFileItems},
    {"&Edit", kPxEditItems},
    {"&Configure", kPxConfigureItems},
    {"&Help", kPxHelpItems},
};
inline constexpr MenuTemplate kPxMenu{"PX", kPxPopups};

/// Virtual key codes of the keys the accelerator table names.
enum VirtualKey : int {
    kVkReturn = 0x0D,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkF1 = 0x70,
};

enum KeyModifier : unsigned {
    kNoModifier = 0,
    kShift = 1u << 0,
    kControl = 1u << 1,
    kAlt = 1u << 2,
};

enum class AccelKind {
    Character,   ///< a typed character code, whatever modifiers made it
    VirtualKey,  ///< a key with exactly the given modifiers
};

/// Whether the menu item of a key's command shows the key beside its text.
enum class InMenu { No, Shown };

struct Accelerator {
    AccelKind kind;
    int key;             ///< character code or VirtualKey
    unsigned modifiers;  ///< KeyModifier bits, for VirtualKey entries
    int command;
    InMenu label = InMenu::No;
};

/// The typed character of Ctrl with a letter: Ctrl+A is 1, Ctrl+Z 26.
constexpr int ControlCharacter(char letter) {
    return letter - 'A' + 1;
}

/// The keys of the first seven entries came with the program; the others
/// are the ones a Linux desktop's programs use for the same commands. Each
/// command's menu item shows one key, the one marked.
inline constexpr Accelerator kPxAcc[] = {
    {AccelKind::Character, ControlCharacter('T'), kNoModifier, kCmdTestEntry, InMenu::Shown},
    {AccelKind::VirtualKey, kVkDelete, kNoModifier, kCmdDelete, InMenu::Shown},
    {AccelKind::VirtualKey, kVkInsert, kNoModifier, kCmdAdd, InMenu::Shown},
    {AccelKind::VirtualKey, kVkReturn, kNoModifier, kCmdEdit, InMenu::Shown},
    {AccelKind::VirtualKey, kVkDelete, kShift, kCmdCut},
    {AccelKind::VirtualKey, kVkInsert, kControl, kCmdCopy},
    {AccelKind::VirtualKey, kVkInsert, kShift, kCmdPaste},
    {AccelKind::Character, ControlCharacter('N'), kNoModifier, kCmdNew, InMenu::Shown},
    {AccelKind::Character, ControlCharacter('O'), kNoModifier, kCmdOpen, InMenu::Shown},
    {AccelKind::Character, ControlCharacter('S'), kNoModifier, kCmdSave, InMenu::Shown},
    {AccelKind::Character, ControlCharacter('Q'), kNoModifier, kCmdExit, InMenu::Shown},
    {AccelKind::Character, ControlCharacter('X'), kNoModifier, kCmdCut, InMenu::Shown},
    {AccelKind::Character, ControlCharacter('C'), kNoModifier, kCmdCopy, InMenu::Shown},
    {AccelKind::Character, ControlCharacter('V'), kNoModifier, kCmdPaste, InMenu::Shown},
    {AccelKind::VirtualKey, kVkF1, kNoModifier, kCmdHelpContents, InMenu::Shown},
};

/// The key the menu item of `command` shows, or null for none.
constexpr const Accelerator* MenuKey(std::span<const Accelerator> table, int command) {
    for (const auto& entry : table)
        if (entry.command == command && entry.label == InMenu::Shown) return &entry;
    return nullptr;
}

/// A key as the accelerator table sees it: the virtual key (0 when the key is
/// none of the table's), the character it types (0 for none) and the
/// modifiers held.
struct KeyStroke {
    int virtualKey = 0;
    int character = 0;
    unsigned modifiers = kNoModifier;
};

/// The command of the first entry of `table` that matches the key, or 0. A
/// character entry matches the typed character unless Alt is held; a virtual
/// key entry matches the key with exactly its modifiers.
constexpr int TranslateAccelerator(std::span<const Accelerator> table, KeyStroke key) {
    for (const auto& entry : table) {
        if (entry.kind == AccelKind::Character) {
            if (key.character != 0 && key.character == entry.key && !(key.modifiers & kAlt))
                return entry.command;
        } else if (key.virtualKey != 0 && key.virtualKey == entry.key &&
                   key.modifiers == entry.modifiers) {
            return entry.command;
        }
    }
    return 0;
}

}  // namespace schedule::resources
