/*
 * Turns a dialog template into live Qt widgets, measured in pixels that follow the dialog's font.
 * The constructor makes and places one widget per template control, then runs passes that link
 * labels, group radio buttons, set the tab order and give accessible names. Those passes pair a
 * widget with its template entry by index, so the widget list and the template's control list must
 * keep the same length and order. Widget signals are funnelled into command ids, which go to a
 * connected handler or, without one, end the dialog for ids 1 and 2. Widths are settled at the
 * first show, when the caller has had the chance to fill the controls.
 */
#include "schedule/ui/dialog_builder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/focus_return.h"
#include "platform/qt/text_width.h"
#include "schedule/ui/accessible_names.h"

namespace schedule::ui {

using resources::ControlKind;
using resources::ControlTemplate;

namespace {

QFont DialogFont(const resources::DialogTemplate& dialogTemplate) {
    // The system font is the desktop's default font, size and all: the old
    // system font came in one size only.
    if (dialogTemplate.fontName == "System" || dialogTemplate.fontName.empty())
        return QApplication::font();
    QFont font(QString::fromUtf8(dialogTemplate.fontName.data(),
                                 static_cast<qsizetype>(dialogTemplate.fontName.size())));
    // Qt rejects point sizes of zero or less, so a template without a usable size keeps the size
    // QFont starts with.
    if (dialogTemplate.fontPoints > 0) font.setPointSize(dialogTemplate.fontPoints);
    return font;
}

// Passes the length along because a string_view need not end in a null character.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Decides by kind alone whether a control can hold the keyboard focus; OrderTabs then looks at the
// tab stop style of those that can.
bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::Static:
        case ControlKind::GroupBox:
        case ControlKind::Icon:
        case ControlKind::ArrowPair:
            return false;
        case ControlKind::Edit:
        case ControlKind::PushButton:
        case ControlKind::DefaultButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::ComboList:
        case ControlKind::ListBox:
            return true;
    }
    return false;
}

}  // namespace

// Averages over the 52 letters with rounding in integer arithmetic: a width of 390 gives 390 / 26
// = 15, then (15 + 1) / 2 = 8 for a true average of 7.5.
DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_cx = (width / 26 + 1) / 2;
    m_cy = metrics.height();
}

// Position and size are rounded separately, so a right edge can differ by a pixel from X(x +
// width). With a character width of 7, X(1) + X(2) is 2 + 4 = 6, while X(3) is 5.
QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return {X(x), Y(y), X(width), Y(height)};
}

ArrowPair::ArrowPair(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order matters: the layout stacks from the top, so +1 has to come first to be the upper
    // arrow.
    for (const int step : {+1, -1}) {
        auto* button = new QToolButton(this);
        button->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Ignoring the size hints lets the two buttons share whatever height the template gives,
        // even less than the style would ask for.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // SetSteppedName finds the buttons by these names and uses the result without a null
        // check, so both places must change together.
        button->setObjectName(step > 0 ? "up" : "down");
        connect(button, &QToolButton::clicked, this, [this, step] { emit stepped(step); });
        layout->addWidget(button);
    }
}

void ArrowPair::SetSteppedName(const QString& field) {
    setAccessibleName(field + " arrows");
    findChild<QWidget*>("up")->setAccessibleName(field + " up");
    findChild<QWidget*>("down")->setAccessibleName(field + " down");
}

IconArea::IconArea(QWidget* parent) : QWidget(parent) {}

void IconArea::SetIcon(const QIcon& icon) {
    m_icon = icon;
    m_filled = false;
    update();
}

void IconArea::SetPreview(const QIcon& icon) {
    m_icon = icon;
    m_filled = true;
    update();
}

// A null icon after SetPreview leaves the plain filled area, which is how a preview without an
// icon looks.
void IconArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_filled) painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_icon.isNull()) m_icon.paint(&painter, QRect(0, 0, kIconSize, kIconSize));
}

// Qt calls this during a click before it emits clicked, so a command handler already sees the
// whole group updated. With an empty group the button just checks itself.
void GroupRadioButton::nextCheckState() {
    // As an automatic radio button: a click never clears the button itself.
    setChecked(true);
    for (auto* other : m_group)
        if (other != this) other->setChecked(false);
}

