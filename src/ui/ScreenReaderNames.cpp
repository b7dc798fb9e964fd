#include "ui/ScreenReaderNames.h"

#include "ui/DecorationAccessible.h"
#include "ui/LabelledComboAccessible.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

void ScreenReaderNames::nameByLabel(QComboBox *box)
{
    // The cache owns the interface and drops it with the box.
    QAccessible::registerAccessibleInterface(new LabelledComboAccessible(box));
}

void ScreenReaderNames::label(QLabel *label, QWidget *field)
{
    if (!label || !field)
        return;
    label->setBuddy(field);
    if (auto *box = qobject_cast<QComboBox *>(field); box && box->lineEdit()) {
        QString text = label->text();
        // As the buddy's name is read: without the mnemonic's ampersand.
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        box->lineEdit()->setAccessibleName(text);
    }
}

void ScreenReaderNames::decoration(QWidget *widget)
{
    QAccessible::registerAccessibleInterface(new DecorationAccessible(widget));
}
