#pragma once
// Dialog templates as data: each control with its id, kind, text, position
// and size in dialog units, and style flags. The window layer builds widgets
// from them, converting dialog units to pixels from the dialog font's average
// character size (x: width / 4 units per average character width; y: height
// / 8 units per character height), so dialogs keep the geometry given here.

#include <span>
#include <string_view>

namespace schedule::resources {

enum class ControlKind {
    Static,  ///< text, left aligned unless Centre is set
    Edit,    ///< single-line edit field
    PushButton,
    DefaultButton,  ///< push button that Enter presses
    CheckBox,
    RadioButton,
    ComboList,  ///< drop-down list, no typing
    ListBox,
    GroupBox,
    Icon,       ///< icon or image area
    ArrowPair,  ///< up/down arrows (a vertical scroll bar of one step)
};

/// Style flags of a control.
enum ControlStyle : unsigned {
    kNone = 0,
    kTabStop = 1u << 0,
    kGroup = 1u << 1,  ///< starts a group (radio buttons of one choice)
    kCentre = 1u << 2,
    kBorder = 1u << 3,
    kDisabled = 1u << 4,
};

struct ControlTemplate {
    int id;  ///< -1 for controls that are never addressed
    ControlKind kind;
    std::string_view text;
    int x, y, width, height;  ///< dialog units
    unsigned style = kNone;
};

/// The name assistive technology reads for a control whose own text or label
/// does not say what it holds ("Starting month"). For an ArrowPair, the field
/// it steps: its arrows are read as that name with "up" and "down".
struct ControlName {
    int id;
    std::string_view name;
};

struct DialogTemplate {
    std::string_view name;  ///< "SETTINGS", "PX_ENTRY", "ABOUT"
    std::string_view caption;
    int x, y, width, height;    ///< dialog units
    std::string_view fontName;  ///< "System" is taken as the desktop's default font
    int fontPoints;
    std::span<const ControlTemplate> controls;  ///< in tab order
    /// Controls named otherwise than by their text or the label before them.
    std::span<const ControlName> names = {};
};

}  // namespace schedule::resources