// Drops each mark and copies the character after it unexamined, so "&Add" gives "Add" and "A && B"
// gives "A & B". A lone "&" at the very end has nothing to mark and is kept.
QString WithoutMnemonic(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

TemplateDialog::TemplateDialog(const resources::DialogTemplate& dialogTemplate, QWidget* owner,
                               IconLookup icons)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_template(dialogTemplate),
      m_owner(owner),
      m_fontUnits(DialogFont(dialogTemplate)),
      m_units(m_fontUnits) {
    // The font is set before any control is made, because the children inherit it and Place
    // measures their texts with it.
    setFont(DialogFont(dialogTemplate));
    if (owner) setWindowModality(Qt::WindowModal);
    setObjectName(ToQString(dialogTemplate.name));
    setWindowTitle(ToQString(dialogTemplate.caption));
    setFixedSize(m_units.X(dialogTemplate.width), m_units.Y(dialogTemplate.height));
    for (const auto& control : dialogTemplate.controls) {
        QWidget* widget = MakeControl(control, icons);
        Place(widget, control);
        if (control.style & resources::kDisabled) widget->setEnabled(false);
        widget->setObjectName(QStringLiteral("id%1").arg(control.id));
        // Controls with id -1 cannot be looked up through Control. If an id occurs twice, emplace
        // keeps the first widget; the later one is still in m_inOrder.
        if (control.id != -1) m_controls.emplace(control.id, widget);
        m_inOrder.push_back(widget);
    }
    // These passes need the complete m_inOrder, since a label may refer to a control that comes
    // after it.
    LinkLabels();
    GroupRadioButtons();
    OrderTabs();
    NameControls();
    PlaceOnOwner(owner);
}

// Makes the widget for one control and wires its signal to Command or arrow with the control's id.
// The dialog is the parent of each widget and deletes it, so the raw pointers kept in the maps and
// lists stay valid as long as the dialog does.
QWidget* TemplateDialog::MakeControl(const ControlTemplate& control, const IconLookup& icons) {
    const QString text = ToQString(control.text);
    const int id = control.id;
    switch (control.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(text, this);
            label->setAlignment(
                (control.style & resources::kCentre ? Qt::AlignHCenter : Qt::AlignLeft) |
                Qt::AlignTop);
            // Text wraps where the template leaves room for more than a line.
            label->setWordWrap(control.height >= 16);
            return label;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            edit->setFrame(control.style & resources::kBorder);
            // textChanged also fires when the program sets the text, so a handler that writes to
            // an edit gets a command back while it is still running.
            connect(edit, &QLineEdit::textChanged, this, [this, id] { Command(id); });
            return edit;
        }
        case ControlKind::PushButton:
        case ControlKind::DefaultButton: {
            auto* button = new QPushButton(text, this);
            button->setDefault(control.kind == ControlKind::DefaultButton);
            connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
            return button;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(text, this);
            connect(box, &QCheckBox::clicked, this, [this, id] { Command(id); });
            return box;
        }
        case ControlKind::RadioButton: {
            auto* radio = new GroupRadioButton(text, this);
            // All radio buttons share the dialog as parent, and Qt's own exclusivity would join
            // them into one group. It would also refuse to clear the checked button, which
            // GroupRadioButton has to do.
            radio->setAutoExclusive(false);
            connect(radio, &QRadioButton::clicked, this, [this, id] { Command(id); });
            return radio;
        }
        case ControlKind::ComboList: {
            auto* combo = new QComboBox(this);
            // activated reports a choice by the user, so filling the list or setting its index
            // from the program sends no command.
            connect(combo, &QComboBox::activated, this, [this, id] { Command(id); });
            return combo;
        }
        case ControlKind::ListBox: {
            auto* list = new QListWidget(this);
            connect(list, &QListWidget::itemSelectionChanged, this, [this, id] { Command(id); });
            return list;
        }
        case ControlKind::GroupBox: {
            auto* group = new QGroupBox(text, this);
            // Puts the frame beneath its siblings, so it does not cover controls made before it or
            // take their clicks.
            group->lower();
            return group;
        }
        case ControlKind::Icon: {
            auto* area = new IconArea(this);
            // The lookup is optional, and calling an empty std::function would throw.
            if (icons) {
                const QIcon icon = icons(control.text);
                if (!icon.isNull()) area->SetIcon(icon);
            }
            return area;
        }
        case ControlKind::ArrowPair: {
            auto* arrows = new ArrowPair(this);
            connect(arrows, &ArrowPair::stepped, this,
                    [this, id](int step) { emit arrow(id, step); });
            return arrows;
        }
    }
    // Reached just for a kind outside the enumeration; a plain widget keeps m_inOrder in step with
    // the template.
    return new QWidget(this);
}

