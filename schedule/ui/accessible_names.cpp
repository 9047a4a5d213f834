/*
 * Supplies screen readers with names, states and actions for menu items with key labels, named
 * drop-down lists and grouped radio buttons. InstallAccessibleNames registers Factory with Qt,
 * which calls it when an object's accessible interface is first asked for. Factory picks one of
 * three adapter classes, or returns null so that Qt carries on with its other factories and
 * defaults. The adapters keep no state of their own and read the live widget or action at each
 * call.
 */
#include "schedule/ui/accessible_names.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>

#include "schedule/ui/dialog_builder.h"

namespace schedule::ui {
namespace {

/// The menu or menu bar that shows `action`.
QWidget* OwnerOf(QAction* action) {
    // An action can be attached to several objects; the first menu or menu bar among them counts,
    // and others such as tool buttons are passed over.
    for (QObject* object : action->associatedObjects())
        if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object))
            return static_cast<QWidget*>(object);
    return nullptr;
}

// Presents one action as a menu item, splitting the text at the tab so that the key label is read
// as the accelerator and not as part of the name. A QAction is no widget, so position and
// visibility come from the owning menu or bar.
class MenuItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    MenuItemAccessible(QAction* action, QWidget* owner) : m_action(action), m_owner(owner) {}

    // Either object may be destroyed while Qt still holds this interface. Most methods below use
    // the pointers without a test, so they may be called only while this is true.
    bool isValid() const override { return m_action && m_owner; }
    QObject* object() const override { return m_action; }
    QWindow* window() const override {
        return m_owner ? m_owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_owner);
    }
    QAccessibleInterface* child(int index) const override {
        // A submenu is the item's single child; childCount and indexOfChild must agree with this.
        return index == 0 && m_action->menu()
                   ? QAccessible::queryAccessibleInterface(m_action->menu())
                   : nullptr;
    }
    int childCount() const override { return m_action->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && m_action->menu() && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name:
                return MenuItemName(m_action->text());
            case QAccessible::Accelerator:
                return MenuItemKeys(m_action->text());
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        QRect area;
        if (auto* menu = qobject_cast<QMenu*>(m_owner.data()))
            area = menu->actionGeometry(m_action);
        else if (auto* bar = qobject_cast<QMenuBar*>(m_owner.data()))
            area = bar->actionGeometry(m_action);
        // The geometry is relative to the owner, while accessibility wants screen coordinates: an
        // item at (4, 30) in a menu whose corner is at (200, 100) is reported at (204, 130) with
        // its size unchanged. An invalid rectangle is returned unmapped.
        return area.isValid() ? QRect(m_owner->mapToGlobal(area.topLeft()), area.size()) : area;
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const auto* menu = qobject_cast<QMenu*>(m_owner.data());
        state.disabled = !m_action->isEnabled();
        state.focusable = m_action->isEnabled();
        // Only a popup menu's active item counts as focused; for an owner that is a menu bar the
        // cast gives null and both flags stay false.
        state.focused = state.hotTracked = menu && menu->activeAction() == m_action;
        // A visible action in a closed menu is still invisible, so the owner is asked too.
        state.invisible = !m_action->isVisible() || !m_owner->isVisible();
        state.offscreen = state.invisible;
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = m_action->menu() != nullptr;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the action part lies at another address than the
        // object, and a void pointer would not adjust it later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && m_action->isEnabled()) m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        const QString keys = MenuItemKeys(m_action->text());
        return name == pressAction() && !keys.isEmpty() ? QStringList{keys} : QStringList{};
    }

  private:
    // These pointers turn null by themselves when their object is destroyed, which isValid relies
    // on.
    QPointer<QAction> m_action;
    QPointer<QWidget> m_owner;
};

/// A drop-down list read by its accessible name, its current item as value.
class NamedListAccessible final : public QAccessibleWidget {
  public:
    explicit NamedListAccessible(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        // Only the value is replaced; the name comes from the base class, which reads the widget's
        // accessible name.
        if (kind == QAccessible::Value) return Combo()->currentText();
        return QAccessibleWidget::text(kind);
    }
    QAccessibleInterface* child(int index) const override {
        // The popup's list view is the only child, matching childCount and indexOfChild.
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == Combo()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Combo()->view()->isVisible();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // Pressing and showing the menu both open the list; other names, such as the focus action,
        // go to the base class that listed them.
        if (name == showMenuAction() || name == pressAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

/// A radio button of a control group, read as a radio button.
class GroupRadioAccessible final : public QAccessibleWidget {
  public:
    explicit GroupRadioAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override {
        // A name set on the widget wins over its caption: a button with text "am" and accessible
        // name "Starting am" is read as "Starting am". Without one, the caption is used.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return WithoutMnemonic(Button()->text());
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // A click, unlike setting the checked state directly, also emits the clicked signal, so
        // the program reacts as it does to the mouse.
        if (name == pressAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Qt calls this with the object's own class name and then those of its base classes, so the
// QComboBox branch also serves subclasses. Qt owns the returned interface and caches it, so texts
// and accessible names tested here should be set before the first query.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("QAction")) {
        auto* action = qobject_cast<QAction*>(object);
        // Items without a key label need no splitting and are left to Qt.
        if (!action || MenuItemKeys(action->text()).isEmpty()) return nullptr;
        QWidget* owner = OwnerOf(action);
        return owner ? new MenuItemAccessible(action, owner) : nullptr;
    }
    if (className == QLatin1String("QComboBox")) {
        auto* combo = qobject_cast<QComboBox*>(object);
        // Editable lists are left out because the adapter reports the list view as sole child,
        // which would hide the edit field.
        if (!combo || combo->isEditable() || combo->accessibleName().isEmpty()) return nullptr;
        return new NamedListAccessible(combo);
    }
    if (className == QLatin1String(GroupRadioButton::staticMetaObject.className()))
        return new GroupRadioAccessible(static_cast<GroupRadioButton*>(object));
    return nullptr;
}

}  // namespace

QString MenuItemName(const QString& text) {
    return WithoutMnemonic(text.section('\t', 0, 0)).trimmed();
}

// Takes everything after the first tab: "&Open...\tCtrl+O" gives "Ctrl+O", and text without a tab
// gives an empty string, which Factory takes as no key.
QString MenuItemKeys(const QString& text) {
    return text.contains('\t') ? text.section('\t', 1).trimmed() : QString();
}

void InstallAccessibleNames() {
    // The static initialiser runs once per process, so repeated calls do nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace schedule::ui
