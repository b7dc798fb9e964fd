#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What a screen reader hears of a combo box: its label (the buddy label, or the accessible name)
// as its name and its text as its value. Qt's own combo box names itself by its value on Linux,
// so "windowstate:" is read as "fullscreen". Its children are the popup list and, when the box
// can be typed in, its line edit.
class LabelledComboAccessible : public QAccessibleWidget
{
public:
    explicit LabelledComboAccessible(QComboBox *box);

    int childCount() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *child(int index) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString &actionName) const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QComboBox *box() const;
};