// Runs once while the dialog is built and again for each control when FitToContents changes the
// units, so it works from the template's numbers and not from the widget's present geometry.
void TemplateDialog::Place(QWidget* widget, const ControlTemplate& control) {
    QRect rect = m_units.Rect(control.x, control.y, control.width, control.height);
    // A one-line label's text is never cut off where the desktop's font runs
    // wider than the template's: the label grows to the right.
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
        rect.setWidth(std::max(rect.width(), platform::WidthShowingText(*label, label->text())));
    // A wrapped text that needs more lines than the template gives it in the
    // desktop's font is set a little smaller, so none of it is cut off and the
    // controls keep their places.
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap()) {
        QFont font = label->font();
        // Shrinks in half-point steps and stops at 6 points, even if the text still does not fit.
        // A font sized in pixels reports a point size of -1 and is left alone.
        while (label->heightForWidth(rect.width()) > rect.height() && font.pointSizeF() > 6.0) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
            label->setFont(font);
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The template's height is that of the open list; the closed box has
        // the height the style gives it.
        const int closed = combo->sizeHint().height();
        const int itemHeight = combo->fontMetrics().height() + 2;
        // With a template height of 100 pixels, a closed box of 24 and rows of 18, (100 - 24) / 18
        // shows 4 items. The lower bound of 1 covers a template height no larger than the closed
        // box.
        combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / itemHeight));
        rect.setHeight(closed);
    }
    widget->setGeometry(rect);
}

// A QLabel without a buddy would show its "&" as a plain character, so a label with no tab stop
// after it has the marks removed.
void TemplateDialog::LinkLabels() {
    // A label's "&" key goes to the next control that is a tab stop.
    const auto& controls = m_template.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(m_inOrder[i]);
        if (!label || !label->text().contains('&')) continue;
        QWidget* buddy = nullptr;
        for (std::size_t j = i + 1; j < controls.size() && !buddy; ++j)
            if (controls[j].style & resources::kTabStop) buddy = m_inOrder[j];
        if (buddy)
            label->setBuddy(buddy);
        else
            label->setText(WithoutMnemonic(label->text()));
    }
}

void TemplateDialog::NameControls() {
    InstallAccessibleNames();
    // A field takes its name from the label before it ("&Command Line:" names
    // the command line "Command Line"); the template names the others.
    const auto& controls = m_template.controls;
    // Starts at 1 because the first control has no label before it. Just the directly preceding
    // control counts, so a button or frame in between leaves the field unnamed here.
    for (std::size_t i = 1; i < controls.size(); ++i) {
        const auto* label = qobject_cast<QLabel*>(m_inOrder[i - 1]);
        const bool field = controls[i].kind == ControlKind::Edit ||
                           controls[i].kind == ControlKind::ComboList ||
                           controls[i].kind == ControlKind::ListBox;
        if (!label || !field) continue;
        QString name = WithoutMnemonic(label->text()).trimmed();
        if (name.endsWith(':')) name.chop(1);
        m_inOrder[i]->setAccessibleName(name);
    }
    // Runs after the label pass so that a name from the template replaces one taken from a label.
    // Names for ids the dialog does not have are skipped.
    for (const auto& [id, name] : m_template.names) {
        QWidget* widget = Control(id);
        if (!widget) continue;
        const QString text = ToQString(name);
        if (auto* arrows = qobject_cast<ArrowPair*>(widget))
            arrows->SetSteppedName(text);
        else
            widget->setAccessibleName(text);
    }
}

// A control with the group style starts a new group whatever its kind: radio, radio, then an edit
// with that style and another radio give one group of two and one of one.
void TemplateDialog::GroupRadioButtons() {
    QList<GroupRadioButton*> group;
    auto close = [&group] {
        for (auto* radio : group) radio->SetGroup(group);
        group.clear();
    };
    const auto& controls = m_template.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].style & resources::kGroup) close();
        if (auto* radio = qobject_cast<GroupRadioButton*>(m_inOrder[i])) group.append(radio);
    }
    // No further group mark follows the last group, so it is closed here.
    close();
}

