#include "LinkarborDelegate.h"

#include <QMetaProperty>
#include <QWidget>

#include <utility>

TLinkarborDelegate::TLinkarborDelegate(TRename rename, QObject *parent)
    : QStyledItemDelegate(parent), FRename(std::move(rename))
{
}

void TLinkarborDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                      const QModelIndex &index) const
{
    // The editor's user property holds what was typed, as QStyledItemDelegate reads it.
    const QByteArray property = editor->metaObject()->userProperty().name();
    FRename(index, editor->property(property.constData()).toString());
}
