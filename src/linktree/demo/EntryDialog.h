#pragma once

#include "linkarbor/LinkNode.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

// Asks for the name, url, value and location of a folder or a link.
class TEntryDialog : public QDialog
{
    Q_OBJECT

public:
    TEntryDialog(const QString &title, const TLinkNode &initial, QWidget *parent = nullptr);

    TLinkNode Entry() const;

private:
    QLineEdit *EditName;
    QLineEdit *EditUrl;
    QSpinBox *SpinValue;
    QComboBox *ComboLocation;
    TKind FKind;
};