// Chains the tab stops in template order. Focusable controls without the tab stop style can still
// be clicked into, but Tab passes them by.
void TemplateDialog::OrderTabs() {
    QWidget* previous = nullptr;
    QWidget* first = nullptr;
    const auto& controls = m_template.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* widget = m_inOrder[i];
        if (!TakesFocus(controls[i].kind)) {
            widget->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        if (!(controls[i].style & resources::kTabStop)) {
            widget->setFocusPolicy(Qt::ClickFocus);
            continue;
        }
        widget->setFocusPolicy(Qt::StrongFocus);
        if (previous) QWidget::setTabOrder(previous, widget);
        if (!first) first = widget;
        previous = widget;
    }
    if (first) first->setFocus(Qt::OtherFocusReason);
}

// The offset is in dialog units, so FitToContents calls this again after the units change. Without
// an owner the offset counts from the usable corner of the primary screen.
void TemplateDialog::PlaceOnOwner(QWidget* owner) {
    QPoint origin;
    if (owner) {
        QWidget* client = owner;
        if (auto* main = qobject_cast<QMainWindow*>(owner); main && main->centralWidget())
            client = main->centralWidget();
        origin = client->mapToGlobal(QPoint(0, 0));
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        origin = screen->availableGeometry().topLeft();
    }
    move(origin + QPoint(m_units.X(m_template.x), m_units.Y(m_template.y)));
}

// Stores the texts without measuring them: they count at the next FitToContents, so set them
// before the first show or fit again afterwards. An unknown id is ignored.
void TemplateDialog::SetWidestTexts(int id, QStringList texts) {
    if (QWidget* widget = Control(id)) m_widestTexts[widget] = std::move(texts);
}

int TemplateDialog::NeededWidth(int id) const {
    QWidget* widget = Control(id);
    return widget ? NeededWidth(widget) : 0;
}

// Returns 0 for labels, list boxes, frames and edits without registered texts, and FitToContents
// takes that as no demand on the width.
int TemplateDialog::NeededWidth(QWidget* widget) const {
    QStringList texts;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    } else if (qobject_cast<QLineEdit*>(widget)) {
        if (const auto found = m_widestTexts.find(widget); found != m_widestTexts.end())
            texts = found->second;
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        texts << button->text();
    }
    int most = 0;
    for (const QString& text : texts)
        most = std::max(most, platform::WidthShowingText(*widget, text));
    return most;
}

// Starts from the font's own units instead of the current ones, so a later call can also narrow
// the dialog again when the texts have become shorter.
void TemplateDialog::FitToContents() {
    m_fitted = true;
    int charWidth = m_fontUnits.CharWidth();
    const auto& controls = m_template.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const int units = controls[i].width;
        const int needed = NeededWidth(m_inOrder[i]);
        if (units <= 0 || needed <= 0) continue;
        // The least character width for which X(units) = (units * cx + 2) / 4
        // gives at least `needed` pixels.
        const int least = (4 * needed - 2 + units - 1) / units;
        charWidth = std::max(charWidth, least);
    }
    // Compares with the units in use, so a repeated call that finds the same width moves nothing.
    if (charWidth == m_units.CharWidth()) return;
    m_units = DialogUnits(charWidth, m_fontUnits.CharHeight());
    setFixedSize(m_units.X(m_template.width), m_units.Y(m_template.height));
    for (std::size_t i = 0; i < controls.size(); ++i) Place(m_inOrder[i], controls[i]);
    PlaceOnOwner(m_owner);
}

void TemplateDialog::showEvent(QShowEvent* event) {
    // Fitting waits until now so that items and widest texts added after construction are counted.
    // A caller that has already fitted the dialog is not overruled.
    if (!m_fitted) FitToContents();
    // The control that has the focus shows it, as after a Tab: the style
    // draws a focus mark only in windows where the keyboard moved the focus.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QDialog::showEvent(event);
}

QWidget* TemplateDialog::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

// A connected handler takes over completely, even for ids 1 and 2, and must call done itself or
// the dialog stays open.
void TemplateDialog::Command(int id) {
    if (isSignalConnected(QMetaMethod::fromSignal(&TemplateDialog::command))) {
        emit command(id);
        return;
    }
    if (id == 1 || id == 2) done(id);
}

int TemplateDialog::exec() {
    // A named local, so that it lives until the dialog's event loop has returned.
    const platform::FocusReturn back;
    return QDialog::exec();
}

// QDialog calls this for Esc and for closing the window. Passing it on as command 2 lets the
// handler treat both like a Cancel button, and keep the dialog open if it wants to.
void TemplateDialog::reject() {
    Command(2);
}

}  // namespace schedule::ui
