/*
 * Edits a copy of one link record in a modal form. The constructor fills the editors from the
 * initial record, and Entry() builds a new record from their present contents, so the caller's
 * record is never written to. The texts are returned as typed, without checks.
 */
#include "EntryDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

TEntryDialog::TEntryDialog(const QString &title, const TLinkNode &initial, QWidget *parent)
    : QDialog(parent), EditName(new QLineEdit(initial.Name, this)),
      EditUrl(new QLineEdit(initial.Url, this)), SpinValue(new QSpinBox(this)),
      ComboLocation(new QComboBox(this)), FKind(initial.Kind)
{
    setWindowTitle(title);
    EditName->setObjectName("EditName");
    EditUrl->setObjectName("EditUrl");
    SpinValue->setObjectName("SpinValue");
    ComboLocation->setObjectName("ComboLocation");
    // The range must be widened before the value is set: a spin box starts with 0 to 99 and would
    // clamp a value of 250 to 99.
    SpinValue->setRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    SpinValue->setValue(initial.Value);
    // The items stand in the order of the TLocationType ordinals, since index and enum are cast
    // into each other here and in Entry(): TOFRAME is 2 and so must be the third item.
    ComboLocation->addItems({"LOCAL", "TOBROWSER", "TOFRAME"});
    ComboLocation->setCurrentIndex(int(initial.Location));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout(this);
    form->addRow("&Name:", EditName);
    form->addRow("&Url:", EditUrl);
    form->addRow("&Value:", SpinValue);
    form->addRow("&Location:", ComboLocation);
    form->addRow(buttons);
    resize(420, sizeHint().height());
}

TLinkNode TEntryDialog::Entry() const
{
    // The initialisers follow the member order of TLinkNode. FKind passes through unchanged from
    // the initial record.
    return TLinkNode{EditName->text(), qint32(SpinValue->value()), FKind, EditUrl->text(),
                     TLocationType(ComboLocation->currentIndex())};
}
