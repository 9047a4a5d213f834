#pragma once
// Dialogs made from templates (schedule/resources/dialog_template.h): one
// widget per control, placed and sized in dialog units converted to pixels
// from the dialog font's average character size, in the template's tab order,
// with labels giving their "&" key to the next tab stop and radio buttons
// grouped by the template's control groups. The dialog reports what the user
// does as command ids; what a command means is the caller's business.
//
// Control kinds and their widgets: Static QLabel, Edit QLineEdit, PushButton
// and DefaultButton QPushButton, CheckBox QCheckBox, RadioButton
// GroupRadioButton, ComboList QComboBox, ListBox QListWidget, GroupBox
// QGroupBox, Icon IconArea, ArrowPair ArrowPair.

#include <QDialog>
#include <QIcon>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <string_view>

#include "schedule/resources/dialog_template.h"

namespace schedule::ui {

/// Pixels for dialog units: 4 horizontal units are the font's average
/// character width (of "A".."Z" and "a".."z", rounded), 8 vertical units its
/// line height.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int charWidth, int charHeight) : m_cx(charWidth), m_cy(charHeight) {}
    int X(int units) const { return (units * m_cx + 2) / 4; }
    int Y(int units) const { return (units * m_cy + 4) / 8; }
    QRect Rect(int x, int y, int width, int height) const;
    int CharWidth() const { return m_cx; }
    int CharHeight() const { return m_cy; }

  private:
    int m_cx;
    int m_cy;
};

/// A small pair of arrows (the template's ArrowPair): the upper one steps +1,
/// the lower one -1, repeating while held. Takes no keyboard focus.
class ArrowPair : public QWidget {
    Q_OBJECT
  public:
    explicit ArrowPair(QWidget* parent = nullptr);
    /// Presses one arrow as a click would.
    void Step(int step) { emit stepped(step); }
    /// Names the pair and its arrows for assistive technology after the field
    /// they step: "<field> arrows", "<field> up", "<field> down".
    void SetSteppedName(const QString& field);

  signals:
    void stepped(int step);
};

/// An area that shows an icon. With SetIcon the icon is drawn over the
/// dialog's background; with SetPreview the area is first filled with the
/// window colour and the icon (if any) drawn at its upper-left corner. Shows
/// nothing until one of them is called.
class IconArea : public QWidget {
    Q_OBJECT
  public:
    explicit IconArea(QWidget* parent = nullptr);
    void SetIcon(const QIcon& icon);
    void SetPreview(const QIcon& icon);
    /// The icon shown; null for none.
    QIcon Icon() const { return m_icon; }
    /// True once SetPreview has filled the area.
    bool Filled() const { return m_filled; }
    /// Edge of the icon drawn, in pixels.
    static constexpr int kIconSize = 32;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QIcon m_icon;
    bool m_filled = false;
};

/// A radio button of a control group: a click (mouse or space) checks it and
/// clears the other radio buttons of its group; a check state set by the
/// program with setChecked touches this button alone.
class GroupRadioButton : public QRadioButton {
    Q_OBJECT
  public:
    using QRadioButton::QRadioButton;
    void SetGroup(QList<GroupRadioButton*> group) { m_group = std::move(group); }

  protected:
    void nextCheckState() override;

  private:
    QList<GroupRadioButton*> m_group;
};

class TemplateDialog : public QDialog {
    Q_OBJECT
  public:
    /// Gives the icon that an Icon control's text names (null for none).
    using IconLookup = std::function<QIcon(std::string_view name)>;

    /// Builds the dialog: caption bar without a close box, fixed size, placed
    /// at the template's position from the upper-left corner of the owner's
    /// client area (the central widget of a main window), the first tab stop
    /// focused. The template must outlive the dialog. Window-modal while it
    /// runs: it blocks its owner alone, so the program's help and tray icon
    /// stay usable.
    explicit TemplateDialog(const resources::DialogTemplate& dialogTemplate,
                            QWidget* owner = nullptr, IconLookup icons = {});

    /// The control with `id`, or null. Every control also has the object name
    /// "id<number>" ("id138").
    QWidget* Control(int id) const;
    template <class Widget>
    Widget* ControlAs(int id) const {
        return qobject_cast<Widget*>(Control(id));
    }
    const DialogUnits& Units() const { return m_units; }

    /// The texts an edit field must show whole (it may hold any of them); lists,
    /// buttons and boxes are measured by what they hold.
    void SetWidestTexts(int id, QStringList texts);
    /// Makes every control wide enough for its whole text in the dialog's font
    /// and style, keeping the template's arrangement: where a control needs
    /// more than its template width gives, the horizontal dialog unit grows
    /// for the whole dialog, and every control is placed again. Done when the
    /// dialog is first shown; again after controls have been refilled.
    void FitToContents();
    /// Pixels a control needs for its widest text; 0 for a control whose
    /// width does not depend on text.
    int NeededWidth(int id) const;

    /// Sends a command as the user would: emits `command`, or, when nothing is
    /// connected to it, ends the dialog with result 1 for id 1 and 2 for id 2.
    void Command(int id);

    /// Runs the dialog; once it has closed, the window that had the keyboard
    /// focus has it again.
    int exec() override;

  signals:
    /// A push button, check box or radio button was clicked, a list chosen
    /// from, an edit's text changed (also when set by the program), or Esc
    /// or closing the window asked for Cancel (id 2).
    void command(int id);
    /// An arrow of ArrowPair `id` was pressed: +1 upper, -1 lower.
    void arrow(int id, int step);

  protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* MakeControl(const resources::ControlTemplate& control, const IconLookup& icons);
    void Place(QWidget* widget, const resources::ControlTemplate& control);
    void LinkLabels();
    void GroupRadioButtons();
    void OrderTabs();
    void NameControls();
    void PlaceOnOwner(QWidget* owner);
    int NeededWidth(QWidget* widget) const;

    const resources::DialogTemplate& m_template;
    QWidget* m_owner;
    DialogUnits m_fontUnits;  ///< from the font alone
    DialogUnits m_units;      ///< as placed: m_fontUnits widened where a text needs it
    bool m_fitted = false;
    std::map<QWidget*, QStringList> m_widestTexts;
    std::map<int, QWidget*> m_controls;
    std::vector<QWidget*> m_inOrder;  ///< one per template control
};

/// Takes "&" marks out of a label text ("&&" stays one "&").
QString WithoutMnemonic(const QString& text);

}  // namespace schedule::ui
