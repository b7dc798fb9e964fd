/*
 * Describes a combo box to assistive tools: its parts, name, value, state and the action that
 * opens its list. The popup's view is child 0 and, in an editable box, the line edit is child 1;
 * childCount(), child() and indexOfChild() must agree on this numbering. Nothing is cached, so
 * answers follow the box when it changes.
 */
#include "ui/LabelledComboAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

LabelledComboAccessible::LabelledComboAccessible(QComboBox *box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
}

QComboBox *LabelledComboAccessible::box() const
{
    // The cast holds because the constructor accepts nothing but a QComboBox.
    return static_cast<QComboBox *>(widget());
}

int LabelledComboAccessible::childCount() const
{
    return box()->isEditable() ? 2 : 1;
}

// x and y are screen coordinates, so the edit's rectangle is mapped to global first. Only the line
// edit is looked for; null elsewhere leaves the point to the box itself.
QAccessibleInterface *LabelledComboAccessible::childAt(int x, int y) const
{
    const QLineEdit *edit = box()->lineEdit();
    if (box()->isEditable() && edit &&
        QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y))
        return child(1);
    return nullptr;
}

int LabelledComboAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (child->object() == box()->view())
        return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface *LabelledComboAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable())
        return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
}

QAccessibleInterface *LabelledComboAccessible::focusChild() const
{
    // Only a box that can be typed in has a part of its own that takes the focus.
    return box()->isEditable() ? child(1) : nullptr;
}

QString LabelledComboAccessible::text(QAccessible::Text t) const
{
    // In an editable box the typed text counts, even if it matches no item.
    QString value = box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    switch (t) {
    case QAccessible::Name: {
        // The accessible name, else the buddy label; a box without either says what it holds.
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? value : name;
    }
    case QAccessible::Value:
        return value;
    case QAccessible::Accelerator:
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State LabelledComboAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // Read from the view each time, the same test that doAction() uses to choose between opening
    // and closing.
    s.expanded = box()->view()->isVisible();
    s.editable = box()->isEditable();
    return s;
}

QStringList LabelledComboAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

QString LabelledComboAccessible::localizedActionDescription(const QString &actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction())
        return QComboBox::tr("Open the combo box selection popup");
    return {};
}

// Both actions do the same and toggle the popup; an unknown name is ignored.
void LabelledComboAccessible::doAction(const QString &actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    if (box()->view()->isVisible())
        box()->hidePopup();
    else
        box()->showPopup();
}

// No keys are listed per action; the Down key is reported as the accelerator in text().
QStringList LabelledComboAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}
