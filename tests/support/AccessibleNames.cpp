/*
 * Finds controls without an accessible name and turns them into test failures. check starts at the
 * children of the root and passes each to walk, which goes down the tree and fills one shared
 * Report. An element counts as a control if it can take focus or isClickable accepts it, and
 * describe words the entry for one without a name.
 */
#include "AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMetaEnum>
#include <QObject>

#include <gtest/gtest.h>

namespace {

bool isClickable(QAccessibleInterface *iface)
{
    switch (iface->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::EditableText:
        return true;
    default:
        break;
    }
    // Catches elements whose role is not in the list but which can still be pressed or toggled.
    // Not every element has an action interface, hence the null check.
    if (QAccessibleActionInterface *actions = iface->actionInterface()) {
        const QStringList names = actions->actionNames();
        return names.contains(QAccessibleActionInterface::pressAction()) ||
               names.contains(QAccessibleActionInterface::toggleAction());
    }
    return false;
}

QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    const QString role =
        QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role()));
    // Some accessible elements, such as cells of an item view, have no QObject behind them, so the
    // role is all that can be reported.
    if (!object)
        return QStringLiteral("(no object, %1)").arg(role);
    // One arg() call with three values fills all places in one pass, so a "%2" inside an object
    // name is not replaced.
    return QStringLiteral("%1 (%2, %3)")
        .arg(object->objectName(), QString::fromLatin1(object->metaObject()->className()), role);
}

void walk(QAccessibleInterface *iface, AccessibleNames::Report &report, int depth)
{
    // The depth limit ends the recursion even if the tree loops back on itself.
    if (!iface || !iface->isValid() || depth > 64)
        return;
    if (iface->state().focusable || isClickable(iface)) {
        ++report.controls;
        // A name made only of blanks counts as missing. The walk goes on into the children either
        // way.
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            report.unnamed << describe(iface);
    }
    // A combo box is one control: its line edit and popup list speak through it.
    if (iface->role() == QAccessible::ComboBox)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), report, depth + 1);
}

} // namespace

namespace AccessibleNames {

Report check(QObject *root)
{
    Report report;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(root);
    // The window itself is no control; its children are.
    if (iface)
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), report, 1);
    return report;
}

void expectAllNamed(QObject *root, int atLeastControls)
{
    // A root without an accessible interface gives an empty report with no unnamed controls. Only
    // the minimum count exposes that, so atLeastControls should be above 0.
    const Report report = check(root);
    EXPECT_GE(report.controls, atLeastControls) << root->objectName().toStdString();
    EXPECT_TRUE(report.unnamed.isEmpty())
        << root->objectName().toStdString() << " has controls without a name:\n  "
        << report.unnamed.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace AccessibleNames
