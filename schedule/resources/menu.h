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
};

/// One item of a popup; "\t" separates the item's text from its key label.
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
    {kCmdAdd, "&Add...\tIns"},
    {kCmdEdit, "&Edit...\tEnter"},
    {kCmdDelete, "&Delete...\tDel"},
    {kCmdTestEntry, "&Test Entry \tCntrl-T"},
    {kCmdSettings, "&Settings..."},
    {kCmdAssocWarning, "&Association Warning", kItemChecked},
    {kCmdHideIcon, "&Hide Icon", kItemChecked},
    {kCmdRunHistory, "&Run History..."},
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

struct Accelerator {
    AccelKind kind;
    int key;             ///< character code or VirtualKey
    unsigned modifiers;  ///< KeyModifier bits, for VirtualKey entries
    int command;
};

inline constexpr Accelerator kPxAcc[] = {
    {AccelKind::Character, 20, kNoModifier, kCmdTestEntry},  // Ctrl+T
    {AccelKind::VirtualKey, kVkDelete, kNoModifier, kCmdDelete},
    {AccelKind::VirtualKey, kVkInsert, kNoModifier, kCmdAdd},
    {AccelKind::VirtualKey, kVkReturn, kNoModifier, kCmdEdit},
    {AccelKind::VirtualKey, kVkDelete, kShift, kCmdCut},
    {AccelKind::VirtualKey, kVkInsert, kControl, kCmdCopy},
    {AccelKind::VirtualKey, kVkInsert, kShift, kCmdPaste},
};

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
