/*
 * Walks the accessibility tree below an object depth first, counts the controls in it and words
 * one entry for each name that would mislead a listener. check() fills a Report through a Walk:
 * visit() judges a control by its name with nameFault() and hands other static texts to
 * noteText(), which compares them with those met earlier in the same walk. expectAllNamed() turns
 * the finished report into test expectations.
 */
#include "AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The role decides first. An interface with some other role still counts when it takes the focus
// or offers a press or toggle action, which catches custom widgets with a generic role.
bool isControl(QAccessibleInterface *iface)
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
    case QAccessible::ScrollBar:
    case QAccessible::Grip: // a splitter handle
    case QAccessible::PageTab:
    case QAccessible::EditableText:
        return true;
    default:
        break;
    }
    if (iface->state().focusable)
        return true;
    if (QAccessibleActionInterface *actions = iface->actionInterface()) {
        const QStringList names = actions->actionNames();
        return names.contains(QAccessibleActionInterface::pressAction()) ||
               names.contains(QAccessibleActionInterface::toggleAction());
    }
    return false;
}

QString describe(QAccessibleInterface *iface, const QString &fault)
{
    QObject *object = iface->object();
    // A role value without a key in the enum gives a null pointer here, which becomes an empty
    // role in the entry.
    const QString role =
        QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role()));
    if (!object)
        return QStringLiteral("(no object, %1): %2").arg(role, fault);
    return QStringLiteral("%1 (%2, %3): %4")
        .arg(object->objectName(), QString::fromLatin1(object->metaObject()->className()), role,
             fault);
}

// What is wrong with the name of a control, or empty.
QString nameFault(QAccessibleInterface *iface)
{
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (name.isEmpty())
        return QStringLiteral("no name");
    // A combo box showing "Red" and named "Red" tells its value but not its purpose. An empty
    // value cannot match, as the name is not empty here.
    if (iface->role() == QAccessible::ComboBox && name == iface->text(QAccessible::Value).trimmed())
        return QStringLiteral("named by its value \"%1\"").arg(name);
    // A text shown is what it is ("..." before a file is read); a control says what it does.
    if (iface->role() != QAccessible::StaticText &&
        std::none_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        return QStringLiteral("named \"%1\", symbols only").arg(name);
    return {};
}

struct Text
{
    QString name;
    QRect rect;
    QAccessibleInterface *iface;
};

struct Walk
{
    AccessibleNames::Report &report;
    QList<Text> texts;

    void visit(QAccessibleInterface *iface, int depth)
    {
        // The depth limit ends the walk in a tree that loops back on itself. A null child, which
        // the loop below may pass on, ends here too.
        if (!iface || !iface->isValid() || depth > 64)
            return;
        if (isControl(iface)) {
            ++report.controls;
            const QString fault = nameFault(iface);
            if (!fault.isEmpty())
                report.unnamed << describe(iface, fault);
        } else if (iface->role() == QAccessible::StaticText) {
            // Reached only by texts that are no control: a static text that takes the focus is
            // judged by its name instead.
            noteText(iface);
        }
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *child = iface->child(i);
            // A combo box's popup list holds its values; its line edit is a field of its own.
            if (iface->role() == QAccessible::ComboBox && child &&
                child->role() != QAccessible::EditableText)
                continue;
            visit(child, depth + 1);
        }
    }

    // A text lying on another with the same words is read twice.
    void noteText(QAccessibleInterface *iface)
    {
        const QString name = iface->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            return;
        const QRect rect = iface->rect();
        for (const Text &t : texts)
            if (t.name == name && t.rect.intersects(rect)) {
                // The first match ends the search and the text is not added, so three equal labels
                // on one spot give two entries, both naming the first.
                report.unnamed << describe(
                    iface, QStringLiteral("\"%1\" read twice, also by %2")
                               .arg(name, t.iface->object() ? t.iface->object()->objectName()
                                                            : QString()));
                return;
            }
        texts << Text{name, rect, iface};
    }
};

} // namespace

namespace AccessibleNames {

Report check(QObject *root)
{
    Report report;
    Walk walk{report, {}};
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(root);
    // The window itself is no control; its children are.
    if (iface)
        for (int i = 0; i < iface->childCount(); ++i)
            walk.visit(iface->child(i), 1);
    return report;
}

void expectAllNamed(QObject *root, int atLeastControls)
{
    const Report report = check(root);
    // Both checks are EXPECT, so a low count and the bad names show up in the same run.
    EXPECT_GE(report.controls, atLeastControls) << root->objectName().toStdString();
    EXPECT_TRUE(report.unnamed.isEmpty())
        << root->objectName().toStdString() << " has controls without a proper name:\n  "
        << report.unnamed.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace AccessibleNames
